/*
 * Shows an ownerless system message box and returns its answer, and sends failure texts to the
 * debugger output.
 */
#include "platform/win32/win32_api.h"

#include "platform/message_box.h"

namespace fv::platform {

int ShowMessageBox(const std::string& caption, const std::string& text, uint32_t flags) {
  return MessageBoxA(nullptr, text.c_str(), caption.c_str(), flags);
}

void ReportFailure(const std::string& text) {
  OutputDebugStringA((text + "\n").c_str());
}

}  // namespace fv::platform
