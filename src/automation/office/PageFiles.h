// The page files of one document, cut from its export (ExportedPages.h) and written into the
// host's folder: each with the pictures of its pages beside it, under names that begin with
// its own, and the links between the files settled as the pages they lead to are written.
// No office here: by then the export and its pictures are files in a folder.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "automation/office/ExportedPages.h"

namespace fv::office {

// One page file to write.
struct PageFile {
  int32_t first = 0;  // the export's pages it holds (none when first > last)
  int32_t last = 0;
  std::string path;  // absolute (PageFiles::AbsoluteFileName)
  std::string title;
  std::optional<PageFrame> frame;
};

class PageFiles {
 public:
  // `folder`: where the export lies with its pictures; `exportName`: the name the export gave
  // its file, with which the names of its pictures begin.
  PageFiles(std::string folder, std::string exportName);

  // Writes `file` cut from `pages`, with the pictures it shows copied beside it, and notes
  // that it holds the document's pages `heldFirst` to `heldLast` (none when first > last). A
  // link to a page that a file written earlier holds leads to that file (by its name when it
  // lies in the same folder, else by a relative path); a link to any other page keeps its
  // text only, until Settle gives it its file. Throws CallFailure when a file cannot be
  // written.
  void Write(const ExportedPages& pages, const PageFile& file, int32_t heldFirst, int32_t heldLast);

  // Writes again, cut from `pages`, the files whose links wait for pages written since: a link
  // to a page that no file holds keeps its text only, and no file waits any more. A file that
  // the host took away is not written again.
  void Settle(const ExportedPages& pages);

  // The files written, in order, with the document's pages each holds (none when first >
  // last).
  struct Held {
    std::string path;
    int32_t first = 0;
    int32_t last = 0;
  };
  std::vector<Held> FilesWritten() const;
  // The file that holds the document's page `page`; empty when none was written.
  std::string FileHolding(int32_t page) const;

  // `path` as an absolute file name; CallFailure (E_INVALIDARG) when it is none.
  static std::string AbsoluteFileName(const std::string& path);

 private:
  struct Written {
    PageFile file;
    bool waiting = false;  // holds links to pages not written yet
    int32_t heldFirst = 0;
    int32_t heldLast = 0;
  };
  void Render(const ExportedPages& pages, Written& written);

  std::string folder_;
  std::string exportName_;
  std::map<int32_t, std::string> held_;  // page -> the file that holds it
  std::vector<Written> files_;
};

}  // namespace fv::office
