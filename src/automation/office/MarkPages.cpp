/*
 * Puts page marks into a document's text where its pages begin, and reads back whether a page
 * holds text. MarkPageStarts walks the layout's boundaries from last to first. MarkBoundary sends
 * each boundary to its place: a text position, or through Marker into table rows, split cells and
 * nested tables. InsertAt puts every mark before the marks already at its place. AfterMarks and
 * TemporaryTokens let other code put tokens after the marks and take them out again,
 * LockedControllers wraps these batch edits, and FreeMarkAlphabet picks an alphabet the document
 * does not already use.
 */
#include "automation/office/MarkPages.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/util/XSearchable.hpp>
#include <rtl/character.hxx>
#include <rtl/ustrbuf.hxx>

#include <vector>

#include "automation/office/CallFailure.h"
#include "automation/office/PageMarks.h"
#include "automation/office/UnoConnection.h"

namespace fv::office {

using css::beans::XPropertySet;
using css::text::XText;
using css::text::XTextRange;
using css::text::XTextTable;
using uno::Reference;
using uno::UNO_QUERY;
using uno::UNO_QUERY_THROW;

namespace {

// The same encoding that PageHoldsText searches for.
rtl::OUString Mark(int32_t page, char32_t base) {
  return ToOUString(EncodeMark(page, base));
}

// Puts a mark at a place. Marks of later pages already there (a page that begins where the
// layout puts nothing, such as a blank page, shares its place with the next) stay after it, so
// that the marks at one place ascend.
void InsertAt(const Reference<XTextRange>& place, const rtl::OUString& mark, char32_t base) {
  const Reference<XText> text = Required(place->getText(), "text at a page's start");
  const auto at =
      Required(text->createTextCursorByRange(place->getStart()), "cursor at a page's start");
  // Steps left over at most 1024 characters. Each step passes one character of the mark alphabet,
  // which is a mark already standing at this place.
  for (int marks = 0; marks < 1024; ++marks) {
    auto probe = text->createTextCursorByRange(at->getStart());
    if (!probe.is() || !probe->goLeft(1, true)) break;
    rtl::OUString before = probe->getString();
    // One step left can select just the low half of a surrogate pair. Extending one more takes in
    // the whole code point before it is tested.
    if (before.getLength() == 1 && rtl::isLowSurrogate(before[0]) && probe->goLeft(1, true)) {
      before = probe->getString();
    }
    sal_Int32 i = 0;
    // The start of the text, or a character outside the alphabet, ends the run.
    if (before.isEmpty() || !InMarkAlphabet(before.iterateCodePoints(&i), base)) break;
    // Moves `at`, collapsed, to before the mark just passed.
    at->gotoRange(probe->getStart(), false);
  }
  // Inserting at `at` puts the new mark before every mark that was already at the place.
  text->insertString(Reference<XTextRange>(at, UNO_QUERY_THROW), mark, false);
}

// The paragraphs and tables of a cell's own text, in order.
struct CellParts {
  // Paragraphs and tables are counted apart: CellSplit's `paragraph` and `table` index these two
  // lists separately.
  std::vector<Reference<XTextRange>> paragraphs;
  std::vector<Reference<XTextTable>> tables;
};

CellParts PartsOf(const Reference<XText>& cell) {
  CellParts parts;
  auto elements = Required(
      Reference<css::container::XEnumerationAccess>(cell, UNO_QUERY_THROW)->createEnumeration(),
      "paragraphs of a cell");
  while (elements->hasMoreElements()) {
    // An element that is neither a table nor a text range is skipped.
    Reference<uno::XInterface> element(elements->nextElement(), UNO_QUERY);
    if (IsTable(element)) {
      parts.tables.emplace_back(element, UNO_QUERY_THROW);
    } else if (Reference<XTextRange> paragraph(element, UNO_QUERY); paragraph.is()) {
      parts.paragraphs.push_back(paragraph);
    }
  }
  return parts;
}

// Marks one boundary: the places where its page begins in the document's texts.
class Marker {
 public:
  // `mark` is held by reference, so it must outlive the Marker, as MarkBoundary's local string
  // does.
  Marker(PageLayout& layout, const rtl::OUString& mark, char32_t base)
      : layout_(layout), mark_(mark), base_(base) {}

