// A page's body as blocks of the document: paragraphs (of runs of text, line breaks and
// pictures) and tables, in reading order, with what a reader does not see left out: hidden
// text, comments, tracked deletions, the frame table around the page.
#pragma once

#include <libxml/tree.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PageData.h"

namespace fv::pagedata {

// Emphasis bits of a run.
inline constexpr unsigned kItalic = 1;
inline constexpr unsigned kBold = 2;

struct Run {
  enum class Kind { kText, kBreak, kPicture };
  Kind kind = Kind::kText;
  std::string text;    // kText: its text, white space collapsed; kPicture: the alt
  std::string source;  // kPicture: the src
  std::string href;    // the link the run lies in; empty for none
  unsigned emphasis = 0;
};

struct Table;

struct Block {
  int headingLevel = 0;          // a paragraph that is a heading: its level (1..9)
  std::vector<Run> runs;         // a paragraph's runs; empty for a table
  std::unique_ptr<Table> table;  // set for a table
};

struct Cell {
  std::vector<Block> blocks;
  int rowSpan = 1, colSpan = 1;
  bool header = false;  // a <th>
};

struct Table {
  std::vector<std::vector<Cell>> rows;
  // What a grid of rows and cells cannot show: a merged cell, a table inside a cell, a heading.
  bool needsHtml = false;
};

struct PageBlocks {
  std::vector<Block> blocks;
  int64_t tables = 0, pictures = 0;
  std::vector<std::string> pictureFiles;
  std::vector<std::string> links;
};

PageBlocks ReadBlocks(const xmlNode* body, const std::vector<HeadingAnchor>& headings, bool framed);

}  // namespace fv::pagedata
