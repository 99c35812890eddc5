// The library's transfer slot (the clipboard of the POSIX windowing services, never the
// desktop's) as the office server uses it: a copy puts there which pages of which loaded
// document it took, held in this process, so that emptying the slot never needs the office,
// which may be gone by then.
#pragma once

#include <cstdint>

#include "automation/office/PageExport.h"

namespace fv::office {

// The slot's format name for what the office server copies.
inline constexpr const char* kTransferFormat = "Folivex.OfficePages";

// The pages between two boundaries of a loaded document, and what they hold.
struct CopiedSpan {
  int32_t document = 0;  // its number with the office's operations
  int32_t from = 0;
  int32_t to = 0;
  SpanContent content = SpanContent::Content;
};

// Takes what the slot holds away, so that a copy that fails leaves nothing to paste.
void EmptyTransferSlot();
// Replaces what the slot holds with a copy.
void PutIntoTransferSlot(const CopiedSpan& span);
// What the slot holds when it is the office server's, else null; the slot keeps it.
const CopiedSpan* TransferSlotContent();

}  // namespace fv::office