  // A page that begins at a table's row: the start of each of its cells.
  void Row(const Reference<XTextTable>& table, int32_t row, int depth = 0) {
    // `rows[r]` lists the cell names of row r. A row outside the list marks nothing.
    const auto& rows = layout_.Rows(table, TableName(table));
    if (row < 0 || row >= static_cast<int32_t>(rows.size())) return;
    for (const auto& name : rows[row]) {
      // A name that does not resolve to a cell's text is skipped.
      if (const auto cell = CellOf(table, name); cell.is()) StartOf(cell, depth);
    }
  }

  // A page that begins inside a row that the layout split: each cell where its part on the
  // new page begins.
  void Cells(const Reference<XTextTable>& table, const std::vector<CellSplit>& cells,
             int depth = 0) {
    for (const auto& split : cells) {
      if (const auto cell = CellOf(table, split.cell); cell.is()) Cell(cell, split, depth);
    }
  }

 private:
  static Reference<XText> CellOf(const Reference<XTextTable>& table, const rtl::OUString& name) {
    return Reference<XText>(table->getCellByName(name), UNO_QUERY);
  }

  // The start of a cell; one that begins with a table begins at that table's first row.
  void StartOf(const Reference<XText>& cell, int depth) {
    // Past 64 levels of nesting the cell gets no mark at all.
    if (const auto table = LeadingTable(cell); table.is()) {
      if (depth < kMaxMarkNesting) Row(table, 0, depth + 1);
      return;
    }
    InsertAt(cell->getStart(), mark_, base_);
  }

  void Cell(const Reference<XText>& cell, const CellSplit& split, int depth) {
    switch (split.where) {
      // Nothing of the new page begins in this cell, so it is left unmarked.
      case CellSplit::Where::Before:
        return;
      case CellSplit::Where::After:
        StartOf(cell, depth);
        return;
      case CellSplit::Where::At: {
        const auto parts = PartsOf(cell);
        if (split.paragraph < 0 ||
            split.paragraph >= static_cast<int32_t>(parts.paragraphs.size())) {
          // A paragraph index outside the cell's paragraphs puts the mark at the cell's end.
          InsertAt(cell->getEnd(), mark_, base_);
          return;
        }
        const auto& paragraph = parts.paragraphs[split.paragraph];
        // A negative offset marks the end of the paragraph.
        if (split.offset < 0) {
          InsertAt(paragraph->getEnd(), mark_, base_);
          return;
        }
        auto at = Required(cell->createTextCursorByRange(paragraph->getStart()),
                           "cursor in a split cell");
        // goRight takes a sal_Int16, so an offset of, say, 40000 moves 32767.
        at->goRight(static_cast<sal_Int16>(std::min(split.offset, 32767)), false);
        InsertAt(Reference<XTextRange>(at, UNO_QUERY_THROW), mark_, base_);
        return;
      }
      case CellSplit::Where::InTable: {
        const auto parts = PartsOf(cell);
        // A nested table index outside the list, or nesting past the limit, leaves the cell
        // unmarked.
        if (split.table < 0 || split.table >= static_cast<int32_t>(parts.tables.size()) ||
            depth >= kMaxMarkNesting) {
          return;
        }
        const auto& nested = parts.tables[split.table];
        if (split.splitRow) {
          Cells(nested, split.cells, depth + 1);
        } else {
          Row(nested, split.row, depth + 1);
        }
        return;
      }
    }
  }

  // Tables in cells are followed this deep.
  static constexpr int kMaxMarkNesting = 64;

