#include "automation/office/HeadingTokens.h"

#include <com/sun/star/beans/UnknownPropertyException.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/document/XLinkTargetSupplier.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/text/XTextTable.hpp>

#include "automation/office/ListLabels.h"
#include "automation/office/PageMarks.h"
#include "automation/office/UnoConnection.h"
#include "automation/office/Utf8.h"

namespace fv::office {

using css::beans::XPropertySet;
using css::text::XText;
using css::text::XTextRange;
using css::text::XTextTable;
using uno::Reference;
using uno::UNO_QUERY;

namespace {

constexpr int kMaxNesting = 64;

// The number of paragraphs in the office's outline: those with an outline level, in any text
// of the document. The office lists them among its link targets (names ending in "|outline"),
// under a name of the user's language.
sal_Int32 OutlineParagraphs(const Reference<css::text::XTextDocument>& document) {
  Reference<css::document::XLinkTargetSupplier> supplier(document, UNO_QUERY);
  if (!supplier.is()) return -1;
  const auto kinds = supplier->getLinks();
  for (const auto& kind : kinds->getElementNames()) {
    Reference<css::container::XNameAccess> targets(kinds->getByName(kind), UNO_QUERY);
    if (!targets.is()) continue;
    const auto names = targets->getElementNames();
    if (names.hasElements() && names[0].endsWith("|outline")) return names.getLength();
  }
  return 0;
}

// One heading, or a table of the body not looked into yet.
struct Part {
  HeadingParagraph heading;
  Reference<XTextTable> table;
};

class Finder {
 public:
  // The paragraphs of `text` with an outline level; its tables are looked into when
  // `tables`, else left in `parts` as they are.
  void Walk(const Reference<XText>& text, bool tables, int depth, std::vector<Part>& parts) {
    Reference<css::container::XEnumerationAccess> access(text, UNO_QUERY);
    auto elements = access.is() ? access->createEnumeration() : nullptr;
    while (elements.is() && elements->hasMoreElements()) {
      const uno::Any element = elements->nextElement();
      if (Reference<XTextTable> table(element, UNO_QUERY); table.is()) {
        if (!tables) {
          parts.push_back({{}, table});
        } else if (depth < kMaxNesting) {
          Cells(table, depth, parts);
        }
        continue;
      }
      Reference<XPropertySet> properties(element, UNO_QUERY);
      sal_Int16 level = 0;
      try {
        if (!properties.is() || !(properties->getPropertyValue("OutlineLevel") >>= level)) continue;
      } catch (const css::beans::UnknownPropertyException&) {
        continue;
      }
      if (level < 1 || level > 9) continue;
      Part part;
      part.heading.text = text;
      part.heading.paragraph.set(element, UNO_QUERY);
      part.heading.level = level;
      Describe(properties, part.heading);
      ++found_;
      parts.push_back(std::move(part));
    }
  }

  void Cells(const Reference<XTextTable>& table, int depth, std::vector<Part>& parts) {
    for (const auto& name : table->getCellNames()) {
      Walk(Reference<XText>(table->getCellByName(name), UNO_QUERY), true, depth + 1, parts);
    }
  }

  int32_t Found() const { return found_; }

 private:
  static void Describe(const Reference<XPropertySet>& properties, HeadingParagraph& heading) {
    std::string label;
    try {
      label = LabelOf(properties);
    } catch (const css::beans::UnknownPropertyException&) {
    }
    const rtl::OUString text =
        heading.paragraph.is() ? heading.paragraph->getString() : rtl::OUString();
    heading.empty = text.isEmpty() && label.empty();
    heading.title = CollapsedText(label.empty() ? ToUtf8(text) : label + " " + ToUtf8(text));
  }

  int32_t found_ = 0;
};

bool IsWhiteSpace(char32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0xA0 || c == 0x2028 || c == 0x2029 ||
         c == 0x3000 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F;
}

}  // namespace

std::string CollapsedText(const std::string& text) {
  std::string out;
  bool space = false;
  for (size_t i = 0; i < text.size();) {
    const size_t at = i;
    const char32_t c = DecodeUtf8(text, i);
    if (c == 0xAD) continue;
    if (c != kNotUtf8 && IsWhiteSpace(c)) {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out.append(text, at, i - at);
  }
  return out;
}

std::vector<HeadingParagraph> FindHeadings(const Reference<css::text::XTextDocument>& document) {
  std::vector<HeadingParagraph> headings;
  const sal_Int32 outline = OutlineParagraphs(document);
  if (outline == 0) return headings;
  Finder finder;
  std::vector<Part> parts;
  finder.Walk(document->getText(), false, 0, parts);
  // Headings in tables are rare, and looking through every cell of a long document costs:
  // only where the outline holds more than the body's own paragraphs.
  const bool tables = outline < 0 || finder.Found() < outline;
  for (auto& part : parts) {
    if (!part.table.is()) {
      headings.push_back(std::move(part.heading));
    } else if (tables) {
      std::vector<Part> inTable;
      finder.Cells(part.table, 0, inTable);
      for (auto& found : inTable) headings.push_back(std::move(found.heading));
    }
  }
  return headings;
}

HeadingTokens::HeadingTokens(const Reference<css::text::XTextDocument>& document, char32_t markBase,
                             const std::vector<HeadingParagraph>& headings)
    : tokens_(document) {
  const LockedControllers locked(document);
  for (size_t i = 0; i < headings.size(); ++i) {
    const HeadingParagraph& heading = headings[i];
    if (heading.empty || !heading.text.is() || !heading.paragraph.is()) continue;
    try {
      tokens_.Insert(heading.text, heading.paragraph->getEnd(),
                     ToOUString(EncodeHeading(static_cast<int32_t>(i + 1), markBase)));
    } catch (const css::lang::DisposedException&) {
      throw;
    } catch (const uno::RuntimeException&) {
      // A heading where no token can go keeps the page files as they were: it has no anchor.
    }
  }
}

}  // namespace fv::office
