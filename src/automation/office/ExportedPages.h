// The office's HTML export of a whole document, read with libxml2 and cut into pages at the
// page marks (PageMarks.h) that were put into the document before the export. Nothing here
// talks to the office: it works on the export's bytes, and so it runs wherever the export is
// (inside the office with the agent, else in the server).
//
// Which page a piece of the export belongs to:
// - In the flow of the body, a mark starts its page: what follows it belongs to that page
//   until the next mark. Text before the first mark belongs to page 1.
// - A table cell is a flow of its own that begins on the page its row begins on; marks inside
//   it move only that cell on. A row ends on the last page any of its cells reached. (The
//   marks of a page that begins at a row stand at the start of each of the row's cells; the
//   marks of a row that the page boundary splits stand in each cell at the cell's first
//   character on the new page.)
// - A footnote (`<div id="sdfootnoteN">`) begins on the page of its anchor in the text
//   (`<a class="sdfootnoteanc" name="sdfootnoteNanc">`); endnotes (`<div id="sdendnoteN">`)
//   go on from where the body's flow ends; marks in a note move it on like the body (a note
//   that the layout continues on the next page, or puts on a later page as a whole).
// - The header and footer that the export writes once (`<div title="header">`, `"footer"`)
//   belong to no page.
// - An element without text of its own (an empty paragraph, a bookmark's `<a name>`) belongs
//   to the page of the text that follows it in the same paragraph, else to the page where it
//   stands.
// The marks themselves never appear in a page; an element that held nothing but a mark goes
// with it. Characters of the mark alphabet that do not form a mark are kept as text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation/office/AddedTexts.h"
#include "automation/office/FrameTable.h"

namespace fv::office {

struct ExportTree;

class ExportedPages {
 public:
  // Reads the export (UTF-8 HTML). `markBase` names the marks' alphabet (PageMarks.h); 0 for
  // an export without marks, all of which is page 1. The tokens of `added` become what they
  // stand for (AddedTexts.h). Throws std::runtime_error when the bytes are not HTML that the
  // parser can read.
  ExportedPages(const std::string& html, char32_t markBase, const AddedTexts& added = {});
  ~ExportedPages();
  ExportedPages(const ExportedPages&) = delete;
  ExportedPages& operator=(const ExportedPages&) = delete;

  // The highest page number a mark names; 1 when there is none.
  int32_t LastMarkedPage() const;

  // Whether pages `first` to `last` hold anything to show: text that is not only white
  // space, a picture, an object or a form control.
  bool HasContent(int32_t first, int32_t last) const;

  // The page on which a link target (an `<a name>` or an element's `id`) stands; 0 when the
  // export has no such target.
  int32_t PageOfTarget(const std::string& target) const;

  // Where heading `heading` (from 1, AddedTexts::headings) stands: its anchor (HeadingAnchors.h)
  // and the page that holds it; none when the export does not hold its token.
  struct HeadingPlace {
    std::string id;
    int32_t page = 0;
  };
  std::optional<HeadingPlace> PlaceOfHeading(int32_t heading) const;

  // The one-cell table a page's content sits in.
  using Frame = PageFrame;

  struct Page {
    int32_t first = 1;
    int32_t last = 1;
    std::string title;           // the text of the file's <title>
    std::optional<Frame> frame;  // none: the content stands in the body itself
    // For a `src` or `background` attribute that names a file (a relative reference): its new
    // value, or the empty text to keep the value as it is. Not set: all are kept.
    std::function<std::string(const std::string& reference)> picture;
    // For a link to `target` that lies on `page`, outside first..last: the new `href`, or
    // nothing to drop the `href` (the link keeps its text). Not set: all are dropped.
    std::function<std::optional<std::string>(const std::string& target, int32_t page)> link;
  };
  // The HTML file of pages `first` to `last`: the export's head with the title, then a body
  // with the export's body attributes, holding the frame table (when asked for) with the
  // pages' part of the body: each node of those pages with its ancestors cloned (same
  // element, same attributes), so that a paragraph or table cut by a page boundary is a
  // paragraph or table on both pages; a table keeps its heading rows (`<thead>`) on every
  // page it reaches; a row on the pages keeps all its cells; a numbered list that goes on
  // from an earlier page goes on with its numbers (`start`). The footnotes of those pages
  // follow their text, then the endnotes laid out there. Links to targets on these pages
  // stay as they are (`#target`).
  std::string Render(const Page& page) const;

 private:
  std::unique_ptr<ExportTree> tree_;
  std::vector<std::string> headingAnchors_;
};

}  // namespace fv::office
