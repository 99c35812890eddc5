/*
 * Supplies what the office tests share: one temporary folder per test process, made on first use
 * and removed at exit, which UseOfficeTestEnvironment points TMPDIR at so that the offices the
 * server starts keep their profile copies under OfficePrivateFolder, where StartedOffices and
 * LeftProfileCopies find them through /proc and the folder listing. The test documents are made
 * once by make_fixtures.py and made again only when the script's contents hash differently. The
 * page checks run external scripts through RunCommand and read their text or JSON output with
 * regular expressions. SharedOffice forks a listening office in a session of its own on a private
 * profile copy, and ScopedEnv sets one environment variable and restores it.
 */
#include "OfficeTesting.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <thread>

#include <libxml/HTMLparser.h>
#include <libxml/xmlerror.h>

#include "Command.h"
#include "automation/office/OfficeProcess.h"
#include "automation/office/OfficeSettings.h"
#include "automation/office/ProfileTemplate.h"
#include "automation/office/process/OfficeCommand.h"

namespace fv::testing {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string: the stream fails and the iterator range is
// empty.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The command line of a process, its arguments joined by spaces.
std::string CommandLine(const std::string& pid) {
  // /proc/<pid>/cmdline ends each argument with a NUL byte, so after the loop the line ends in a
  // space, and a process that is already gone reads as "".
  std::string line = ReadAll("/proc/" + pid + "/cmdline");
  for (char& c : line) {
    if (c == '\0') c = ' ';
  }
  return line;
}

}  // namespace

// mkdtemp replaces the trailing XXXXXX in place, so the string must be writable; if it fails no
// test can run, hence the abort. The string is allocated and never freed, so it is still valid
// when the exit handler calls back into this function.
const std::string& OfficeTempFolder() {
  // Kept until the very end of the process, when it is removed with what is in it.
  static const std::string* folder = [] {
    auto* path =
        new std::string((fs::temp_directory_path() / "folivex-office-tests-XXXXXX").string());
    if (!mkdtemp(path->data())) std::abort();
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(OfficeTempFolder(), ec);
    });
    return path;
  }();
  return *folder;
}

// For uid 1000 this is "<temp folder>/folivex-1000".
std::string OfficePrivateFolder() {
  return OfficeTempFolder() + "/folivex-" + std::to_string(getuid());
}

void UseOfficeTestEnvironment() {
  // Each variable is overwritten (the last argument 1) or removed, so values of the shell that
  // started the tests never reach the server.
  setenv("TMPDIR", OfficeTempFolder().c_str(), 1);
  unsetenv("XDG_RUNTIME_DIR");  // the private folder is then folivex-<uid> in TMPDIR
  setenv("FOLIVEX_OFFICE_PROFILE", FOLIVEX_OFFICE_TEST_PROFILE, 1);
  setenv("FOLIVEX_CHECK_ANSWER", "yes", 1);
  unsetenv("FOLIVEX_OFFICE_PIPE");
}

const std::string& OfficeFixtures() {
  static const std::string folder = [] {
    const std::string path = FOLIVEX_OFFICE_TEST_FIXTURES;
    const std::string script = FOLIVEX_OFFICE_TEST_SOURCE "/make_fixtures.py";
    // The mark names the script that made the documents: a changed script makes them again.
    auto contents = [](const std::string& file) {
      std::ifstream in(file, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The mark is the hash of the script's bytes plus a newline; a missing mark file reads as "",
    // which never equals it, so the first run always makes the documents.
    const std::string made = std::to_string(std::hash<std::string>{}(contents(script))) + "\n";
    if (contents(path + "/complete") != made) {
      CommandOptions options;
      options.env["FOLIVEX_OFFICE_PROFILE"] = FOLIVEX_OFFICE_TEST_PROFILE;
      options.timeoutSeconds = 300;
      // The mark is written only after a clean exit, so a failed or timed-out run is tried again
      // by the next test process; the folder is returned either way.
      if (RunCommand({script, path}, options).exitStatus == 0) {
        std::ofstream(path + "/complete") << made;
      }
    }
    return path;
  }();
  return folder;
}

std::vector<pid_t> StartedOffices() {
  std::vector<pid_t> found;
  const std::string mark = "file://" + OfficePrivateFolder() + "/folivex-office-";
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    // Only the all-digit entries of /proc are processes; names such as "self" are skipped.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // An office counts as started by the server when its command line holds the location of a
    // profile copy in the private folder.
    if (CommandLine(name).find(mark) != std::string::npos) found.push_back(std::stoi(name));
  }
  return found;
}

void WaitUntilEnded(pid_t process) {
  const std::string folder = "/proc/" + std::to_string(process);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream stat(folder + "/stat");
    std::string pid, command, state;
    // The command is in parentheses and holds no space for the office's processes.
    if (!(stat >> pid >> command >> state)) return;
    // The leader is a zombie while its other threads are still ending; its parent can see it
    // ended once they all have.
    std::error_code ec;
    // With the error code a missing task folder counts as zero entries instead of throwing.
    const auto tasks = std::distance(fs::directory_iterator(folder + "/task", ec), {});
    if (state == "Z" && tasks <= 1) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return;
    }
    // Polls every 5 ms; after the 10 s deadline it returns without a sign that the process is
    // still alive.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::vector<std::string> LeftProfileCopies() {
  std::vector<std::string> left;
  std::error_code ec;
  // A private folder that does not exist yet gives an empty list; rfind with position 0 is a
  // prefix test.
  for (const auto& entry : fs::directory_iterator(OfficePrivateFolder(), ec)) {
    const std::string name = entry.path().filename();
    if (name.rfind("folivex-office-", 0) == 0) left.push_back(name);
  }
  return left;
}

