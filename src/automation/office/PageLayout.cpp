/*
 * Finds where each page of the laid-out document begins in its text by moving the view cursor:
 * boundary b is the start of page b + 1, boundary 0 is the start of the text and boundary
 * PageCount() its end. At caches what Compute finds; Compute jumps the view to the page, records
 * the page's style and, where the page start is reached, a PageStart with any page number offset.
 * When a page starts inside a table, InTable finds the outermost table and its row, and SplitRow
 * and SplitCell describe where a split row is cut in each cell, down through tables nested in
 * cells. Almost every query moves the one view cursor, and rows, table end pages, page styles and
 * text widths are cached by table or style name.
 */
#include "automation/office/PageLayout.h"

#include <com/sun/star/beans/UnknownPropertyException.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XFootnotesSupplier.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>

#include <com/sun/star/lang/DisposedException.hpp>

#include <algorithm>

#include "automation/office/CellNames.h"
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

// How deep tables in cells are followed.
constexpr int kMaxNesting = 64;

// The property holds no table when the cursor stands outside any table, so the result is then
// empty.
Reference<XTextTable> TableUnderCursor(const Reference<css::text::XTextViewCursor>& cursor) {
  Reference<XTextTable> table;
  Reference<XPropertySet>(cursor, UNO_QUERY_THROW)->getPropertyValue("TextTable") >>= table;
  return table;
}

}  // namespace

rtl::OUString TableName(const Reference<XTextTable>& table) {
  return Reference<css::container::XNamed>(table, UNO_QUERY_THROW)->getName();
}

bool IsTable(const Reference<uno::XInterface>& element) {
  Reference<css::lang::XServiceInfo> info(element, UNO_QUERY);
  return info.is() && info->supportsService("com.sun.star.text.TextTable");
}

// Only the body's first element is looked at: empty when the body has no elements or starts with a
// paragraph.
Reference<XTextTable> LeadingTable(const Reference<XText>& text) {
  auto elements =
      Reference<css::container::XEnumerationAccess>(text, UNO_QUERY_THROW)->createEnumeration();
  if (!elements.is() || !elements->hasMoreElements()) return nullptr;
  Reference<uno::XInterface> first(elements->nextElement(), UNO_QUERY);
  return IsTable(first) ? Reference<XTextTable>(first, UNO_QUERY) : nullptr;
}

PageLayout::PageLayout(Reference<css::text::XTextDocument> document,
                       Reference<css::frame::XController> controller)
    : document_(std::move(document)), controller_(std::move(controller)) {
  body_ = document_->getText();
  cursor_ =
      Reference<css::text::XTextViewCursorSupplier>(controller_, UNO_QUERY_THROW)->getViewCursor();
}

int32_t PageLayout::PageCount() {
  // Read once from the controller; a count below 1 becomes 1, so there are always at least
  // boundaries 0 and 1.
  if (pageCount_ < 0) {
    sal_Int32 count = 0;
    Reference<XPropertySet>(controller_, UNO_QUERY_THROW)->getPropertyValue("PageCount") >>= count;
    pageCount_ = count < 1 ? 1 : count;
  }
  return pageCount_;
}

const Boundary& PageLayout::At(int32_t b) {
  const int32_t count = PageCount();
  // Out-of-range boundaries are clamped, e.g. -3 becomes 0 and PageCount() + 5 becomes
  // PageCount().
  b = std::clamp(b, 0, count);
  auto found = boundaries_.find(b);
  if (found != boundaries_.end()) return found->second;
  // A page whose start the view cannot reach takes the next boundary.
  Boundary computed = Compute(b);
  // Compute may first fill other entries through At(b + 1), so this result is inserted only after
  // it returns.
  return boundaries_.emplace(b, std::move(computed)).first->second;
}

