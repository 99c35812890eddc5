/*
 * Routes message boxes and failure reports to the window library's MessageBoxA and
 * fvw_ReportFailure.
 */
#include "platform/message_box.h"

#include "folivex_window.h"

namespace fv::platform {

int ShowMessageBox(const std::string& caption, const std::string& text, uint32_t flags) {
  return MessageBoxA(nullptr, text.c_str(), caption.c_str(), flags);
}

void ReportFailure(const std::string& text) {
  fvw_ReportFailure(text.c_str());
}

}  // namespace fv::platform