std::vector<std::string> PageFilesIn(const std::string& folder) {
  std::vector<std::string> pages;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename();
    // Ten characters with ".htm" from index 6 match names with a six-character stem such as
    // 000001.htm; sorting then puts zero-padded page numbers in page order.
    if (name.size() == 10 && name.substr(6) == ".htm") pages.push_back(name);
  }
  std::sort(pages.begin(), pages.end());
  return pages;
}

bool PageCheckerAvailable() {
  return fs::exists(FOLIVEX_PAGECHECK) && fs::exists("/usr/bin/pdftotext") &&
         fs::exists("/usr/lib/python3/dist-packages/uno.py");
}

PageCheck CheckPages(const std::string& source, const std::string& folder) {
  PageCheck check;
  // The report lands beside the folder, not in it: "/tmp/out" gives "/tmp/out.pagecheck.json", so
  // PageFilesIn never sees it.
  const std::string report = folder + ".pagecheck.json";
  CommandOptions options;
  options.timeoutSeconds = 300;
  const auto result = RunCommand(
      {FOLIVEX_PAGECHECK, source, folder, "--cache", FOLIVEX_OFFICE_TEST_CACHE, "--json", report},
      options);
  check.output = result.out + result.err;
  std::smatch match;
  // `ran` is set only when the summary line is found, whatever the exit status; without it matched
  // and pages stay 0.
  if (std::regex_search(check.output, match, std::regex("pages: (\\d+) of (\\d+) match"))) {
    check.ran = true;
    check.matched = std::stoi(match[1]);
    check.pages = std::stoi(match[2]);
  }
  // Each page's entry of the report: {... "v": "exact", ... "page": 3 ...}, in any order.
  const std::string json = ReadAll(report);
  // Matches only brace pairs with no braces inside, so each page's object is searched on its own
  // and its keys may come in any order; an object lacking either key is skipped, and a later
  // object for the same page overwrites an earlier one.
  const std::regex entry("\\{[^{}]*\\}");
  const std::regex page("\"page\": (\\d+)");
  const std::regex verdict("\"v\": \"(\\w+)\"");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), entry);
       it != std::sregex_iterator(); ++it) {
    const std::string text = it->str();
    std::smatch p, v;
    if (std::regex_search(text, p, page) && std::regex_search(text, v, verdict)) {
      check.verdicts[std::stoi(p[1])] = v[1];
    }
  }
  return check;
}

std::optional<std::vector<std::string>> LinesMissingFromWhole(const std::string& source,
                                                              const std::string& html) {
  CommandOptions options;
  options.timeoutSeconds = 300;
  const auto result = RunCommand({FOLIVEX_OFFICE_TEST_SOURCE "/wholecheck.py", FOLIVEX_PAGECHECK,
                                  source, html, "--cache", FOLIVEX_OFFICE_TEST_CACHE},
                                 options);
  // A failed run gives no answer at all, which differs from an empty list meaning nothing is
  // missing; only lines beginning "page " are kept from the output.
  if (result.exitStatus != 0) return std::nullopt;
  std::vector<std::string> missing;
  for (const auto& line : result.OutLines()) {
    if (line.rfind("page ", 0) == 0) missing.push_back(line);
  }
  return missing;
}

