/*
 * Runs the library inside this process one input at a time. LocateLibrary finds the shared object,
 * Library binds its six exports with dlsym, and Converter owns the host window whose procedure
 * feeds the library's notify and error messages into the current input's result. Convert checks
 * the input, locks its output folder, prepares the loaded library and calls LoadFile. While that
 * call runs, plan_ and result_ point at locals of Convert so the window and hook callbacks can
 * record into them; both are cleared before Convert returns. The outcome is then judged from the
 * finished, messaged and failed-call state those callbacks left behind.
 */
#include "host.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "explain.h"
#include "folivex_codes.h"
#include "input_kind.h"
#include "browse_files.h"
#include "page_data.h"
#include "run_record.h"

// Where the library lies relative to the program: in the build tree and once installed.
#ifndef FOLIVEX_BUILD_LIBRARY_DIR
#define FOLIVEX_BUILD_LIBRARY_DIR "."
#endif
#ifndef FOLIVEX_INSTALL_LIBRARY_DIR
#define FOLIVEX_INSTALL_LIBRARY_DIR "../lib"
#endif

namespace fvc {
namespace {

namespace fs = std::filesystem;

// Casts the looked-up symbol to the function-pointer type F. A missing symbol leaves F null and
// names the export in error, so a chain of these joined with && stops at the first missing export
// and keeps its message.
template <class F>
bool Resolve(void* handle, const char* name, F& function, std::string& error) {
  function = reinterpret_cast<F>(dlsym(handle, name));
  if (!function) error = std::string("the library has no ") + name;
  return function != nullptr;
}

}  // namespace

std::string LocateLibrary(std::string& error) {
  // An empty FOLIVEX_LIBRARY counts as unset. One that is set but unreadable is an error instead
  // of a fallback, so a named library is not replaced by another one found elsewhere.
  if (const char* named = std::getenv("FOLIVEX_LIBRARY"); named && *named) {
    if (access(named, R_OK) == 0) return named;
    error = std::string("FOLIVEX_LIBRARY names ") + named + ", which cannot be read";
    return "";
  }
  std::error_code failed;
  // /proc/self/exe leads to the running program; when it cannot be read, the search goes straight
  // to the system path.
  const fs::path program = fs::read_symlink("/proc/self/exe", failed);
  if (!failed) {
    const fs::path folder = program.parent_path();
    // The installed layout is tried before the build tree's. The installed file carries the .so.0
    // suffix and the build file does not.
    for (const fs::path& candidate : {folder / FOLIVEX_INSTALL_LIBRARY_DIR / "libfolivex.so.0",
                                      folder / FOLIVEX_BUILD_LIBRARY_DIR / "libfolivex.so"}) {
      if (access(candidate.c_str(), R_OK) == 0) return candidate.lexically_normal().string();
    }
  }
  return "libfolivex.so.0";  // the system's search path
}

InputPlan PlanInput(const Options& options, std::size_t index) {
  InputPlan plan;
  plan.index = index;
  // at() throws std::out_of_range for an index past the inputs.
  plan.input = options.inputs.at(index);
  std::string folder;
  ExpandPattern(options.outputFolder, plan.input, folder);  // checked with the options
  ExpandPattern(options.prefix, plan.input, plan.prefix);
  plan.folder = fs::absolute(folder).lexically_normal().string();
  // lexically_normal keeps a trailing slash, so "out/" becomes "/work/out/". The slash is dropped
  // so that joined paths get no "//"; the size check keeps the root "/" as it is.
  if (plan.folder.size() > 1 && plan.folder.back() == '/') plan.folder.pop_back();
  return plan;
}

bool Library::Load(const std::string& path, std::string& error) {
  // Unloading first makes a second Load give a fresh copy. RTLD_NOW resolves every symbol at load
  // time, so a missing dependency fails here instead of at the first call.
  Unload();
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    error = std::string("cannot load the library: ") + dlerror();
    return false;
  }
  if (Resolve(handle_, "FV_Initialization", Initialization, error) &&
      Resolve(handle_, "FV_Set_SavePath", SetSavePath, error) &&
      Resolve(handle_, "FV_Set_FirstChar", SetFirstChar, error) &&
      Resolve(handle_, "FV_Set_StartPageNumber", SetStartPageNumber, error) &&
      Resolve(handle_, "FV_Set_Progress_Style", SetProgressStyle, error) &&
      Resolve(handle_, "FV_LoadFile", LoadFile, error)) {
    return true;
  }
  // A partly resolved library is closed and every pointer is nulled. A null LoadFile therefore
  // means nothing is loaded, which PrepareLibrary checks.
  Unload();
  return false;
}