  PageLayout& layout_;
  const rtl::OUString& mark_;
  char32_t base_;
};

void MarkBoundary(PageLayout& layout, int32_t b, char32_t markBase) {
  const Boundary& boundary = layout.At(b);
  // Boundary b begins page b + 1: boundary 1 carries the mark of page 2.
  const rtl::OUString mark = Mark(b + 1, markBase);
  switch (boundary.kind) {
    case Boundary::Kind::Body:
    case Boundary::Kind::Elsewhere:
      // A body boundary without a place gets no mark.
      if (boundary.body.is()) InsertAt(boundary.body, mark, markBase);
      break;
    case Boundary::Kind::Table: {
      Marker marker(layout, mark, markBase);
      if (boundary.splitRow) {
        marker.Cells(boundary.table, boundary.cells);
      } else {
        marker.Row(boundary.table, boundary.row);
      }
      break;
    }
    // The end of the document begins no page.
    case Boundary::Kind::End:
      break;
  }
}

}  // namespace

LockedControllers::LockedControllers(const Reference<css::text::XTextDocument>& document)
    : model_(document, UNO_QUERY_THROW) {
  // Display updates stay locked until the destructor unlocks them.
  model_->lockControllers();
}

LockedControllers::~LockedControllers() {
  // UNO errors are swallowed, since a destructor must not throw.
  try {
    model_->unlockControllers();
  } catch (const uno::Exception&) {
  }
}

TemporaryTokens::TemporaryTokens(const Reference<css::text::XTextDocument>& document)
    : document_(document) {}

TemporaryTokens::~TemporaryTokens() {
  // With no tokens there is nothing to lock or remove.
  if (tokens_.empty()) return;
  try {
    const LockedControllers locked(document_);
    // Ranges are emptied in the reverse of their insertion order. Each range spans exactly its
    // token, so emptying it removes just that token.
    for (auto token = tokens_.rbegin(); token != tokens_.rend(); ++token) (*token)->setString("");
  } catch (const uno::Exception&) {
    // An office that is gone takes the document with it.
  }
}

void TemporaryTokens::Insert(const Reference<XText>& text, const Reference<XTextRange>& at,
                             const rtl::OUString& token) {
  // Recording stops before the first insertion, so neither the insertions nor their removal become
  // tracked changes.
  if (tokens_.empty()) StopRecordingChanges(document_);
  auto cursor = Required(text->createTextCursorByRange(at), "cursor for a token");
  text->insertString(Reference<XTextRange>(cursor, UNO_QUERY_THROW), token, false);
  // The cursor stands after the token: spanning it, it is where to take it out again.
  cursor->goLeft(static_cast<sal_Int16>(token.getLength()), true);
  tokens_.push_back(Reference<XTextRange>(cursor, UNO_QUERY_THROW));
}

void StopRecordingChanges(const Reference<css::text::XTextDocument>& document) {
  Reference<XPropertySet> settings(document, UNO_QUERY_THROW);
  bool recording = false;
  // The setting is written only when recording is on.
  settings->getPropertyValue("RecordChanges") >>= recording;
  if (recording) settings->setPropertyValue("RecordChanges", uno::Any(false));
}

Reference<css::text::XTextCursor> AfterMarks(const Reference<XText>& text,
                                             const Reference<XTextRange>& place, char32_t base) {
  // A null cursor is returned as it is; the caller checks it.
  auto at = text->createTextCursorByRange(place->getStart());
  if (!at.is()) return at;
  // Mirrors InsertAt to the right: `at` ends after the run of marks at the place's start, passing
  // at most 1024 characters.
  for (int marks = 0; marks < 1024; ++marks) {
    auto probe = text->createTextCursorByRange(at->getStart());
    if (!probe.is() || !probe->goRight(1, true)) break;
    const rtl::OUString next = probe->getString();
    sal_Int32 i = 0;
    if (next.isEmpty() || !InMarkAlphabet(next.iterateCodePoints(&i), base)) break;
    at->gotoRange(probe->getEnd(), false);
  }
  return at;
}

char32_t FreeMarkAlphabet(const Reference<css::text::XTextDocument>& document) {
  Reference<css::util::XSearchable> searchable(document, UNO_QUERY_THROW);
  for (char32_t base : kMarkAlphabets) {
    // A fresh regular-expression descriptor is made for each alphabet.
    auto descriptor = searchable->createSearchDescriptor();
    Reference<XPropertySet>(descriptor, UNO_QUERY_THROW)
        ->setPropertyValue("SearchRegularExpression", uno::Any(true));
    // Any character of the alphabet's block, from its start to its last digit.
    rtl::OUStringBuffer pattern("[");
    pattern.appendUtf32(static_cast<sal_uInt32>(MarkStart(base)));
    pattern.append("-");
    pattern.appendUtf32(static_cast<sal_uInt32>(MarkDigit(base, 9)));
    pattern.append("]");
    descriptor->setSearchString(pattern.makeStringAndClear());
    // The first alphabet of which no character from its start to its digit 9 occurs in the
    // document is chosen, so no text of the document can pass for a mark.
    if (!searchable->findFirst(descriptor).is()) return base;
  }
  // Every alphabet already occurs in the document.
  throw CallFailure{automation::E_FAIL, "the document holds the characters that mark pages"};
}

void MarkPageStarts(PageLayout& layout, char32_t markBase) {
  const Reference<css::text::XTextDocument>& document = layout.Document();
  StopRecordingChanges(document);
  const LockedControllers locked(document);
  // Boundary 0 gets no mark, because page 1 begins at the body's start. Going from last to first
  // lets InsertAt put each earlier page's mark before a later one that shares its place.
  for (int32_t b = layout.PageCount() - 1; b >= 1; --b) {
    // A place where no mark can go leaves its page without a mark (what it holds stays with
    // the page before) rather than failing every page.
    try {
      MarkBoundary(layout, b, markBase);
    } catch (const css::lang::DisposedException&) {
      throw;
    } catch (const uno::Exception&) {
    } catch (const CallFailure&) {
    }
  }
}

void MarkNoteCuts(const std::vector<NoteCut>& cuts, char32_t markBase) {
  // From the last to the first, so that a mark moves no cut still to come.
  for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {
    try {
      auto paragraphs = Reference<css::container::XEnumerationAccess>(cut->note, UNO_QUERY_THROW)
                            ->createEnumeration();
      Reference<XTextRange> paragraph;
      // Reads elements up to index `cut->paragraph`. A note with no paragraph, or a last element
      // that is not a text range, leaves `paragraph` null and skips the cut.
      for (int32_t i = 0; i <= cut->paragraph && paragraphs->hasMoreElements(); ++i) {
        paragraph.set(paragraphs->nextElement(), UNO_QUERY);
      }
      if (!paragraph.is()) continue;
      auto at = Required(cut->note->createTextCursorByRange(paragraph->getStart()),
                         "cursor in a footnote");
      // Clamped to goRight's sal_Int16 range, as in Marker::Cell.
      at->goRight(static_cast<sal_Int16>(std::min(cut->offset, 32767)), false);
      InsertAt(Reference<XTextRange>(at, UNO_QUERY_THROW), Mark(cut->page, markBase), markBase);
    } catch (const css::lang::DisposedException&) {
      throw;
    } catch (const uno::Exception&) {
    } catch (const CallFailure&) {
    }
  }
}

}  // namespace fv::office

