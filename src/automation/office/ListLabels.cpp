#include "automation/office/ListLabels.h"

#include <com/sun/star/awt/FontDescriptor.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/NumberingType.hpp>
#include <com/sun/star/text/XChapterNumberingSupplier.hpp>
#include <com/sun/star/text/XFootnote.hpp>
#include <com/sun/star/text/XFootnotesSupplier.hpp>
#include <com/sun/star/text/XEndnotesSupplier.hpp>
#include <com/sun/star/text/XTextFramesSupplier.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>

#include <rtl/character.hxx>

#include "automation/office/MarkPages.h"
#include "automation/office/PageMarks.h"
#include "automation/office/UnoConnection.h"

namespace fv::office {

using css::beans::XPropertySet;
using css::container::XEnumerationAccess;
using css::container::XIndexAccess;
using css::text::XText;
using css::text::XTextRange;
using uno::Reference;
using uno::UNO_QUERY;
using uno::UNO_QUERY_THROW;

std::string BulletText(char32_t bullet, const std::string& fontName) {
  // The characters of the symbol fonts that Word's bullets use, by their place in the font.
  struct Glyph {
    const char* font;
    char32_t code;
    const char* text;
  };
  static const Glyph kGlyphs[] = {
      {"Symbol", 0xB7, "\u2022"},     // bullet
      {"Symbol", 0xA8, "\u25C6"},     // diamond
      {"Symbol", 0xD8, "\u00AC"},     // not sign
      {"Wingdings", 0xA7, "\u25AA"},  // small square
      {"Wingdings", 0xA8, "\u25A1"},  // square
      {"Wingdings", 0x6E, "\u25A0"},  // black square
      {"Wingdings", 0x71, "\u2751"},  // shadowed square
      {"Wingdings", 0x76, "\u2756"},  // diamond of four diamonds
      {"Wingdings", 0xD8, "\u27A2"},  // arrowhead
      {"Wingdings", 0xFC, "\u2713"},  // check mark
      {"Wingdings", 0x9F, "\u2022"},  // bullet
      {"Wingdings", 0xA1, "\u25CB"},  // circle
  };
  // A symbol font's character stands in the private use area (U+F000 + its place) or at its
  // place itself.
  const char32_t place = bullet >= 0xF000 && bullet <= 0xF0FF ? bullet - 0xF000 : bullet;
  const bool symbolFont = fontName.rfind("Symbol", 0) == 0 || fontName.rfind("Wingdings", 0) == 0;
  if (symbolFont || bullet != place) {
    for (const Glyph& glyph : kGlyphs) {
      if (glyph.code == place && fontName.rfind(glyph.font, 0) == 0) return glyph.text;
    }
    // A symbol whose picture has no name here is still a bullet.
    if (bullet != place || place >= 0x80) return "\u2022";
  }
  return ToUtf8(rtl::OUString(reinterpret_cast<const sal_uInt32*>(&bullet), 1));
}

namespace {

// The label a paragraph shows: its number as laid out, or its bullet; empty when none.
std::string LabelOf(const Reference<XPropertySet>& paragraph) {
  bool counted = false;
  if (!(paragraph->getPropertyValue("NumberingIsNumber") >>= counted) || !counted) return "";
  rtl::OUString label;
  paragraph->getPropertyValue("ListLabelString") >>= label;
  if (!label.trim().isEmpty()) return ToUtf8(label);
  // A bullet's label is its character, from the level's numbering rule.
  Reference<XIndexAccess> rules;
  sal_Int16 level = 0;
  paragraph->getPropertyValue("NumberingRules") >>= rules;
  paragraph->getPropertyValue("NumberingLevel") >>= level;
  if (!rules.is() || level < 0 || level >= rules->getCount()) return "";
  uno::Sequence<css::beans::PropertyValue> properties;
  rules->getByIndex(level) >>= properties;
  sal_Int16 type = -1;
  rtl::OUString bullet;
  css::awt::FontDescriptor font;
  for (const auto& property : properties) {
    if (property.Name == "NumberingType") property.Value >>= type;
    if (property.Name == "BulletChar") property.Value >>= bullet;
    if (property.Name == "BulletFont") property.Value >>= font;
  }
  if (type != css::style::NumberingType::CHAR_SPECIAL || bullet.trim().isEmpty()) return "";
  sal_Int32 i = 0;
  return BulletText(bullet.iterateCodePoints(&i), ToUtf8(font.Name));
}

// The name of the chapter numbering: the export writes the number of its paragraphs itself.
rtl::OUString ChapterNumberingName(const Reference<css::text::XTextDocument>& document) {
  rtl::OUString name = "Outline";
  try {
    Reference<css::text::XChapterNumberingSupplier> supplier(document, UNO_QUERY);
    if (supplier.is()) {
      Reference<XPropertySet>(supplier->getChapterNumberingRules(), UNO_QUERY_THROW)
          ->getPropertyValue("Name") >>= name;
    }
  } catch (const css::lang::DisposedException&) {
    throw;
  } catch (const uno::Exception&) {
  }
  return name;
}

class LabelMarker {
 public:
  LabelMarker(char32_t base, rtl::OUString chapterNumbering, std::vector<ListLabel>& labels,
              std::vector<Reference<XTextRange>>& tokens)
      : base_(base),
        chapterNumbering_(std::move(chapterNumbering)),
        labels_(labels),
        tokens_(tokens) {}

