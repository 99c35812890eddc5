// A page file's content as a reader takes it: its text, its Markdown, what it counts, the
// pictures it shows and the files it links to. Read from the HTML alone (as the office server
// writes page files), without an office.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fv::pagedata {

// A heading's anchor in this file (from the sidecar): the id of the element it starts.
struct HeadingAnchor {
  std::string id;
  int level;
};

// A link to another file (a relative reference).
struct PageLink {
  std::string href;  // as the HTML has it
  std::string file;  // the file it names, its %XX escapes decoded, without the place in it
};

struct PageContent {
  std::string text;      // UTF-8; ends with one "\n" unless empty
  std::string markdown;  // CommonMark with GitHub's tables; ends like `text`
  int64_t characters = 0, words = 0, tables = 0, pictures = 0;
  // The file of each picture shown (its relative src, %XX escapes decoded), in order, once each.
  std::vector<std::string> pictureFiles;
  std::vector<PageLink> links;  // links that leave the file, in order, once each
};

// Throws std::runtime_error when the bytes are not HTML the parser can read. `framed`: the page
// sits in the frame table (the body's one-cell table that wraps the whole page), which is then
// no table of the document.
PageContent ReadPage(std::string_view html, const std::vector<HeadingAnchor>& headings,
                     bool framed);

}  // namespace fv::pagedata