void Library::Unload() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
  Initialization = nullptr;
  SetSavePath = nullptr;
  SetFirstChar = nullptr;
  SetStartPageNumber = nullptr;
  SetProgressStyle = nullptr;
  LoadFile = nullptr;
}

// Unloads the library first, then clears both hooks and destroys the window when Start made one.
Converter::~Converter() {
  library_.Unload();
  fvw_SetMessageBoxHook(nullptr, nullptr);
  fvw_SetFailureHook(nullptr, nullptr);
  if (window_) fvw_DestroyWindow(window_);
}

bool Converter::Start(const std::string& libraryPath, std::string& error) {
  libraryPath_ = libraryPath;
  // this is stored as the window's data, and Procedure reads it back through fvw_GetWindowData.
  window_ = fvw_CreateWindow(&Converter::Procedure, this);
  if (!window_) {
    error = "cannot create the host window";
    return false;
  }
  // A failed call of the word processor asks Yes/No/Cancel; every answer ends the failed
  // step, so the command answers itself rather than wait for a person who may not be there.
  fvw_SetMessageBoxHook(&Converter::AnswerCheck, this);
  // A refused paste, save or close shows no box; its text tells why all the same.
  fvw_SetFailureHook(&Converter::TellFailure, this);
  // The window and hooks are set up before the library loads; when the load fails they stay in
  // place until the destructor removes them.
  return library_.Load(libraryPath_, error);
}

LRESULT Converter::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A message that comes before the window data is set finds no Converter and is dropped; every
  // message returns 0.
  if (auto* self = static_cast<Converter*>(fvw_GetWindowData(window))) {
    self->OnMessage(message, wParam, lParam);
  }
  return 0;
}

namespace {

// The system's text of a failed call's failure: its first line, after "'call': ".
std::string ReasonOfFailedCall(const std::string& text) {
  // For example, "'Save': access denied" followed by further lines keeps only the first line and
  // gives "access denied". rfind takes the last "': " on that line, and a line without one gives
  // an empty string.
  const std::string first = text.substr(0, text.find_first_of("\r\n"));
  const auto reason = first.rfind("': ");
  return reason == std::string::npos ? std::string() : first.substr(reason + 3);
}

}  // namespace

int Converter::AnswerCheck(const char* text, const char* caption, UINT, void* context) {
  auto* self = static_cast<Converter*>(context);
  const std::string box = text ? text : "";
  // The box goes into the report only while an input is being converted; the answer is Yes in
  // every case and the flags are ignored.
  if (self->plan_) self->report_.Check(*self->plan_, caption ? caption : "", box);
  self->NoteFailedCall(box);
  return IDYES;
}

void Converter::TellFailure(const char* text, void* context) {
  auto* self = static_cast<Converter*>(context);
  const std::string failure = text ? text : "";
  if (self->plan_) self->report_.Failure(*self->plan_, failure);
  self->NoteFailedCall(failure);
}

void Converter::NoteFailedCall(const std::string& text) {
  // failedCall_ keeps only the latest reason for the input, while result.calls collects each one.
  // When no reason can be parsed, the text's first line is kept instead. Outside a conversion
  // result_ is null, so nothing is appended.
  failedCall_ = ReasonOfFailedCall(text);
  if (result_) {
    result_->calls.push_back(failedCall_.empty() ? text.substr(0, text.find_first_of("\r\n"))
                                                 : failedCall_);
  }
}

std::optional<int32_t> Converter::PageOfFile(const std::string& path) const {
  if (!options_.perPage || !plan_) return std::nullopt;
  const std::string name = fs::path(path).filename().string();
  const std::string& prefix = plan_->prefix;
  // A page file is named prefix, digits, ".htm"; the +5 requires at least one character between
  // the prefix and ".htm".
  if (name.size() < prefix.size() + 5 || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - 4, 4, ".htm") != 0) {
    return std::nullopt;
  }
  const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
  char* end = nullptr;
  errno = 0;
  // errno catches an overflow of long long, and *end catches any characters after the number.
  const long long number = std::strtoll(digits.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || digits.empty()) return std::nullopt;
  // With prefix "p" and startNumber 0, "p7.htm" is page 7-0+1 = 8. With startNumber 5, "p4.htm"
  // gives 0 and is rejected below.
  const long long page = number - options_.startNumber + 1;
  if (page < 1 || page > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(page);
}