std::string StructuralErrors(const std::string& html) {
  std::string errors;
  // The handler is global to libxml2; the lambda captures nothing, so it converts to the function
  // pointer it needs. Warnings (below XML_ERR_ERROR) and unknown tags are ignored.
  xmlSetStructuredErrorFunc(&errors, [](void* found, xmlErrorPtr error) {
    if (!error || error->level < XML_ERR_ERROR || error->code == XML_HTML_UNKNOWN_TAG) return;
    auto& text = *static_cast<std::string*>(found);
    text += "line " + std::to_string(error->line) + ": " + (error->message ? error->message : "?");
  });
  htmlParserCtxtPtr context = htmlNewParserCtxt();
  htmlDocPtr document = htmlCtxtReadMemory(context, html.data(), static_cast<int>(html.size()),
                                           "page.htm", "UTF-8", HTML_PARSE_NONET);
  if (!document) errors += "not read at all\n";
  xmlFreeDoc(document);
  htmlFreeParserCtxt(context);
  // Resetting the handler keeps later parses from writing into this function's local string after
  // it is gone.
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  return errors;
}

int OpenDocumentsOfOffice(const std::string& pipe) {
  CommandOptions options;
  options.timeoutSeconds = 60;
  const auto result =
      RunCommand({FOLIVEX_OFFICE_TEST_SOURCE "/office_documents.py", pipe}, options);
  // -1 when the client fails or prints nothing; a last line that is not a number makes std::stoi
  // throw.
  if (result.exitStatus != 0 || result.OutLines().empty()) return -1;
  return std::stoi(result.OutLines().back());
}

// Each early return leaves pid_ at -1, so Running answers false and the destructor kills nothing;
// the destructor removes folder_ whenever it was set.
SharedOffice::SharedOffice(const std::string& pipe) : pipe_(pipe) {
  // Made the way the server makes its own: a copy of the ready-made profile.
  auto settings = office::OfficeSettings::FromEnvironment();
  settings.profileTemplate = FOLIVEX_OFFICE_TEST_PROFILE;
  std::string error;
  if (!office::EnsureProfileTemplate(settings, error)) return;
  folder_ = (fs::temp_directory_path() / "folivex-shared-office-XXXXXX").string();
  if (!mkdtemp(folder_.data())) return;
  if (!office::CopyProfileTemplate(settings.profileTemplate, folder_, error)) return;
  const auto command = office::ListeningOfficeCommand(settings.soffice, folder_, pipe);
  std::vector<char*> argv;
  for (const auto& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // A failed fork also leaves pid_ at -1, treated as never started.
  pid_ = fork();
  if (pid_ == 0) {
    // setsid makes the child the leader of a new process group whose id is its pid, which is the
    // group the destructor's kill(-pid_) reaches, helpers of the office included.
    setsid();
    execv(argv[0], argv.data());
    // Reached only when execv fails; _exit skips the atexit handlers, so the child cannot remove
    // the shared temporary folder.
    _exit(127);
  }
}

bool SharedOffice::WaitReady(int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until && Running()) {
    // Polls every 200 ms and gives up early once the process has exited.
    if (OpenDocumentsOfOffice(pipe_) >= 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

bool SharedOffice::Running() const {
  if (pid_ <= 0) return false;
  int status = 0;
  // waitpid with WNOHANG answers 0 while the child runs; once it has exited the call reaps it, and
  // later calls fail, so the answer stays false.
  return waitpid(pid_, &status, WNOHANG) == 0;
}

SharedOffice::~SharedOffice() {
  if (pid_ > 0) {
    kill(-pid_, SIGKILL);
    int status = 0;
    // SIGKILL cannot be caught; the blocking waitpid then reaps the leader so no zombie is left.
    waitpid(pid_, &status, 0);
  }
  if (!folder_.empty()) {
    // The pipe files named for this profile folder and pipe are unlinked one by one before the
    // folder goes.
    for (const auto& file : office::OfficePipeFiles(folder_, pipe_)) unlink(file.c_str());
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  // The old value is copied before setenv, which may invalidate the pointer getenv returned; an
  // empty optional, unlike an empty string, records that the variable was unset, so the destructor
  // removes it instead of setting "".
  if (const char* old = std::getenv(name)) saved_ = old;
  setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (saved_) {
    setenv(name_.c_str(), saved_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

}  // namespace fv::testing
