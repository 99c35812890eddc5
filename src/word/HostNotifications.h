// The codes sent to the host window with WM_CONVERT_NOTIFY and WM_CONVERT_ERROR, by the
// engine and by the controller above it, typed for C++; their values and meanings are the
// public header's.
#pragma once

#include <cstdint>

#include "folivex_codes.h"

namespace fv {

// wParam is a 32-bit value: -1 travels as 0xFFFFFFFF on every platform.
enum NotifyCode : uintptr_t {
  kNotifyFileWritten = FV_NOTIFY_FILE_WRITTEN,
  kNotifyFinished = FV_NOTIFY_FINISHED,
  kNotifyNothingConverted = FV_NOTIFY_NOTHING,
};

enum ErrorCode : uintptr_t {
  kErrorWholeDocument = FV_ERROR_WHOLE_DOCUMENT,
  kErrorNotInstalled = FV_ERROR_NOT_INSTALLED,
  kErrorStart = FV_ERROR_START,
  kErrorRelease = FV_ERROR_RELEASE,
  kErrorOpen = FV_ERROR_OPEN,
  kErrorRange = FV_ERROR_RANGE,
  kErrorSave = FV_ERROR_SAVE,
  kErrorPaste = FV_ERROR_PASTE,
  kErrorPageCount = FV_ERROR_PAGE_COUNT,
  kErrorClose = FV_ERROR_CLOSE,
  kErrorReleaseWord = FV_ERROR_RELEASE_WORD,
  kErrorVersion = FV_ERROR_VERSION,
};

}  // namespace fv
