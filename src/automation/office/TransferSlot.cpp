/*
 * Keeps one CopiedSpan in the library's clipboard under kTransferFormat, as a heap copy handed
 * over together with a deleter that frees it as a CopiedSpan.
 */
#include "automation/office/TransferSlot.h"

#include "folivex_window.h"

namespace fv::office {

void EmptyTransferSlot() {
  fvw_SetClipboardObject(kTransferFormat, nullptr, nullptr);
}

void PutIntoTransferSlot(const CopiedSpan& span) {
  // Each put hands over a new heap copy, so the caller's span may go out of scope at once.
  fvw_SetClipboardObject(kTransferFormat, new CopiedSpan(span),
                         [](void* object) { delete static_cast<CopiedSpan*>(object); });
}

const CopiedSpan* TransferSlotContent() {
  return static_cast<const CopiedSpan*>(fvw_GetClipboardObject(kTransferFormat));
}

}  // namespace fv::office