Boundary PageLayout::Compute(int32_t b) {
  const int32_t count = PageCount();
  if (b <= 0) return StartOfText();
  if (b >= count) {
    Boundary end;
    end.kind = Boundary::Kind::End;
    end.body = body_->getEnd();
    return end;
  }
  // Boundary b is where page b + 1 begins, e.g. boundary 2 is the start of page 3; the page number
  // handed to the view is limited to 16 bits.
  const int32_t page = b + 1;
  Reference<css::text::XPageCursor> pages(cursor_, UNO_QUERY_THROW);
  if (pages->jumpToPage(static_cast<sal_Int16>(std::min<int32_t>(page, 32767)))) {
    pageStyles_.emplace(page, StyleUnderCursor());
    pages->jumpToStartOfPage();
    // A blank page that the layout puts in has no text for the view to stand in.
    const bool reached = pages->getPage() == page;
    if (Reference<XTextTable> table = TableUnderCursor(cursor_); table.is()) {
      if (auto inTable = InTable(table, page)) {
        // A boundary inside a table continues the content of the previous page exactly when the
        // row there was split.
        inTable->continues = inTable->splitRow;
        if (reached) {
          // A page that begins at a table's first row may restart the count with the table.
          const bool first = inTable->row == 0 && !inTable->splitRow;
          // The style recorded by the jump is kept with the start; a number offset is read from
          // the table only at its first, unsplit row.
          starts_[page] = {pageStyles_[page],
                           first ? NumberOffset(Reference<XPropertySet>(inTable->table, UNO_QUERY))
                                 : std::nullopt,
                           inTable->continues};
        }
        return *inTable;
      }
    } else if (Reference<XText> text = cursor_->getText(); text.is()) {
      // A page of endnotes begins in the text of one of them.
      Boundary place;
      place.kind = IsBody(text) ? Boundary::Kind::Body : Boundary::Kind::Elsewhere;
      // A text cursor at the view's position in whatever text the view stands in: the body, or
      // another text such as an endnote, which makes the boundary Elsewhere.
      place.body.set(text->createTextCursorByRange(cursor_->getStart()), UNO_QUERY_THROW);
      Reference<css::text::XParagraphCursor> paragraph(place.body, UNO_QUERY);
      // A page starting mid-paragraph continues it, and then no number offset is read, since the
      // offset belongs to a paragraph's start.
      place.continues = paragraph.is() && !paragraph->isStartOfParagraph();
      if (reached) {
        starts_[page] = {pageStyles_[page],
                         place.continues
                             ? std::nullopt
                             : NumberOffset(Reference<XPropertySet>(cursor_, UNO_QUERY)),
                         place.continues};
      }
      return place;
    }
  }
  // A failed jump, a table without a usable cell or a place with no text all fall back to the next
  // boundary, and at the last page that is the end of the text.
  return At(b + 1);
}

Boundary PageLayout::StartOfText() {
  Boundary start;
  if (Reference<XTextTable> table = LeadingTable(body_); table.is()) {
    start.kind = Boundary::Kind::Table;
    start.table = table;
    start.tableName = TableName(table);
    start.row = 0;
    return start;
  }
  start.kind = Boundary::Kind::Body;
  start.body = body_->getStart();
  return start;
}

std::optional<Boundary> PageLayout::InTable(const Reference<XTextTable>& innermost, int32_t page) {
  rtl::OUString cellName;
  Reference<XPropertySet> cell;
  // The view's cell is that of the innermost table; Outermost replaces its name with the cell of
  // the outermost table that holds the nesting.
  Reference<XPropertySet>(cursor_, UNO_QUERY_THROW)->getPropertyValue("Cell") >>= cell;
  if (cell.is()) cell->getPropertyValue("CellName") >>= cellName;
  Reference<XTextTable> table = Outermost(innermost, &cellName);
  const auto parsed = ParseCellName(ToUtf8(cellName));
  if (!table.is() || !parsed) return std::nullopt;
  Boundary boundary;
  boundary.kind = Boundary::Kind::Table;
  boundary.table = table;
  boundary.tableName = TableName(table);
  // Parsed rows count from 1, boundaries and Rows from 0.
  boundary.row = parsed->row - 1;
  const auto& rows = Rows(table, boundary.tableName);
  // An unknown row makes the caller fall back to the next boundary.
  if (boundary.row >= static_cast<int32_t>(rows.size()) || rows[boundary.row].empty()) {
    return std::nullopt;
  }
  // All cells of a row start on the same page: a first cell that starts on an earlier page
  // means the row was split and continues here.
  Reference<XText> first(table->getCellByName(rows[boundary.row].front()), UNO_QUERY_THROW);
  // PageOf gives 0 when the place cannot be found, which is not taken as a split.
  const int32_t rowPage = PageOf(first->getStart());
  if (rowPage > 0 && rowPage < page) {
    boundary.splitRow = true;
    boundary.cells = SplitRow(table, boundary.tableName, boundary.row, page);
  }
  return boundary;
}

