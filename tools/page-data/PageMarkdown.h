// The page as CommonMark with GitHub's tables: headings, emphasis, links, pictures; a table
// that a grid of pipes cannot show (merged cells, tables in cells) as HTML. Every character of
// the text that Markdown would read as syntax is escaped, so that the rendering gives back the
// text.
#pragma once

#include <string>
#include <vector>

#include "PageBlocks.h"

namespace fv::pagedata {

// Ends with one "\n" unless empty.
std::string PageMarkdown(const std::vector<Block>& blocks);

}  // namespace fv::pagedata