namespace fv::office {

bool PageHoldsText(const Reference<css::text::XTextDocument>& document, int32_t page,
                   int32_t pageCount, char32_t markBase) {
  Reference<css::util::XSearchable> searchable(document, UNO_QUERY_THROW);
  auto find = [&](int32_t p) -> Reference<XTextRange> {
    auto descriptor = searchable->createSearchDescriptor();
    descriptor->setSearchString(Mark(p, markBase));
    return Reference<XTextRange>(searchable->findFirst(descriptor), UNO_QUERY);
  };
  const Reference<XText> body = document->getText();
  // Marks are looked for only when there is an alphabet and more than one page. Otherwise the page
  // is the whole body.
  const bool marked = markBase != 0 && pageCount > 1;
  // Page 1 starts at the body's start and the last page ends at the body's end. With 5 pages, page
  // 3 runs from mark 3 to mark 4.
  Reference<XTextRange> start = marked && page > 1 ? find(page) : body->getStart();
  Reference<XTextRange> end = marked && page < pageCount ? find(page + 1) : body->getEnd();
  // A missing mark, or two marks in different texts (such as a cell and the body), counts as
  // holding text.
  if (!start.is() || !end.is() || start->getText() != end->getText()) return true;
  try {
    // The span runs from just after the start mark to just before the end mark.
    auto span = start->getText()->createTextCursorByRange(start->getEnd());
    if (!span.is()) return true;
    span->gotoRange(end->getStart(), true);
    const rtl::OUString text = span->getString();
    for (sal_Int32 i = 0; i < text.getLength();) {
      const char32_t c = text.iterateCodePoints(&i);
      // Control characters, spaces, no-break spaces and marks show nothing. A span holding only
      // line breaks and marks therefore gives false.
      if (c > U' ' && c != 0xA0 && !(markBase && InMarkAlphabet(c, markBase))) return true;
    }
    return false;
  } catch (const css::lang::DisposedException&) {
    throw;
  } catch (const css::uno::RuntimeException&) {
    return true;  // a span the text cannot select (across cells) holds a table's text
  }
}

}  // namespace fv::office