std::vector<CellSplit> PageLayout::SplitRow(const Reference<XTextTable>& table,
                                            const rtl::OUString& name, int32_t row, int32_t page) {
  // The rows that a cell of the row is merged down over stand beside the cut, where the
  // layout put them: their cells are cut too, or begin on the new page.
  std::vector<CellSplit> cells;
  const auto& rows = Rows(table, name);
  int32_t last = row;
  // The last row grows with every cell merged down: a cell of row 4 with RowSpan 3 makes rows 5
  // and 6 contribute their cells as well.
  for (int32_t r = row; r <= last && r < static_cast<int32_t>(rows.size()); ++r) {
    for (const auto& cellName : rows[r]) {
      Reference<XText> cell(table->getCellByName(cellName), UNO_QUERY_THROW);
      cells.push_back(SplitCell(cell, cellName, page));
      sal_Int32 span = 1;
      Reference<XPropertySet>(cell, UNO_QUERY_THROW)->getPropertyValue("RowSpan") >>= span;
      if (span > 1) last = std::max(last, r + std::min<int32_t>(span, 1 << 20) - 1);
    }
  }
  return cells;
}

CellSplit PageLayout::SplitCell(const Reference<XText>& cell, const rtl::OUString& name,
                                int32_t page) {
  CellSplit split;
  split.cell = name;
  // Each cell is classed by its pages: ending before the page is Before, starting on it or later
  // is After, otherwise the cut lies inside it.
  const int32_t endPage = LastPageOf(cell);
  if (endPage > 0 && endPage < page) {
    split.where = CellSplit::Where::Before;
    return split;
  }
  if (PageOf(cell->getStart()) >= page) {
    split.where = CellSplit::Where::After;
    return split;
  }
  split.where = CellSplit::Where::At;
  // Paragraphs are counted, not the tables among them, as a paragraph cursor counts them.
  auto elements =
      Reference<css::container::XEnumerationAccess>(cell, UNO_QUERY_THROW)->createEnumeration();
  // index is the last paragraph seen, -1 before any; tables counts the nested tables seen, so
  // tables - 1 is the current one's index.
  int32_t index = -1;
  int32_t tables = 0;
  Reference<XTextRange> previous;
  while (elements->hasMoreElements()) {
    Reference<uno::XInterface> element(elements->nextElement(), UNO_QUERY);
    if (IsTable(element)) {
      Reference<XTextTable> nested(element, UNO_QUERY_THROW);
      ++tables;
      const auto& rows = Rows(nested, TableName(nested));
      // A nested table with an empty first or last row is passed over as if it were not there.
      if (rows.empty() || rows.front().empty() || rows.back().empty()) continue;
      auto rowStart = [&](size_t r) {
        if (rows[r].empty()) return 0;
        Reference<XText> first(nested->getCellByName(rows[r].front()), UNO_QUERY_THROW);
        return PageOf(first->getStart());
      };
      // The whole nested table starts on the page or later.
      if (rowStart(0) >= page) {
        // The cut goes before this table: at the end of the paragraph ahead of it, or, where
        // the cell begins with it, before its first row.
        if (index < 0) {
          split.where = CellSplit::Where::InTable;
          split.table = tables - 1;
          split.row = 0;
          return split;
        }
        split.paragraph = index;
        // Offset -1 stands for the end of the paragraph ahead of the table.
        split.offset = -1;
        return split;
      }
      // A nested table that ends before the page holds no cut; the search goes on after it.
      if (LastPageOf(nested) < page) continue;
      // The table runs over the boundary: the cut goes before its first row on the page, or
      // into the row before that one when the boundary splits it.
      size_t low = 0;
      size_t high = rows.size();
      while (high - low > 1) {
        const size_t middle = low + (high - low) / 2;
        if (rowStart(middle) >= page) {
          high = middle;
        } else {
          low = middle;
        }
      }
      // index + 1 is the position the table takes in the paragraph count, as the paragraph after
      // it.
      split.paragraph = index + 1;
      auto cells = SplitRow(nested, TableName(nested), static_cast<int32_t>(low), page);
      const bool splitRow = std::any_of(cells.begin(), cells.end(), [](const CellSplit& c) {
        return c.where != CellSplit::Where::Before;
      });
      // The cut goes into row low when some cell of it reaches the page, else before row high when
      // that row exists; otherwise after the table.
      if (splitRow || high < rows.size()) {
        split.where = CellSplit::Where::InTable;
        split.table = tables - 1;
        split.row = static_cast<int32_t>(splitRow ? low : high);
        split.splitRow = splitRow;
        if (splitRow) split.cells = std::move(cells);
      } else {
        split.offset = 0;  // the cut follows the table
      }
      return split;
    }
    Reference<XTextRange> paragraph(element, UNO_QUERY);
    if (!paragraph.is()) continue;
    ++index;
    // When the paragraph before this one also runs onto the page, the cut is inside that
    // paragraph, else at this one's start.
    if (PageOf(paragraph->getStart()) >= page) {
      if (previous.is() && PageOf(previous->getEnd()) >= page) {
        split.paragraph = index - 1;
        split.offset = OffsetOnPage(cell, previous, page);
      } else {
        split.paragraph = index;
        split.offset = 0;
      }
      return split;
    }
    previous = paragraph;
  }
  // No paragraph starts on the page: the cut falls inside the last paragraph, or at offset 0 of an
  // empty cell.
  split.paragraph = std::max(index, 0);
  split.offset = previous.is() ? OffsetOnPage(cell, previous, page) : 0;
  return split;
}

