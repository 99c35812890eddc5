// The pages of a loaded document as HTML files cut from one export of the whole document:
// marked (MarkPages.h) when the first page is asked for, exported once by the office's HTML
// filter into a temporary folder of its own, with the fix-ups the export needs, read once
// (ExportedPages.h), and cut into each page's file at its save (PageFiles.h). Talks to the
// office: callers run it inside OfficeSession::Call.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation/office/ExportedPages.h"
#include "automation/office/HeadingTokens.h"
#include "automation/office/PageDataFile.h"
#include "automation/office/PageFiles.h"
#include "automation/office/PageLayout.h"

namespace fv::office {

// What the pages between two boundaries hold, for the paste that takes them.
enum class SpanContent : int32_t {
  Content = 0,  // something to show
  Blank = 1,    // nothing, and the layout shows nothing there either
  Lost = 2,     // nothing, although the layout shows text there
};

class PageExport {
 public:
  // `source`: the document's file, whose name is the pages' title when it has none of its own.
  // `anchorHeadings`: each heading's element gets an anchor in the page files, and Data tells
  // where each heading is; else the page files are as the export makes them.
  PageExport(PageLayout& layout, std::string source, bool anchorHeadings = false);
  // Settles the links of the files written (see Write) and removes the temporary folder.
  ~PageExport();
  PageExport(const PageExport&) = delete;
  PageExport& operator=(const PageExport&) = delete;

  // Makes the export that boundaries `from` to `to` are cut from (the whole document needs no
  // marks) and tells what they hold.
  SpanContent Prepare(int32_t from, int32_t to);

  // Writes the HTML file of boundaries `from` to `to` at `path`, in the frame table when one
  // is given (its width is that of the page's text), with the pictures of those pages beside
  // it under names that begin with the file's own. A link to a page written earlier leads to
  // that page's file; one to a page not written yet gets its target when that page is
  // written, at the latest when the last page is or the document is closed (Settle), and
  // otherwise keeps its text without a target. Throws CallFailure when the file cannot be
  // written.
  void Write(int32_t from, int32_t to, const std::string& path,
             const std::optional<ExportedPages::Frame>& frame);

  // Gives the links that were waiting for their page the page's file, where it was written.
  void Settle();

  // What is known of the document and its page files so far (PageDataFile.h), the office's
  // name and version aside: its pages with their labels, its headings with their anchors
  // in the files written (found now when no export has been made), the files.
  PageData Data();

 private:
  // The pages of the export that boundaries `from` to `to` hold (none when first > last),
  // once there is an export that tells them.
  struct Span {
    int32_t first;
    int32_t last;
  };
  Span Ready(int32_t from, int32_t to);
  void Export(bool marked);
  std::string Title(int32_t first, int32_t last);
  const std::string& DocumentTitle();
  const std::vector<HeadingParagraph>& Headings();

  PageLayout& layout_;
  std::string source_;
  std::string folder_;  // the export and its pictures
  std::unique_ptr<ExportedPages> pages_;
  bool marked_ = false;
  bool leadingTableKept_ = false;
  char32_t markBase_ = 0;
  std::optional<PageFiles> files_;  // once there is a folder for the export
  std::optional<std::string> title_;
  bool anchorHeadings_ = false;
  std::optional<std::vector<HeadingParagraph>> headings_;  // once found
  bool headingsExported_ = false;                          // the export holds the headings' tokens
};

}  // namespace fv::office
