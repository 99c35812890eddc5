// The frame table: the one-cell table that a page's content sits in, as wide as the page's
// text, aligned and bordered as the host asked for its page document.
#pragma once

#include <libxml/tree.h>

#include <cstdint>

namespace fv::office {

struct PageFrame {
  int32_t widthPixels = 0;  // 0: no width
  int32_t alignment = -1;   // 0 left, 1 centred, 2 right; -1: none given
  // Top, left, bottom, right: a line, or none.
  bool borders[4] = {true, true, true, true};
};

// Adds the frame table at the end of `body` (without padding or spacing, its width, its
// alignment, a 1px black line for each border asked for); returns its one cell.
xmlNode* AddFrameTable(xmlNode* body, const PageFrame& frame);

// A length in 1/100 mm in the pixels of a page file (96 to the inch), as the frame table's
// width gives it.
int32_t FramePixels(int32_t hundredthsOfMillimetre);

}  // namespace fv::office