void Converter::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the two conversion messages count, and only while an input is being converted.
  if (!plan_ || (message != WM_CONVERT_NOTIFY && message != WM_CONVERT_ERROR)) return;
  messaged_ = true;
  MessageRecord record;
  record.message = message;
  record.code = static_cast<uint32_t>(wParam);
  if (message == WM_CONVERT_ERROR) {
    // An error that arrives after the finish message (code 1) leaves the flag as it was, so a late
    // error alone does not stop Convert from calling the input converted.
    failedBeforeFinish_ = failedBeforeFinish_ || !finished_;
  } else if (record.code == 0 && lParam) {
    // The text is the library's only while this message is handled: copy it now.
    record.path = reinterpret_cast<const char*>(lParam);
    struct stat info;
    // stat follows links. A missing path, or one that is not a regular file, counts as not
    // written.
    record.written = stat(record.path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    record.page = PageOfFile(record.path);
  } else if (record.code == 1) {
    finished_ = true;
  }
  // Each kept message goes to the result, then the listener, then the report.
  AddRecord(*result_, record);
  listener_.Recorded(record);
  report_.Message(*plan_, record);
}

bool Converter::PrepareLibrary(InputKind kind, std::string& error) {
  // Once a Word document went through it, a loaded library takes every later file for one,
  // a PDF too: a fresh copy passes a PDF over, whatever came before and whichever job it
  // lands on. Every other input is handed over with ".doc" in its path, which goes the Word
  // way whatever came before.
  if (tookWord_ && kind == InputKind::Pdf) {
    library_.Unload();
    tookWord_ = false;
  }
  // The library is reloaded only when nothing is loaded: after the PDF unload above or after an
  // earlier failed load. The settings below are applied on every input, because the prefix and
  // folder differ from one input to the next.
  if (!library_.LoadFile && !library_.Load(libraryPath_, error)) return false;
  library_.Initialization(window_);
  library_.SetFirstChar(plan_->prefix.c_str());
  library_.SetStartPageNumber(options_.startNumber);
  if (options_.colors) {
    const auto& c = *options_.colors;
    library_.SetProgressStyle(c[0], c[1], c[2], c[3]);
  }
  // Only a return of 1 is taken as the folder being ready.
  if (library_.SetSavePath(plan_->folder.c_str()) == 1) return true;
  error = "cannot make the output folder " + plan_->folder;
  return false;
}

bool Converter::LockOutput(const InputPlan& plan, OutputLock& lock, std::string& error) {
  std::error_code failed;
  // create_directories does not fail on a folder that already exists.
  fs::create_directories(plan.folder, failed);
  if (failed) {
    error = "cannot make the output folder " + plan.folder + ": " + failed.message();
    return false;
  }
  std::string holder;
  // The first Take does not wait. When it finds the folder busy and waiting is allowed, the report
  // hears about it before a second Take that waits. Any status other than Taken fails, with the
  // holder text as the error.
  OutputLock::Status status = lock.Take(plan.folder, plan.prefix, owner_, false, holder);
  if (status == OutputLock::Status::Busy) {
    if (holder.empty()) holder = "another run";  // it has locked and not yet said who it is
    if (!options_.waitForOthers) {
      error = holder + " is writing the same files into " + plan.folder + " (--no-wait)";
      return false;
    }
    report_.Waiting(plan, holder);
    status = lock.Take(plan.folder, plan.prefix, owner_, true, holder);
  }
  if (status == OutputLock::Status::Taken) return true;
  error = holder;
  return false;
}

std::string Converter::WhyNotConverted(const InputResult& result) const {
  // Reasons are tried from the most specific down: announced files missing after a clean finish,
  // an open failure, the first error code, a failed call alone, and finally no message at all.
  // result.result must already hold LoadFile's return.
  const int returned = *result.result;
  if (finished_ && returned == 1 && !result.missingFiles.empty()) {
    return std::to_string(result.missingFiles.size()) + " announced file" +
           (result.missingFiles.size() == 1 ? " was" : "s were") + " not written";
  }
  if (std::find(result.errors.begin(), result.errors.end(), uint32_t{FV_ERROR_OPEN}) !=
      result.errors.end()) {
    return "the document could not be opened in the word processor";
  }
  if (!result.errors.empty()) {
    const uint32_t first = result.errors.front();
    return "error " + CodeText(first) + ": " + ExplainError(first).meaning +
           (failedCall_.empty() ? "" : " (" + failedCall_ + ")");
  }
  // A failed call gave the file up; the word processor's own reason says why.
  if (!failedCall_.empty()) return "the library gave up after a failed call: " + failedCall_;
  if (!messaged_ && returned == 1) {
    return "the library returned without converting the document or saying why";
  }
  if (!messaged_) {
    return "the library gave up without a message: the word processor may have refused to "
           "open the file";
  }
  if (!result.files.empty() || finished_) {
    return "the conversion stopped before its end (FV_LoadFile returned " +
           std::to_string(returned) + ")";
  }
  return "the conversion produced nothing";
}

