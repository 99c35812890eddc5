// The page's text as a reader takes it: paragraphs apart by a blank line, a table's rows a line
// each with their cells apart by a tab, a picture's alt on a line of its own as "[alt]".
#pragma once

#include <string>
#include <vector>

#include "PageBlocks.h"

namespace fv::pagedata {

// Ends with one "\n" unless empty.
std::string PageText(const std::vector<Block>& blocks);

}  // namespace fv::pagedata
