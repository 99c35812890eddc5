// Where the pages of a loaded document begin in Writer's own layout, as places in its text
// where a page mark can stand.
//
// A page may begin in the main text, inside a table (at a row, or inside a row that the
// layout split over two pages, where each cell has its own place of the cut), or in another
// text (a page of endnotes). Boundary 0 is the start of the text, boundary b
// (1 <= b < page count) the start of page b + 1, and boundary `page count` the end of the
// text. Everything here talks to the office: callers run it inside OfficeSession::Call.
#pragma once

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <rtl/ustring.hxx>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fv::office {

namespace uno = css::uno;

// The name of a table of the document. Names of tables and cells stay in the office's form:
// they go back to it as they came.
rtl::OUString TableName(const uno::Reference<css::text::XTextTable>& table);

// Whether an element of a text's enumeration is a table.
bool IsTable(const uno::Reference<uno::XInterface>& element);

// The table a text (the body, a cell) begins with, when no paragraph stands before it: its
// start is then inside that table, where no cursor of the text itself can be made.
uno::Reference<css::text::XTextTable> LeadingTable(const uno::Reference<css::text::XText>& text);

// Where a boundary cuts one cell of a row that continues on the next page.
struct CellSplit {
  enum class Where {
    Before,   // all of the cell lies before the boundary
    After,    // all of it lies after
    At,       // the boundary falls in paragraph `paragraph` of the cell, `offset` characters in
              // (-1: at the paragraph's end)
    InTable,  // the boundary falls in the cell's table number `table` (from 0), which has
              // `paragraph` paragraphs of the cell before it: before its row `row` (from 0),
              // or inside that row when `splitRow`, with the cuts of its cells in `cells`
  };
  rtl::OUString cell;  // its name in the source table
  Where where = Where::After;
  int32_t paragraph = 0;
  int32_t offset = 0;
  int32_t table = 0;
  int32_t row = 0;
  bool splitRow = false;
  std::vector<CellSplit> cells;
};

struct Boundary {
  enum class Kind { Body, Table, Elsewhere, End };
  Kind kind = Kind::End;
  // Body: the place in the main text; Elsewhere: the place in another text.
  uno::Reference<css::text::XTextRange> body;
  // Table: the outermost table of the main text that holds the boundary, and its row (from 0)
  // that the new page starts with, or that continues on it when `splitRow`.
  uno::Reference<css::text::XTextTable> table;
  rtl::OUString tableName;
  int32_t row = 0;
  bool splitRow = false;
  std::vector<CellSplit> cells;  // splitRow: each cell of the row and of the rows it spans
  // The page's first paragraph began on the page before: the boundary lies inside a
  // paragraph, or inside a row that the layout split.
  bool continues = false;
};

// What the layout says of a page's start.
struct PageStart {
  rtl::OUString style;  // its page style
  // The number the page gets where its first paragraph (or table) restarts the page count.
  std::optional<int32_t> numberOffset;
  bool continues = false;  // as Boundary::continues
};

// Where a footnote's text goes on to a page after its anchor's: paragraph `paragraph` of
// the note (from 0), `offset` characters in.
struct NoteCut {
  uno::Reference<css::text::XText> note;
  int32_t paragraph = 0;
  int32_t offset = 0;
  int32_t page = 0;
};

class PageLayout {
 public:
  PageLayout(uno::Reference<css::text::XTextDocument> document,
             uno::Reference<css::frame::XController> controller);

  // Writer's page count (asked once: it lays out the whole document).
  int32_t PageCount();
  // Boundary b, 0 <= b <= PageCount(); computed on first use and kept.
  const Boundary& At(int32_t b);

  // The names of a table's cells, row by row (rows from 0).
  const std::vector<std::vector<rtl::OUString>>& Rows(
      const uno::Reference<css::text::XTextTable>& table, const rtl::OUString& name);

  const uno::Reference<css::text::XTextDocument>& Document() const { return document_; }

  // The places where footnotes go on to a later page than their anchor's: a note that the
  // layout continues on the next page, or puts on a later page as a whole.
  std::vector<NoteCut> NoteCuts();

  // The width of the text area of page `page`'s page style, in 1/100 mm (0 when unknown).
  int32_t TextWidth(int32_t page);

  // What starts page `page` (from 1), found with its boundary (a page that the view cannot
  // reach, such as a blank page the layout puts in, has its style only).
  PageStart StartOf(int32_t page);

  // The page that a place is laid out on; 0 when the place is not laid out (hidden).
  int32_t PageOf(const uno::Reference<css::text::XTextRange>& place);

 private:
  Boundary Compute(int32_t b);
  Boundary StartOfText();
  std::optional<Boundary> InTable(const uno::Reference<css::text::XTextTable>& innermost,
                                  int32_t page);
  // The cut of each cell of a row that continues on `page`, and of the rows it is merged
  // down over.
  std::vector<CellSplit> SplitRow(const uno::Reference<css::text::XTextTable>& table,
                                  const rtl::OUString& name, int32_t row, int32_t page);
  CellSplit SplitCell(const uno::Reference<css::text::XText>& cell, const rtl::OUString& name,
                      int32_t page);
  int32_t OffsetOnPage(const uno::Reference<css::text::XText>& cell,
                       const uno::Reference<css::text::XTextRange>& paragraph, int32_t page);
  // The last page that a cell's text, or any cell of a table, reaches (0 when unknown). A
  // cell's end is not enough: the place after a table nested in a cell can be laid out
  // pages before the table's own end.
  int32_t LastPageOf(const uno::Reference<css::text::XText>& cell, int depth = 0);
  int32_t LastPageOf(const uno::Reference<css::text::XTextTable>& table, int depth = 0);
  // The table of the main text that holds `table` (itself when it is one); `cellInOutermost`
  // gets the cell of it that holds `table`, when it is another.
  uno::Reference<css::text::XTextTable> Outermost(
      const uno::Reference<css::text::XTextTable>& table, rtl::OUString* cellInOutermost);
  bool IsBody(const uno::Reference<css::text::XText>& text);
  rtl::OUString StyleUnderCursor();
  rtl::OUString PageStyle(int32_t page);
  // The page number offset that the view cursor's paragraph, or `table`, sets.
  std::optional<int32_t> NumberOffset(const uno::Reference<css::beans::XPropertySet>& at);

  uno::Reference<css::text::XTextDocument> document_;
  uno::Reference<css::frame::XController> controller_;
  uno::Reference<css::text::XText> body_;
  uno::Reference<css::text::XTextViewCursor> cursor_;
  int32_t pageCount_ = -1;
  std::map<int32_t, Boundary> boundaries_;
  std::map<rtl::OUString, std::vector<std::vector<rtl::OUString>>> rows_;
  std::map<rtl::OUString, int32_t> tableLastPages_;  // by table name
  std::map<int32_t, rtl::OUString> pageStyles_;      // page -> its page style, where known
  std::map<rtl::OUString, int32_t> textWidths_;      // by page style
  std::map<int32_t, PageStart> starts_;              // by page, where the view reached it
};

}  // namespace fv::office