InputResult Converter::Convert(std::size_t index) {
  const InputPlan plan = PlanInput(options_, index);
  InputResult result;
  report_.Started(plan);
  const std::string absoluteInput = AbsoluteInput(plan.input);
  const InputKind kind = KindOfInput(plan.input);
  struct stat info;
  // A missing path or a folder is Missing and an unreadable file is Failed. These return before
  // any lock is taken, so no record is written for them.
  if (stat(absoluteInput.c_str(), &info) != 0) {
    result.outcome = Outcome::Missing;
    result.why = errno == ENOENT ? "no such file" : std::strerror(errno);
  } else if (S_ISDIR(info.st_mode)) {
    result.outcome = Outcome::Missing;
    result.why = "a folder, not a file";
  } else if (access(absoluteInput.c_str(), R_OK) != 0) {
    result.outcome = Outcome::Failed;
    result.why = std::string("cannot be read: ") + std::strerror(errno);
  }
  if (!result.why.empty()) {
    report_.Finished(plan, result);
    return result;
  }

  std::string error;
  OutputLock lock;  // held until the input is done
  // A lock failure also returns without a record, because the folder does not belong to this run.
  if (!LockOutput(plan, lock, error)) {
    result.why = error;
    report_.Finished(plan, result);
    return result;
  }
  listener_.Started();
  // From here on the folder is this run's: whatever happens, its record goes in last.
  PageData pageData;
  // Each return after the lock goes through this lambda, so the record is written with the final
  // outcome.
  const auto finish = [&] {
    RecordInput(options_, plan, absoluteInput, result, report_, &pageData);
    report_.Finished(plan, result);
    return result;
  };

  // Any input but a Word document or a PDF reaches the library through a link (input_kind.h).
  const std::string handed =
      kind == InputKind::Linked ? links_.Make(absoluteInput, error) : absoluteInput;
  if (handed.empty()) {
    result.why = "cannot hand it to the library: " + error;
    return finish();
  }
  // These point at locals of this frame, and each path below clears them before returning.
  plan_ = &plan;
  result_ = &result;
  finished_ = messaged_ = failedBeforeFinish_ = false;
  failedCall_.clear();
  // PrepareLibrary reads plan_, so it has to come after plan_ is assigned.
  if (!PrepareLibrary(kind, error)) {
    if (kind == InputKind::Linked) links_.Remove(handed);
    plan_ = nullptr;
    result_ = nullptr;
    result.why = error;
    return finish();
  }

  // The first field is 1 for output page by page and 0 otherwise.
  result.range = {options_.perPage ? 1 : 0, options_.fromPage, options_.toPage};
  const auto started = std::chrono::steady_clock::now();
  // Set before the call, so even a Word-way input that fails makes the next PDF reload the
  // library.
  if (kind != InputKind::Pdf) tookWord_ = true;
  const bool pagesAsData = WantsPageData(options_) && kind != InputKind::Pdf;
  const std::string sidecar = SidecarPath(plan);
  if (pagesAsData) AskForSidecar(sidecar);
  // Callbacks during this call record into result; any that arrive after it are dropped, because
  // plan_ is cleared below.
  result.result = library_.LoadFile(handed.c_str(), &result.range);
  if (pagesAsData) UnaskSidecar();
  result.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (kind == InputKind::Linked) links_.Remove(handed);
  plan_ = nullptr;
  result_ = nullptr;

  // All four conditions are needed. A finish message followed by an error still converts; an error
  // followed by a finish message does not.
  if (finished_ && *result.result == 1 && !failedBeforeFinish_ && result.missingFiles.empty()) {
    result.outcome = Outcome::Converted;
  } else if (*result.result == 1 && !messaged_ && kind == InputKind::Pdf) {
    result.outcome = Outcome::Skipped;
    result.why = "a PDF file, which the library accepts and does not convert";
  } else {
    result.why = WhyNotConverted(result);
  }
  // Page data is made only when the options ask for it and the input is not a PDF, and browse
  // files are written only from that page data.
  if (pagesAsData) pageData = MakePageData(options_, plan, sidecar, result, report_);
  if (options_.browse && pagesAsData) WriteBrowseFiles(plan, pageData, result, report_);
  return finish();
}

}  // namespace fvc
