#include "automation/office/RubyTokens.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/util/XSearchable.hpp>
#include <rtl/ustrbuf.hxx>

#include <optional>
#include <utility>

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

// Whether the document holds East Asian text (kana, ideographs, hangul), which phonetic
// guides go over. Walking the runs of every paragraph for guides costs tens of microseconds a
// paragraph, for nothing in a document without such text.
bool HoldsEastAsianText(const Reference<css::text::XTextDocument>& document) {
  Reference<css::util::XSearchable> searchable(document, uno::UNO_QUERY_THROW);
  auto descriptor = searchable->createSearchDescriptor();
  Reference<XPropertySet>(descriptor, uno::UNO_QUERY_THROW)
      ->setPropertyValue("SearchRegularExpression", uno::Any(true));
  // Kana, CJK ideographs (with their extension A and compatibility forms), hangul.
  static constexpr std::pair<char32_t, char32_t> kRanges[] = {
      {0x3040, 0x30FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xAC00, 0xD7AF}, {0xF900, 0xFAFF}};
  rtl::OUStringBuffer pattern("[");
  for (const auto& [first, last] : kRanges) {
    pattern.appendUtf32(first);
    pattern.append("-");
    pattern.appendUtf32(last);
  }
  pattern.append("]");
  descriptor->setSearchString(pattern.makeStringAndClear());
  return searchable->findFirst(descriptor).is();
}

}  // namespace

RubyTokens::RubyTokens(const Reference<css::text::XTextDocument>& document, char32_t markBase)
    : tokens_(document) {
  if (!HoldsEastAsianText(document)) return;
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