int32_t PageLayout::OffsetOnPage(const Reference<XText>& cell,
                                 const Reference<XTextRange>& paragraph, int32_t page) {
  // The paragraph starts before the page and ends on it: find the first character on it.
  int32_t low = 0;
  // low is an offset known to lie before the page (the paragraph starts there) and high one on it;
  // e.g. a 10-character paragraph whose sixth character begins the page probes 5, 7 and 6 and
  // returns 6. A probe that cannot move right counts as being on the page.
  int32_t high = paragraph->getString().getLength();
  while (high - low > 1) {
    const int32_t middle = low + (high - low) / 2;
    auto probe = cell->createTextCursorByRange(paragraph->getStart());
    if (!probe.is() || !probe->goRight(static_cast<sal_Int16>(std::min(middle, 32767)), false) ||
        PageOf(Reference<XTextRange>(probe.get())) >= page) {
      high = middle;
    } else {
      low = middle;
    }
  }
  return high;
}

std::vector<NoteCut> PageLayout::NoteCuts() {
  std::vector<NoteCut> cuts;
  Reference<css::text::XFootnotesSupplier> supplier(document_, UNO_QUERY);
  const auto notes = supplier.is() ? supplier->getFootnotes() : nullptr;
  for (sal_Int32 n = 0; notes.is() && n < notes->getCount(); ++n) {
    Reference<XText> note(notes->getByIndex(n), UNO_QUERY);
    Reference<css::text::XTextContent> content(note, UNO_QUERY);
    if (!note.is() || !content.is()) continue;
    const auto anchor = content->getAnchor();
    const int32_t anchorPage = anchor.is() ? PageOf(anchor->getStart()) : 0;
    const int32_t last = PageOf(note->getEnd());
    if (anchorPage <= 0 || last <= anchorPage) continue;  // the common case: all on one page
    // Each later page the note reaches begins at the first of its characters laid out there.
    std::vector<Reference<XTextRange>> paragraphs;
    auto elements =
        Reference<css::container::XEnumerationAccess>(note, UNO_QUERY_THROW)->createEnumeration();
    while (elements.is() && elements->hasMoreElements()) {
      Reference<XTextRange> paragraph(elements->nextElement(), UNO_QUERY);
      if (paragraph.is()) paragraphs.push_back(paragraph);
    }
    // at only moves forward, since each later page can only begin in the same or a later
    // paragraph.
    size_t at = 0;
    for (int32_t page = anchorPage + 1; page <= last; ++page) {
      while (at < paragraphs.size() && PageOf(paragraphs[at]->getEnd()) < page) ++at;
      // No paragraph reaches this page, so none reaches the later ones either.
      if (at == paragraphs.size()) break;
      NoteCut cut;
      cut.note = note;
      cut.paragraph = static_cast<int32_t>(at);
      cut.page = page;
      cut.offset =
          PageOf(paragraphs[at]->getStart()) >= page ? 0 : OffsetOnPage(note, paragraphs[at], page);
      cuts.push_back(cut);
    }
  }
  return cuts;
}

