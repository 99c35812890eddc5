// The Yes/No/Cancel question of a failed check.
#pragma once

#include <cstdint>
#include <string>

namespace fv::platform {

// The answer that also breaks into a debugger; Yes (6) and No (7) both end the failed step.
inline constexpr int kAnswerCancel = 2;

// Shows a message box with no owner and returns the button pressed (6, 7 or 2).
int ShowMessageBox(const std::string& caption, const std::string& text, uint32_t flags);

// Hands the text of a failure that shows no box to whoever wants it (on POSIX a host's hook
// of the windowing services; on Windows a debugger's output).
void ReportFailure(const std::string& text);

}  // namespace fv::platform
