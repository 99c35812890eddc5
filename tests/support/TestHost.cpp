/*
 * Hosts the library for tests: the constructor makes a window whose procedure passes each message,
 * through the window's data pointer, to Record, and then loads the library and resolves its six
 * exports by name, throwing on the first failure. Recorded messages are kept in order and can be
 * compared with sequences built by Notify and Error and printed by Describe. On POSIX the file
 * also makes temporary folders with mkdtemp, lists exports with nm, and routes message boxes to a
 * MessageBoxAnswerer through the windowing hook.
 */
#include "TestHost.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#ifndef _WIN32
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace fv::testing {

Message Notify(uint32_t wParam, intptr_t lParam, std::string path) {
  return {WM_CONVERT_NOTIFY, wParam, lParam, std::move(path)};
}

Message Error(uint32_t code) {
  return {WM_CONVERT_ERROR, code, 0, ""};
}

std::string Describe(const std::vector<Message>& messages) {
  std::ostringstream out;
  for (const auto& m : messages) {
    // wParam is printed as a signed 32-bit value, so 0xFFFFFFFF shows as -1.
    out << (m.message == WM_CONVERT_NOTIFY  ? "NOTIFY "
            : m.message == WM_CONVERT_ERROR ? "ERROR "
                                            : "MSG ")
        << static_cast<int32_t>(m.wParam) << " " << m.lParam;
    if (!m.path.empty()) out << " " << m.path;
    out << "\n";
  }
  return out.str();
}

std::vector<Message> TestHost::Sequence() const {
  std::vector<Message> out = messages_;
  for (auto& m : out) {
    // The lParam of a notify with wParam 0 is a pointer whose value differs between runs; the text
    // behind it is already in path, so zeroing it leaves sequences comparable.
    if (m.message == WM_CONVERT_NOTIFY && m.wParam == 0) m.lParam = 0;
  }
  return out;
}

void TestHost::Record(UINT message, WPARAM wParam, LPARAM lParam) {
  Message m{message, static_cast<uint32_t>(wParam), static_cast<intptr_t>(lParam), ""};
  // The text is copied at once, so the record never depends on lParam's pointer later.
  if (message == WM_CONVERT_NOTIFY && wParam == 0 && lParam != 0) {
    m.path = reinterpret_cast<const char*>(lParam);
  }
  messages_.push_back(m);
  // The message is stored first, so a callback that reads Messages() already sees it.
  if (onMessage) onMessage(*this, m);
}

std::string JoinPath(const std::string& folder, const std::string& relative) {
  std::string path = folder;
  // An empty relative part returns the folder unchanged; otherwise ("/tmp/a", "x/y") gives
  // "/tmp/a/x/y".
  if (!relative.empty()) path += kSeparator;
  for (char c : relative) path += c == '/' ? kSeparator : c;
  return path;
}

int MessageBoxAnswerer::Answer(const char* caption, const char* text) {
  boxes_.push_back({caption ? caption : "", text ? text : ""});
  return answer_;
}

std::string TempFolder::Write(const std::string& name, const std::string& content) const {
  const std::string path = *this / name;
  // Missing parent folders are made first, so a name such as "sub/a.doc" can be written.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

std::vector<std::string> ListFiles(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // Because of the error_code overload, a folder that cannot be read gives an empty list instead
  // of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// The POSIX side; the Windows side is tests/windows/TestHostWindows.cpp.
#ifndef _WIN32

const char kSeparator = '/';

TestHost::TestHost(std::string libraryPath) : libraryPath_(std::move(libraryPath)) {
  // The window exists before Load, so exports that need it can be called right after construction.
  window_ = fvw_CreateWindow(&TestHost::Procedure, this);
  Load();
}

TestHost::~TestHost() {
  Unload();
  fvw_DestroyWindow(window_);
}

template <class F>
static void Resolve(void* handle, const char* name, F& fn) {
  // Each export is required: a missing one throws with its name.
  fn = reinterpret_cast<F>(dlsym(handle, name));
  if (!fn) throw std::runtime_error(std::string("missing export ") + name);
}

void TestHost::Load() {
  // Calling Load again while the library is loaded does nothing.
  if (handle_) return;
  // RTLD_NOW binds every symbol now, so unresolved ones fail here instead of at a later call.
  handle_ = dlopen(libraryPath_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw std::runtime_error(std::string("cannot load the library: ") + dlerror());
  Resolve(handle_, "FV_Initialization", Initialization);
  Resolve(handle_, "FV_Set_SavePath", SetSavePath);
  Resolve(handle_, "FV_Set_FirstChar", SetFirstChar);
  Resolve(handle_, "FV_Set_StartPageNumber", SetStartPageNumber);
  Resolve(handle_, "FV_Set_Progress_Style", SetProgressStyle);
  Resolve(handle_, "FV_LoadFile", LoadFile);
}

void TestHost::Unload() {
  if (!handle_) return;
  dlclose(handle_);
  handle_ = nullptr;
}

LRESULT TestHost::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static_cast<TestHost*>(fvw_GetWindowData(window))->Record(message, wParam, lParam);
  return 0;
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "folivex-test-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place, so the pattern becomes the folder's path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Owner permissions are added back first, so folders a test made unwritable can still be
  // removed; errors are ignored.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string UncreatableFolder() {
  return "/proc/folivex-cannot-exist/x";  // no one may make folders there
}

std::vector<std::string> ExportedNames(const std::string& libraryPath) {
  const std::string command = "nm -D --defined-only '" + libraryPath + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> nm(popen(command.c_str(), "r"), pclose);
  if (!nm) throw std::runtime_error("cannot run nm");
  std::vector<std::string> names;
  char line[512];
  while (fgets(line, sizeof line, nm.get())) {
    std::string s(line);
    // When a line has no space, npos + 1 wraps to 0 and the whole line is kept.
    s = s.substr(s.find_last_of(' ') + 1);
    s.erase(s.find_last_not_of("\n") + 1);
    names.push_back(s);
  }
  std::sort(names.begin(), names.end());
  return names;
}

namespace {
// The hook passes the text before the caption; Answer takes the caption first.
int AnswerBox(const char* text, const char* caption, UINT, void* answerer) {
  return static_cast<MessageBoxAnswerer*>(answerer)->Answer(caption, text);
}
}  // namespace

MessageBoxAnswerer::MessageBoxAnswerer(int answer) : answer_(answer) {
  fvw_SetMessageBoxHook(&AnswerBox, this);
}

MessageBoxAnswerer::~MessageBoxAnswerer() {
  // The hook is cleared, so boxes shown after the answerer ends no longer reach it.
  fvw_SetMessageBoxHook(nullptr, nullptr);
}

#endif

bool TestHost::HoldClipboard() {
  return OpenClipboard(window_) != 0;
}

void TestHost::ReleaseClipboard() {
  CloseClipboard();
}

}  // namespace fv::testing
