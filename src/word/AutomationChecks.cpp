/*
 * Formats and reports failed automation calls and failed conditions. CheckResult and
 * ReportFailedAssertion show a Yes/No/Cancel box through PromptCheckFailure and then always throw
 * EOleException through RaiseAutomationFailure. StepResult shows no box: it writes the text to the
 * debug output and throws Exception. Every text is built by a snprintf wrapper that measures
 * before it writes, and null C strings become empty.
 */
#include "word/AutomationChecks.h"

#include <cstdio>
#include <string>

#include "platform/debugger.h"
#include "platform/message_box.h"
#include "platform/system_messages.h"

namespace fv::word {
namespace {

// printf-style formatting into a text that grows as needed: never cut, never overflowed.
template <class... Args>
std::string Format(const char* format, Args... args) {
  // A null buffer makes snprintf return the needed length, e.g. "%s/%d" with "a.cpp" and 12 gives
  // 8; a negative result gives an empty text.
  const int size = std::snprintf(nullptr, 0, format, args...);
  std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  // The size of 9 covers snprintf's terminator, which lands in the string's own trailing null
  // slot.
  std::snprintf(text.data(), text.size() + 1, format, args...);
  return text;
}

const char* OrEmpty(const char* text) {
  return text ? text : "";
}

// "'call': the system's text @ file/line", or the code where the system has no text.
std::string FailedCallText(HRESULT hr, const char* callText, const std::string& file, int line) {
  // The numeric form is used when the system has no text for the code.
  if (auto system = platform::SystemMessageText(hr)) {
    return Format("'%s': %s @ %s/%d", OrEmpty(callText), system->c_str(), file.c_str(), line);
  }
  // The code is shown both as unsigned hex and as signed decimal, e.g. -1 prints as FFFFFFFF (-1).
  return Format("(%s) Error: %lX (%ld) @ %s/%d", OrEmpty(callText),
                static_cast<unsigned long>(static_cast<uint32_t>(hr)), static_cast<long>(hr),
                file.c_str(), line);
}

}  // namespace

HRESULT CheckResult(HRESULT hr, const char* callText, const char* sourceFile, int line) {
  // Any non-negative code, not only zero, counts as success and is returned unchanged.
  if (hr >= 0) return hr;
  const std::string file = Format("%s", OrEmpty(sourceFile));
  const std::string text = FailedCallText(hr, callText, file, line);
  const int answer = PromptCheckFailure("HRCHECK: ", text.c_str());
  // Only Cancel breaks into the debugger; Yes and No reach the same throw, so no answer lets the
  // caller go on.
  if (answer == platform::kAnswerCancel) platform::BreakIntoDebugger();
  RaiseAutomationFailure(text, hr, file);
}

HRESULT StepResult(HRESULT hr, const char* callText, const char* sourceFile, int line) {
  if (hr >= 0) return hr;
  std::string text = FailedCallText(hr, callText, Format("%s", OrEmpty(sourceFile)), line);
  // The system's texts end with a line break.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // The trimmed text goes to the debug output, and the throw leaves the choice of error code to
  // the caller's catch.
  platform::ReportFailure(text);
  throw automation::Exception(text);
}

void ReportFailedAssertion(const char* condition, const char* sourceFile, int line) {
  const std::string text = Format("%s @ %s/%d", OrEmpty(condition), OrEmpty(sourceFile), line);
  PromptCheckFailure("_ASSERTE: ", text.c_str());
  // The exception's message is worded differently from the box: "condition failed - file/line".
  RaiseAutomationFailure(Format("%s failed - %s/%d", OrEmpty(condition), OrEmpty(sourceFile), line),
                         automation::E_FAIL, Format("%s", OrEmpty(sourceFile)));
}

int PromptCheckFailure(const char* caption, const char* text) {
  const std::string box =
      Format("%s\nPress [Y]es to terminate, [N]o to continue and [C]ancel to Debug", OrEmpty(text));
  return platform::ShowMessageBox(OrEmpty(caption), box, kCheckBoxFlags);
}

void RaiseAutomationFailure(const std::string& message, HRESULT hr, const std::string& source) {
  // The last two arguments are left empty and zero.
  throw automation::EOleException(message, hr, source, "", 0);
}

}  // namespace fv::word
