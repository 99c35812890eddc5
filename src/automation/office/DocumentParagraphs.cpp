/*
 * Visits each paragraph of a text document: first the body, then each cell of each table of the
 * document, then the text frames, footnotes and endnotes. Paragraphs walks one text's elements and
 * passes on only paragraphs; the tables met there are left out because the document's own table
 * collection reaches their cells, so a cell's paragraphs come once. Texts runs Paragraphs over
 * each element of a named or indexed collection.
 */
#include "automation/office/DocumentParagraphs.h"

#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/XEndnotesSupplier.hpp>
#include <com/sun/star/text/XFootnotesSupplier.hpp>
#include <com/sun/star/text/XTextFramesSupplier.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>

namespace fv::office {

namespace uno = css::uno;
using css::text::XText;
using css::text::XTextRange;
using uno::Reference;
using uno::UNO_QUERY;

namespace {

using Visit = std::function<void(const Reference<XText>&, const Reference<XTextRange>&)>;

// The paragraphs of a text; its tables are visited as tables of the document.
void Paragraphs(const Reference<XText>& text, const Visit& visit) {
  // A null text, or one without enumeration access, gives no paragraphs.
  Reference<css::container::XEnumerationAccess> access(text, UNO_QUERY);
  auto paragraphs = access.is() ? access->createEnumeration() : nullptr;
  while (paragraphs.is() && paragraphs->hasMoreElements()) {
    Reference<css::lang::XServiceInfo> element(paragraphs->nextElement(), UNO_QUERY);
    // Tables among a text's elements are skipped here: their cells are visited through the
    // document's tables.
    if (!element.is() || !element->supportsService("com.sun.star.text.Paragraph")) continue;
    if (Reference<XTextRange> paragraph(element, UNO_QUERY); paragraph.is()) {
      visit(text, paragraph);
    }
  }
}

// An element that is no text becomes an empty reference, which Paragraphs visits as nothing.
void Texts(const Reference<css::container::XNameAccess>& all, const Visit& visit) {
  if (!all.is()) return;
  for (const auto& name : all->getElementNames()) {
    Paragraphs(Reference<XText>(all->getByName(name), UNO_QUERY), visit);
  }
}

// Walks the elements by index; used for footnotes and endnotes, while text frames go through the
// named collection.
void Texts(const Reference<css::container::XIndexAccess>& all, const Visit& visit) {
  if (!all.is()) return;
  for (sal_Int32 i = 0; i < all->getCount(); ++i) {
    Paragraphs(Reference<XText>(all->getByIndex(i), UNO_QUERY), visit);
  }
}

}  // namespace

void ForEachParagraph(const Reference<css::text::XTextDocument>& document, const Visit& visit) {
  Paragraphs(document->getText(), visit);
  if (Reference<css::text::XTextTablesSupplier> tables(document, UNO_QUERY); tables.is()) {
    const auto all = tables->getTextTables();
    for (const auto& name : all->getElementNames()) {
      Reference<css::text::XTextTable> table(all->getByName(name), UNO_QUERY);
      if (!table.is()) continue;
      // Each cell is reached by its name and read as a text of its own.
      for (const auto& cell : table->getCellNames()) {
        Paragraphs(Reference<XText>(table->getCellByName(cell), UNO_QUERY), visit);
      }
    }
  }
  if (Reference<css::text::XTextFramesSupplier> frames(document, UNO_QUERY); frames.is()) {
    Texts(frames->getTextFrames(), visit);
  }
  if (Reference<css::text::XFootnotesSupplier> notes(document, UNO_QUERY); notes.is()) {
    Texts(notes->getFootnotes(), visit);
  }
  if (Reference<css::text::XEndnotesSupplier> notes(document, UNO_QUERY); notes.is()) {
    Texts(notes->getEndnotes(), visit);
  }
}

}  // namespace fv::office
