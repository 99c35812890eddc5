// The positions the office server hands the engine (Range.Start, Range.End, where GoTo leaves
// the selection). The engine only compares and passes them back, so they need not count
// characters: they count page boundaries, which makes a page's range exact and cheap.
//
// The rule: boundary b (0 for the start of page 1, the page count for the end of the text) is
// position 2b, and the odd position 2b - 1 stands for the last character before boundary b.
// A range from position s to position e runs from boundary BoundaryAt(s) to boundary
// BoundaryAt(e), so that the start of page i and the end found one character before page
// i + 1 delimit page i exactly, in constant time.
#pragma once

#include <cstdint>

namespace fv::office {

inline int32_t PositionOfBoundary(int32_t boundary) {
  return 2 * boundary;
}

inline int32_t BoundaryAt(int32_t position) {
  return position <= 0 ? 0 : (position + 1) / 2;
}

}  // namespace fv::office
