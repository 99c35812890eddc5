/*
 * Finds the label each paragraph shows and puts a numbered token for it into the document. LabelOf
 * reads a paragraph's laid-out number or, failing that, its level's bullet, which BulletText turns
 * from a symbol font's character into text. The ListLabelTokens constructor runs a LabelMarker
 * over every paragraph, with controllers locked. For each labelled paragraph the marker appends
 * the label to `labels_` and inserts its token, through `tokens_`, after the page marks at the
 * paragraph's start.
 */
#include "automation/office/ListLabels.h"

#include <com/sun/star/awt/FontDescriptor.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/style/NumberingType.hpp>
#include <com/sun/star/text/XChapterNumberingSupplier.hpp>

#include <rtl/character.hxx>

#include "automation/office/DocumentParagraphs.h"
#include "automation/office/MarkPages.h"
#include "automation/office/PageMarks.h"
#include "automation/office/UnoConnection.h"

namespace fv::office {

using css::beans::XPropertySet;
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
  // rfind(x, 0) == 0 tests for a prefix, so "Wingdings 2" counts as "Wingdings".
  const bool symbolFont = fontName.rfind("Symbol", 0) == 0 || fontName.rfind("Wingdings", 0) == 0;
  // Example: U+F0E0 in any font has place 0xE0 and differs from it, so the table is searched.
  // Finding nothing, it becomes a plain bullet. By contrast, 'o' in a font that is not a symbol
  // font passes neither test and stays 'o'.
  if (symbolFont || bullet != place) {
    for (const Glyph& glyph : kGlyphs) {
      if (glyph.code == place && fontName.rfind(glyph.font, 0) == 0) return glyph.text;
    }
    // A symbol whose picture has no name here is still a bullet.
    if (bullet != place || place >= 0x80) return "\u2022";
  }
  // The one UTF-32 code point becomes an OUString and then UTF-8.
  return ToUtf8(rtl::OUString(reinterpret_cast<const sal_uInt32*>(&bullet), 1));
}

std::string LabelOf(const Reference<XPropertySet>& paragraph) {
  bool counted = false;
  // A missing or non-boolean NumberingIsNumber counts like false: no label.
  if (!(paragraph->getPropertyValue("NumberingIsNumber") >>= counted) || !counted) return "";
  rtl::OUString label;
  paragraph->getPropertyValue("ListLabelString") >>= label;
  // The test trims, but a label with text is returned untrimmed. A blank label goes on to the
  // bullet.
  if (!label.trim().isEmpty()) return ToUtf8(label);
  // A bullet's label is its character, from the level's numbering rule.
  Reference<XIndexAccess> rules;
  sal_Int16 level = 0;
  paragraph->getPropertyValue("NumberingRules") >>= rules;
  paragraph->getPropertyValue("NumberingLevel") >>= level;
  // A level outside the rules gives no label rather than an index error.
  if (!rules.is() || level < 0 || level >= rules->getCount()) return "";
  uno::Sequence<css::beans::PropertyValue> properties;
  rules->getByIndex(level) >>= properties;
  // Starting at -1 makes a rule without NumberingType fail the CHAR_SPECIAL test.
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
  // iterateCodePoints from index 0 reads the first code point, taking a surrogate pair as one
  // character.
  return BulletText(bullet.iterateCodePoints(&i), ToUtf8(font.Name));
}