// Moves the shared view cursor, so the caller's view position is lost after each call.
int32_t PageLayout::PageOf(const Reference<XTextRange>& place) {
  try {
    cursor_->gotoRange(place, false);
    return Reference<css::text::XPageCursor>(cursor_, UNO_QUERY_THROW)->getPage();
  } catch (const css::lang::DisposedException&) {
    throw;
  } catch (const css::uno::RuntimeException&) {
    return 0;
  }
}

int32_t PageLayout::LastPageOf(const Reference<XText>& cell, int depth) {
  int32_t last = PageOf(cell->getEnd());
  // At the nesting limit only the cell's own end counts, not the tables inside it.
  if (depth >= kMaxNesting) return last;
  auto elements =
      Reference<css::container::XEnumerationAccess>(cell, UNO_QUERY_THROW)->createEnumeration();
  while (elements->hasMoreElements()) {
    Reference<uno::XInterface> element(elements->nextElement(), UNO_QUERY);
    if (IsTable(element)) {
      last = std::max(last, LastPageOf(Reference<XTextTable>(element, UNO_QUERY_THROW), depth + 1));
    }
  }
  return last;
}

int32_t PageLayout::LastPageOf(const Reference<XTextTable>& table, int depth) {
  const rtl::OUString name = TableName(table);
  // Cached by table name; the value found first is kept, whatever the depth of later calls.
  if (auto found = tableLastPages_.find(name); found != tableLastPages_.end()) {
    return found->second;
  }
  // Any cell may end last: a cell merged down over rows, or a short last row beside a long
  // one.
  int32_t last = 0;
  for (const auto& row : Rows(table, name)) {
    for (const auto& cellName : row) {
      Reference<XText> cell(table->getCellByName(cellName), UNO_QUERY);
      if (cell.is()) last = std::max(last, LastPageOf(cell, depth));
    }
  }
  tableLastPages_.emplace(name, last);
  return last;
}

Reference<XTextTable> PageLayout::Outermost(const Reference<XTextTable>& table,
                                            rtl::OUString* cellInOutermost) {
  // The place of a table (its anchor) lies in the cell of the table around it, if any.
  Reference<XTextTable> current = table;
  // Each step reads the table's anchor and moves out to the table around it; a nesting deeper than
  // kMaxNesting gives no table.
  for (int depth = 0; depth < kMaxNesting && current.is(); ++depth) {
    Reference<XPropertySet> place(
        Reference<css::text::XTextContent>(current, UNO_QUERY_THROW)->getAnchor(), UNO_QUERY_THROW);
    Reference<XTextTable> around;
    place->getPropertyValue("TextTable") >>= around;
    if (!around.is()) return current;
    // Overwritten at each level, so it ends as the cell name in the outermost table.
    if (cellInOutermost) {
      Reference<XPropertySet> cell;
      place->getPropertyValue("Cell") >>= cell;
      rtl::OUString name;
      if (cell.is()) cell->getPropertyValue("CellName") >>= name;
      *cellInOutermost = name;
    }
    current = around;
  }
  return nullptr;
}

const std::vector<std::vector<rtl::OUString>>& PageLayout::Rows(const Reference<XTextTable>& table,
                                                                const rtl::OUString& name) {
  // Cached by table name, so each table's cell names are read from the office once.
  auto found = rows_.find(name);
  if (found != rows_.end()) return found->second;
  std::vector<std::vector<rtl::OUString>> rows;
  for (const auto& cellName : table->getCellNames()) {
    // Read for its row only: the name itself goes back to the office as it came.
    const auto parsed = ParseCellName(ToUtf8(cellName));
    // Names that do not parse or with a row beyond a million are skipped; rows with no names stay
    // as empty vectors, which callers check.
    if (!parsed || parsed->row > 1000000) continue;
    if (static_cast<int32_t>(rows.size()) < parsed->row) rows.resize(parsed->row);
    rows[parsed->row - 1].push_back(cellName);
  }
  return rows_.emplace(name, std::move(rows)).first->second;
}

