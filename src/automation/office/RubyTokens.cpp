#include "automation/office/RubyTokens.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/text/XText.hpp>

#include <optional>

#include "automation/office/DocumentParagraphs.h"
#include "automation/office/MarkPages.h"
#include "automation/office/PageMarks.h"
#include "automation/office/UnoConnection.h"

namespace fv::office {

using css::beans::XPropertySet;
using css::text::XText;
using css::text::XTextRange;
using uno::Reference;
using uno::UNO_QUERY;

namespace {

// A guided run of a paragraph: where it starts and ends, and the guide's text.
struct Guided {
  Reference<XTextRange> start;
  Reference<XTextRange> end;
  rtl::OUString text;
};

// The office writes a guide as two empty portions of the kind "Ruby": the first carries the
// guide's text, the second ends the run.
std::vector<Guided> GuidedRuns(const Reference<XTextRange>& paragraph) {
  std::vector<Guided> runs;
  Reference<css::container::XEnumerationAccess> access(paragraph, UNO_QUERY);
  auto portions = access.is() ? access->createEnumeration() : nullptr;
  std::optional<Guided> open;
  while (portions.is() && portions->hasMoreElements()) {
    Reference<XPropertySet> portion(portions->nextElement(), UNO_QUERY);
    rtl::OUString type;
    if (!portion.is() || !(portion->getPropertyValue("TextPortionType") >>= type) ||
        type != "Ruby") {
      continue;
    }
    Reference<XTextRange> at(portion, UNO_QUERY);
    rtl::OUString text;
    portion->getPropertyValue("RubyText") >>= text;
    if (!text.isEmpty()) {
      open = Guided{at, nullptr, text};
    } else if (open && at.is()) {
      open->end = at;
      runs.push_back(*open);
      open.reset();
    }
  }
  return runs;
}

}  // namespace

RubyTokens::RubyTokens(const Reference<css::text::XTextDocument>& document, char32_t markBase)
    : tokens_(document) {
  const LockedControllers locked(document);
  const rtl::OUString end = ToOUString(EncodeRubyEnd(markBase));
  ForEachParagraph(document, [&](const Reference<XText>& text,
                                 const Reference<XTextRange>& paragraph) {
    for (const Guided& run : GuidedRuns(paragraph)) {
      if (!run.start.is() || !run.end.is()) continue;
      texts_.push_back(ToUtf8(run.text));
      // The end first: the start's place does not move then.
      tokens_.Insert(text, run.end->getStart(), end);
      tokens_.Insert(text, run.start->getStart(),
                     ToOUString(EncodeRubyStart(static_cast<int32_t>(texts_.size()), markBase)));
    }
  });
}

}  // namespace fv::office