namespace {

// The name of the chapter numbering: the export writes the number of its paragraphs itself.
rtl::OUString ChapterNumberingName(const Reference<css::text::XTextDocument>& document) {
  // This name is kept when the document has no chapter numbering, or when its rules cannot be
  // read.
  rtl::OUString name = "Outline";
  try {
    Reference<css::text::XChapterNumberingSupplier> supplier(document, UNO_QUERY);
    if (supplier.is()) {
      Reference<XPropertySet>(supplier->getChapterNumberingRules(), UNO_QUERY_THROW)
          ->getPropertyValue("Name") >>= name;
    }
  } catch (const css::lang::DisposedException&) {
    // DisposedException means the office is gone, so it goes up. Other UNO errors leave the
    // default name.
    throw;
  } catch (const uno::Exception&) {
  }
  return name;
}

class LabelMarker {
 public:
  LabelMarker(char32_t base, rtl::OUString chapterNumbering, std::vector<ListLabel>& labels,
              TemporaryTokens& tokens)
      : base_(base),
        chapterNumbering_(std::move(chapterNumbering)),
        labels_(labels),
        tokens_(tokens) {}

  void Paragraph(const Reference<XText>& text, const Reference<XTextRange>& paragraph) {
    const Reference<XPropertySet> properties(paragraph, UNO_QUERY);
    if (!properties.is()) return;
    ListLabel label;
    try {
      label.text = LabelOf(properties);
      rtl::OUString rule;
      properties->getPropertyValue("NumberingStyleName") >>= rule;
      // An empty style name never matches, even if the chapter numbering's name were empty.
      label.replacesExportedNumber = !rule.isEmpty() && rule == chapterNumbering_;
    } catch (const css::beans::UnknownPropertyException&) {
      return;  // a paragraph without numbering properties shows no label
    }
    // A paragraph without a label gets neither a table entry nor a token.
    if (label.text.empty()) return;
    // After the page marks that stand at the paragraph's start: the label is on its page.
    const auto at = AfterMarks(text, paragraph, base_);
    if (!at.is()) return;
    // The label is pushed before its token, so the size is its 1-based number: the first label
    // gets token 1 and is Labels()[0].
    labels_.push_back(std::move(label));
    tokens_.Insert(text, Reference<XTextRange>(at, UNO_QUERY_THROW),
                   ToOUString(EncodeLabel(static_cast<int32_t>(labels_.size()), base_)));
  }

  // The mark alphabet's base, used to skip marks and to encode the label's token.
  char32_t base_;
  rtl::OUString chapterNumbering_;
  // Both references point to members of the ListLabelTokens whose constructor owns this marker, so
  // they outlive it.
  std::vector<ListLabel>& labels_;
  TemporaryTokens& tokens_;
};

}  // namespace

bool NumbersChapters(const Reference<css::text::XTextDocument>& document) {
  Reference<css::text::XChapterNumberingSupplier> chapters(document, UNO_QUERY);
  const Reference<XIndexAccess> levels =
      chapters.is() ? Reference<XIndexAccess>(chapters->getChapterNumberingRules(), UNO_QUERY)
                    : nullptr;
  // The loop stops at the first level that numbers anything. A document without the supplier gives
  // false.
  for (sal_Int32 level = 0; levels.is() && level < levels->getCount(); ++level) {
    uno::Sequence<css::beans::PropertyValue> properties;
    levels->getByIndex(level) >>= properties;
    for (const auto& property : properties) {
      // Reset for each property. A value that does not extract stays NUMBER_NONE, which counts as
      // not numbered.
      sal_Int16 type = css::style::NumberingType::NUMBER_NONE;
      if (property.Name == "NumberingType" && (property.Value >>= type) &&
          type != css::style::NumberingType::NUMBER_NONE) {
        return true;
      }
    }
  }
  return false;
}

ListLabelTokens::ListLabelTokens(const Reference<css::text::XTextDocument>& document,
                                 char32_t markBase)
    : tokens_(document) {
  // The controllers stay locked for the whole pass and are unlocked when the constructor returns.
  const LockedControllers locked(document);
  // `labels_` and `tokens_` are built before the constructor body runs, so the marker can hold
  // references to them.
  LabelMarker marker(markBase, ChapterNumberingName(document), labels_, tokens_);
  ForEachParagraph(document,
                   [&](const Reference<XText>& text, const Reference<XTextRange>& paragraph) {
                     marker.Paragraph(text, paragraph);
                   });
}

}  // namespace fv::office