rtl::OUString PageLayout::StyleUnderCursor() {
  rtl::OUString style;
  Reference<XPropertySet>(cursor_, UNO_QUERY_THROW)->getPropertyValue("PageStyleName") >>= style;
  return style;
}

rtl::OUString PageLayout::PageStyle(int32_t page) {
  // The page style of a page whose start was found is known; only other pages are visited.
  auto style = pageStyles_.find(page);
  if (style == pageStyles_.end()) {
    Reference<css::text::XPageCursor> pages(cursor_, UNO_QUERY_THROW);
    // A page the view cannot jump to has no style; this is not cached, so a later call tries
    // again.
    if (!pages->jumpToPage(static_cast<sal_Int16>(std::clamp<int32_t>(page, 1, 32767)))) return "";
    style = pageStyles_.emplace(page, StyleUnderCursor()).first;
  }
  return style->second;
}

std::optional<int32_t> PageLayout::NumberOffset(const Reference<XPropertySet>& at) {
  sal_Int16 offset = 0;
  try {
    // Nothing (void) where the paragraph or table sets no offset.
    if (at.is() && (at->getPropertyValue("PageNumberOffset") >>= offset)) return offset;
  } catch (const css::beans::UnknownPropertyException&) {
  }
  return std::nullopt;
}

PageStart PageLayout::StartOf(int32_t page) {
  page = std::clamp(page, 1, PageCount());
  if (page > 1) {
    // Computing the boundary that starts this page records its PageStart in starts_ when the page
    // start was reached.
    At(page - 1);
  } else if (!starts_.count(1)) {
    // Page 1 needs no jump: its offset comes from a leading table, else from the start of the
    // body.
    PageStart first;
    first.style = PageStyle(1);
    if (const Reference<XTextTable> table = LeadingTable(body_); table.is()) {
      first.numberOffset = NumberOffset(Reference<XPropertySet>(table, UNO_QUERY));
    } else {
      first.numberOffset = NumberOffset(
          Reference<XPropertySet>(body_->createTextCursorByRange(body_->getStart()), UNO_QUERY));
    }
    starts_[1] = first;
  }
  // A page whose start was not reached gets only its style and no number offset.
  if (const auto found = starts_.find(page); found != starts_.end()) return found->second;
  PageStart start;
  start.style = PageStyle(page);
  return start;
}

int32_t PageLayout::TextWidth(int32_t page) {
  const rtl::OUString name = PageStyle(page);
  // No style name means width 0, which is not cached.
  if (name.isEmpty()) return 0;
  if (auto found = textWidths_.find(name); found != textWidths_.end()) return found->second;
  int32_t width = 0;
  try {
    Reference<css::container::XNameAccess> styles(
        Reference<css::style::XStyleFamiliesSupplier>(document_, UNO_QUERY_THROW)
            ->getStyleFamilies()
            ->getByName("PageStyles"),
        UNO_QUERY_THROW);
    Reference<XPropertySet> pageStyle(styles->getByName(name), UNO_QUERY_THROW);
    sal_Int32 all = 0, left = 0, right = 0;
    pageStyle->getPropertyValue("Width") >>= all;
    pageStyle->getPropertyValue("LeftMargin") >>= left;
    pageStyle->getPropertyValue("RightMargin") >>= right;
    // The page width minus both margins, e.g. 21000 - 2000 - 2000 = 17000; margins wider than the
    // page give 0.
    width = std::max<int32_t>(0, all - left - right);
  } catch (const css::lang::DisposedException&) {
    throw;
  } catch (const uno::Exception&) {
    // A page style the document does not name: no width.
  }
  // A failed lookup is cached as 0 too, so the style is not asked for again.
  textWidths_.emplace(name, width);
  return width;
}

bool PageLayout::IsBody(const Reference<XText>& text) {
  // Compares the text references for identity with the body fetched at construction.
  return text.is() && text == body_;
}

}  // namespace fv::office