  // The paragraphs of a text (its tables are visited as tables of the document).
  void Text(const Reference<XText>& text) {
    if (!text.is()) return;
    auto paragraphs = Reference<XEnumerationAccess>(text, UNO_QUERY_THROW)->createEnumeration();
    while (paragraphs.is() && paragraphs->hasMoreElements()) {
      Reference<css::lang::XServiceInfo> element(paragraphs->nextElement(), UNO_QUERY);
      if (!element.is() || !element->supportsService("com.sun.star.text.Paragraph")) continue;
      Paragraph(text, Reference<XPropertySet>(element, UNO_QUERY),
                Reference<XTextRange>(element, UNO_QUERY));
    }
  }

 private:
  void Paragraph(const Reference<XText>& text, const Reference<XPropertySet>& properties,
                 const Reference<XTextRange>& paragraph) {
    if (!properties.is() || !paragraph.is()) return;
    ListLabel label;
    try {
      label.text = LabelOf(properties);
      rtl::OUString rule;
      properties->getPropertyValue("NumberingStyleName") >>= rule;
      label.replacesExportedNumber = !rule.isEmpty() && rule == chapterNumbering_;
    } catch (const css::beans::UnknownPropertyException&) {
      return;  // a paragraph without numbering properties shows no label
    }
    if (label.text.empty()) return;
    // After the page marks that stand at the paragraph's start: the label is on its page.
    auto at = text->createTextCursorByRange(paragraph->getStart());
    if (!at.is()) return;
    for (int marks = 0; marks < 1024; ++marks) {
      auto probe = text->createTextCursorByRange(at->getStart());
      if (!probe.is() || !probe->goRight(1, true)) break;
      const rtl::OUString next = probe->getString();
      sal_Int32 i = 0;
      if (next.isEmpty() || !InMarkAlphabet(next.iterateCodePoints(&i), base_)) break;
      at->gotoRange(probe->getEnd(), false);
    }
    labels_.push_back(std::move(label));
    // Absorbed into the cursor, which then spans the token: where to take it out again.
    Reference<XTextRange> token(at, UNO_QUERY_THROW);
    text->insertString(token, ToOUString(EncodeLabel(static_cast<int32_t>(labels_.size()), base_)),
                       true);
    tokens_.push_back(token);
  }

  char32_t base_;
  rtl::OUString chapterNumbering_;
  std::vector<ListLabel>& labels_;
  std::vector<Reference<XTextRange>>& tokens_;
};

// Each text of an index or name access whose elements are texts (frames, notes).
template <class Access>
void EachText(const Reference<Access>& access, LabelMarker& marker) {
  if (!access.is()) return;
  if constexpr (std::is_same_v<Access, css::container::XNameAccess>) {
    for (const auto& name : access->getElementNames()) {
      marker.Text(Reference<XText>(access->getByName(name), UNO_QUERY));
    }
  } else {
    for (sal_Int32 i = 0; i < access->getCount(); ++i) {
      marker.Text(Reference<XText>(access->getByIndex(i), UNO_QUERY));
    }
  }
}

}  // namespace

ListLabelTokens::ListLabelTokens(const Reference<css::text::XTextDocument>& document,
                                 char32_t markBase)
    : document_(document) {
  StopRecordingChanges(document);
  const LockedControllers locked(document_);
  LabelMarker marker(markBase, ChapterNumberingName(document), labels_, tokens_);
  marker.Text(document->getText());
  if (Reference<css::text::XTextTablesSupplier> tables(document, UNO_QUERY); tables.is()) {
    const auto all = tables->getTextTables();
    for (const auto& name : all->getElementNames()) {
      Reference<css::text::XTextTable> table(all->getByName(name), UNO_QUERY);
      if (!table.is()) continue;
      for (const auto& cell : table->getCellNames()) {
        marker.Text(Reference<XText>(table->getCellByName(cell), UNO_QUERY));
      }
    }
  }
  if (Reference<css::text::XTextFramesSupplier> frames(document, UNO_QUERY); frames.is()) {
    EachText(frames->getTextFrames(), marker);
  }
  if (Reference<css::text::XFootnotesSupplier> notes(document, UNO_QUERY); notes.is()) {
    EachText(notes->getFootnotes(), marker);
  }
  if (Reference<css::text::XEndnotesSupplier> notes(document, UNO_QUERY); notes.is()) {
    EachText(notes->getEndnotes(), marker);
  }
}

ListLabelTokens::~ListLabelTokens() {
  try {
    const LockedControllers locked(document_);
    for (auto token = tokens_.rbegin(); token != tokens_.rend(); ++token) (*token)->setString("");
  } catch (const uno::Exception&) {
    // An office that is gone takes the document with it.
  }
}

}  // namespace fv::office
