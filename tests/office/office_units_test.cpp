// The parts of the office server that need no office: positions, cell names, settings, the
// ready-made profile's settings, the names of the socket files an office leaves and how an
// office is found by its pipe.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "automation/office/AgentProtocol.h"
#include "automation/office/CallFailure.h"
#include "automation/office/CellNames.h"
#include "automation/office/FileWriting.h"
#include "automation/office/PagePositions.h"
#include "automation/office/SourceKinds.h"
#include "automation/office/OfficeProcess.h"
#include "automation/office/OfficeSettings.h"
#include "automation/office/ProfileTemplate.h"
#include "automation/office/UnoConnection.h"
#include "automation/office/Watchdog.h"
#include "automation/office/process/FileUrl.h"
#include "automation/office/process/OfficeFolders.h"
#include "automation/office/process/OfficeProgram.h"
#include "automation/office/process/PipeSocket.h"
#include "automation/office/process/ProcessSockets.h"

namespace fv::office {
namespace {

namespace fs = std::filesystem;

TEST(OfficePositions, PageStartAndTheCharacterBeforeTheNextPageDelimitOnePage) {
  // The engine takes page i from the start of page i to the end it finds one character to
  // the left of page i + 1's start: both must map to the boundaries of page i.
  for (int32_t page = 1; page <= 5; ++page) {
    const int32_t start = PositionOfBoundary(page - 1);
    const int32_t nextStart = PositionOfBoundary(page);
    EXPECT_EQ(BoundaryAt(start), page - 1);
    EXPECT_EQ(BoundaryAt(nextStart - 1), page);
    EXPECT_EQ(BoundaryAt(nextStart), page);
  }
  EXPECT_EQ(BoundaryAt(-3), 0);
}

TEST(OfficeCellNames, Parses) {
  struct Case {
    const char* name;
    bool valid;
    const char* column;
    int32_t row;
    const char* rest;
  } cases[] = {
      {"A1", true, "A", 1, ""},  {"AB12", true, "AB", 12, ""}, {"B17.1.2", true, "B", 17, ".1.2"},
      {"A", false, "", 0, ""},   {"17", false, "", 0, ""},     {"A0", false, "", 0, ""},
      {"A1x", false, "", 0, ""}, {"", false, "", 0, ""},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseCellName(c.name);
    ASSERT_EQ(parsed.has_value(), c.valid) << c.name;
    if (!c.valid) continue;
    EXPECT_EQ(parsed->column, c.column) << c.name;
    EXPECT_EQ(parsed->row, c.row) << c.name;
    EXPECT_EQ(parsed->rest, c.rest) << c.name;
  }
}

TEST(OfficeSettingsTest, TimeLimitsAndPipeNames) {
  EXPECT_EQ(ParseSeconds("90"), std::chrono::milliseconds(90000));
  EXPECT_EQ(ParseSeconds("0.5"), std::chrono::milliseconds(500));
  for (const char* bad : {"", "0", "-3", "ten", "5s", "nan", "1e99"}) {
    EXPECT_FALSE(ParseSeconds(bad).has_value()) << bad;
  }
  EXPECT_FALSE(ParseSeconds(nullptr).has_value());
  EXPECT_TRUE(IsValidPipeName("folivex-123_a.b"));
  for (const char* bad : {"", "a,b", "a;urp", "a b", "a=b"}) {
    EXPECT_FALSE(IsValidPipeName(bad)) << bad;
  }
  EXPECT_EQ(PrivatePipeName(), PrivatePipeName());
  EXPECT_NE(PrivatePipeName().find(std::to_string(getpid())), std::string::npos);
}

TEST(OfficeSettingsTest, ReadsTheEnvironment) {
  setenv("FOLIVEX_OFFICE_PIPE", "shared-pipe", 1);
  setenv("FOLIVEX_OFFICE_TIMEOUT", "7", 1);
  setenv("FOLIVEX_OFFICE_LOAD_TIMEOUT", "nonsense", 1);
  auto s = OfficeSettings::FromEnvironment();
  EXPECT_EQ(s.pipe, "shared-pipe");
  EXPECT_TRUE(s.pipeNamed);
  EXPECT_EQ(s.callTimeout, std::chrono::seconds(7));
  EXPECT_EQ(s.loadTimeout, std::chrono::seconds(120));  // a bad value keeps the default
  unsetenv("FOLIVEX_OFFICE_PIPE");
  unsetenv("FOLIVEX_OFFICE_TIMEOUT");
  unsetenv("FOLIVEX_OFFICE_LOAD_TIMEOUT");
  s = OfficeSettings::FromEnvironment();
  EXPECT_EQ(s.pipe, PrivatePipeName());
  EXPECT_FALSE(s.pipeNamed);
}

TEST(OfficeProgramTest, ALauncherScriptIsReplacedByTheOfficeBesideIt) {
  const fs::path folder =
      fs::temp_directory_path() / ("folivex-launcher-" + std::to_string(getpid()));
  fs::create_directories(folder / "program");
  std::ofstream(folder / "program" / "soffice") << "#!/bin/sh\n";
  std::ofstream(folder / "program" / "soffice.bin") << "";
  fs::create_symlink(folder / "program" / "soffice", folder / "soffice");
  EXPECT_EQ(ResolveOfficeBinary((folder / "soffice").string()),
            fs::canonical(folder / "program" / "soffice.bin").string());
  EXPECT_EQ(ResolveOfficeBinary("/no/such/soffice"), "/no/such/soffice");
  fs::remove_all(folder);
}

TEST(OfficeProfileTest, TheReadyProfileRecordsTheVersionAndTurnsOffLocksAndBackgroundWork) {
  const std::string items = ProfileSettingsItems("7.4");
  for (const char* wanted :
       {"ooSetupLastVersion\" oor:op=\"fuse\"><value>7.4<", "UseDocumentOOoLockFile",
        "UseDocumentSystemFileLocking", "IsSpellAuto", "IsAutoCheck", "RecoveryInfo"}) {
    EXPECT_NE(items.find(wanted), std::string::npos) << wanted;
  }
  EXPECT_EQ(ProfileSettingsItems("").find("ooSetupLastVersion"), std::string::npos);
}

TEST(OfficeProfileTest, AFolderThatIsNoTemplateOfOursIsLeftAsItIs) {
  const fs::path folder =
      fs::temp_directory_path() / ("folivex-own-profile-" + std::to_string(getpid()));
  fs::create_directories(folder / "user");
  std::ofstream(folder / "user" / "registrymodifications.xcu") << "mine";
  auto settings = OfficeSettings::FromEnvironment();
  settings.profileTemplate = folder.string();
  settings.soffice = "/no/such/office";  // it must not be needed
  std::string error;
  EXPECT_TRUE(EnsureProfileTemplate(settings, error)) << error;
  std::ifstream in(folder / "user" / "registrymodifications.xcu");
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "mine");
  fs::remove_all(folder);
}

TEST(OfficeProfileTest, AnOfficeThatCannotRunMakesNoTemplate) {
  const fs::path folder =
      fs::temp_directory_path() / ("folivex-no-profile-" + std::to_string(getpid()));
  auto settings = OfficeSettings::FromEnvironment();
  settings.profileTemplate = folder.string();
  settings.soffice = "/no/such/office";
  std::string error;
  EXPECT_FALSE(EnsureProfileTemplate(settings, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(folder));
}

TEST(OfficeProcessTest, NamesThePipeFilesTheOfficeMakes) {
  // As the office names them: its pipe, and a digest of the profile's URL written byte by
  // byte in hexadecimal without leading zeros (seen on an office started on this profile).
  const auto files = OfficePipeFiles("/tmp/exp/prof4", "t7");
  ASSERT_EQ(files.size(), 2u);
  const std::string prefix = "/tmp/OSL_PIPE_" + std::to_string(getuid()) + "_";
  EXPECT_EQ(files[0], prefix + "t7");
  EXPECT_EQ(files[1], prefix + "SingleOfficeIPC_7bac860d319f07eba98cf8e1ea682cd");
  EXPECT_EQ(FileUrl("/a b/c%"), "file:///a%20b/c%25");
}

// An office is found by the socket of its pipe, held by the office itself: a child of the
// process that was started (the launcher) and not that process. Here a leader starts a
// child that listens on the pipe's socket, as the launcher starts the office.
TEST(OfficeProcessSockets, APipeIsFoundThroughTheProcessInTheTreeThatHoldsItsSocket) {
  const std::string name = "folivex-units-" + std::to_string(getpid());
  const std::string path = OfficePipeSocketPath(name);
  sockaddr_un address{};  // made before fork: the children only make system calls
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size());
  unlink(path.c_str());  // left by a run that was killed
  int ready[2];          // the listener writes its process id there once it listens
  ASSERT_EQ(pipe(ready), 0);
  const pid_t leader = fork();
  ASSERT_GE(leader, 0);
  if (leader == 0) {
    setpgid(0, 0);
    if (fork() == 0) {
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      const pid_t self = getpid();
      if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
          listen(fd, 1) == 0) {
        [[maybe_unused]] const ssize_t written = write(ready[1], &self, sizeof self);
        pause();
      }
      _exit(1);
    }
    close(ready[1]);  // so that the test reads the end when the listener failed
    pause();
    _exit(1);
  }
  close(ready[1]);
  setpgid(leader, leader);
  pid_t listener = -1;
  const bool listening =
      read(ready[0], &listener, sizeof listener) == static_cast<ssize_t>(sizeof listener);
  close(ready[0]);

  if (listening) {
    EXPECT_EQ(ListenerOfPipe(name), listener);
    const auto files = SocketFilesOfTree(leader);
    EXPECT_NE(std::find(files.begin(), files.end(), path), files.end());
    EXPECT_EQ(ListenerOfPipe(name + "-none"), -1);
  }
  kill(-leader, SIGKILL);
  waitpid(leader, nullptr, 0);
  unlink(path.c_str());
  EXPECT_TRUE(listening) << "the child could not listen on " << path;
}

// A write to a pipe whose reader is gone raises SIGPIPE, which ends a process: the bridge's
// writes to an office that died must not end the host. Threads started meanwhile (the
// bridge's) keep the signal blocked.
TEST(OfficePipeSignal, AWriteToAPipeWithoutReaderEndsNothing) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  {
    const PipeSignalBlocked blocked;
    EXPECT_EQ(write(ends[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    std::thread([&] { EXPECT_EQ(write(ends[1], "y", 1), -1); }).join();
  }
  sigset_t pending;
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
  close(ends[1]);
}

// A deadline disarmed while the watchdog waits for it is forgotten (the sanitizer build sees
// the wait read the forgotten deadline), and the watchdog goes on with the next one.
TEST(OfficeWatchdog, ADeadlineDisarmedWhileWaitedForIsForgotten) {
  std::atomic<bool> far{false}, near{false};
  const uint64_t id =
      Watchdog::Instance().Arm(Watchdog::Clock::now() + std::chrono::hours(1), [&] { far = true; });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the watchdog waits for it now
  Watchdog::Instance().Disarm(id);
  {
    ArmedDeadline soon(std::chrono::milliseconds(20), [&] { near = true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  EXPECT_TRUE(near);
  EXPECT_FALSE(far);
}

// The files of a folder whose names start with `prefix`.
std::vector<std::string> FilesStartingWith(const fs::path& folder, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename();
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  return names;
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A page's file is written whole or not at all, and never through what stands at its name.
TEST(OfficeFileWriting, WholeOrNotAtAllAndNeverThroughALink) {
  char folderName[] = "/tmp/folivex-writing-XXXXXX";
  ASSERT_NE(mkdtemp(folderName), nullptr);
  const fs::path folder = folderName;
  const std::string page = (folder / "000001.htm").string();
  std::ofstream(folder / "victim.txt") << "the victim's own text";

  // A link planted at the name is replaced by the page; what it pointed at is untouched.
  fs::create_symlink("victim.txt", page);
  WriteWholeFile(page, "<html>page</html>");
  EXPECT_FALSE(fs::is_symlink(page));
  EXPECT_EQ(Contents(page), "<html>page</html>");
  EXPECT_EQ(Contents(folder / "victim.txt"), "the victim's own text");
  // The page gets the permissions of any new file, not the private ones of its temporary.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(fs::status(page).permissions(), static_cast<fs::perms>(0666 & ~mask));

  // A write cut short (here by a file size limit, as by a full disk) leaves the old file.
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      WriteWholeFile(page, std::string(100000, 'x'));
    } catch (const CallFailure&) {
      _exit(0);
    }
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the cut write must fail";
  EXPECT_EQ(Contents(page), "<html>page</html>");

  // A name that a folder holds fails, and the folder stays as it was.
  fs::create_directory(folder / "000002.htm");
  EXPECT_THROW(WriteWholeFile((folder / "000002.htm").string(), "x"), CallFailure);
  EXPECT_TRUE(fs::is_directory(folder / "000002.htm"));

  // No temporary file is left by any of them.
  EXPECT_EQ(FilesStartingWith(folder, ".fv-"), std::vector<std::string>{});
  fs::remove_all(folder);
}

// Runs a command as the unprivileged user "nobody", as another user of the machine would;
// false when that cannot be done here (not root, or no setpriv).
bool RunAsAnotherUser(const std::vector<std::string>& command) {
  if (getuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) return false;
  std::vector<std::string> full = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                   "--clear-groups"};
  full.insert(full.end(), command.begin(), command.end());
  std::vector<char*> argv;
  for (auto& a : full) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A process id that has certainly ended (reaped here).
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// A socket file at `path`, as an office's pipe leaves one.
void MakeSocketFile(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  close(fd);
}

// The private folder is used only when it is a real folder of the user's own that no one else
// may enter; one that another user made first, or a link, is refused.
TEST(OfficePrivateFolder, IsUsedOnlyWhenItIsTheUsersOwn) {
  char sharedName[] = "/tmp/folivex-shared-XXXXXX";
  ASSERT_NE(mkdtemp(sharedName), nullptr);
  const fs::path shared = sharedName;
  chmod(sharedName, 01777);  // like /tmp
  std::string error;

  EXPECT_TRUE(MakePrivateFolder((shared / "made").string(), error)) << error;
  EXPECT_EQ(fs::status(shared / "made").permissions(), fs::perms::owner_all);
  EXPECT_TRUE(MakePrivateFolder((shared / "made").string(), error)) << "made before by us";

  fs::create_directory(shared / "open");
  chmod((shared / "open").c_str(), 0755);
  EXPECT_FALSE(MakePrivateFolder((shared / "open").string(), error));

  fs::create_directory_symlink(shared / "made", shared / "link");
  EXPECT_FALSE(MakePrivateFolder((shared / "link").string(), error));

  if (RunAsAnotherUser({"/bin/mkdir", "-m", "700", (shared / "planted").string()})) {
    EXPECT_FALSE(MakePrivateFolder((shared / "planted").string(), error));
    EXPECT_NE(error.find("another user"), std::string::npos) << error;
  }
  fs::remove_all(shared);
}

// The sweep removes what an ended process of ours left in our private folder, and nothing a
// planted folder names: not a folder of another user's, not in a folder others can write, and
// not a pipe whose name climbs out of the pipes' folder.
TEST(OfficePrivateFolder, TheSweepTouchesOnlyOurOwnLeftovers) {
  char baseName[] = "/tmp/folivex-sweep-XXXXXX";
  ASSERT_NE(mkdtemp(baseName), nullptr);
  const fs::path base = baseName;
  chmod(baseName, 0755);
  const fs::path victim = base / "victim.sock";
  MakeSocketFile(victim.string());
  const std::string ended = std::to_string(EndedProcess());
  // A pipe name that climbs from the pipes' folder to the victim.
  const std::string climbing = "fvclimb" + ended;
  fs::create_directory(OfficePipeSocketPath(climbing));
  const std::string climb = climbing + "/../.." + victim.string();

  struct Case {
    const char* folder;  // the folder swept, in `base`
    mode_t mode;
    const char* pipe;  // the pipe note of a leftover there
    bool otherUsers;   // the leftover is another user's
    bool removed;
  } cases[] = {
      {"private", 0700, "fv-sweep-mine", false, true},
      {"private", 0700, "climb", false, true},  // removed, its pipe not followed
      {"private", 0700, "fv-sweep-theirs", true, false},
      {"shared", 01777, "climb", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " " + c.pipe);
    const fs::path folder = base / c.folder;
    fs::create_directories(folder);
    chmod(folder.c_str(), c.mode);
    const fs::path leftover = folder / ("folivex-office-" + ended + "-left");
    fs::create_directory(leftover);
    chmod(leftover.c_str(), 0700);
    std::ofstream(leftover / "folivex-pipe")
        << (std::string(c.pipe) == "climb" ? climb : std::string(c.pipe)) << "\n";
    if (c.otherUsers && lchown(leftover.c_str(), 65534, 65534) != 0) continue;  // not root
    SweepLeftovers(folder.string());
    EXPECT_EQ(!fs::exists(leftover), c.removed);
    EXPECT_TRUE(fs::exists(fs::symlink_status(victim))) << "the victim is still there";
    fs::remove_all(folder);
  }
  fs::remove_all(OfficePipeSocketPath(climbing));
  fs::remove_all(base);
}

// Plain text is opened only when it is text: what passes for it decides whether random bytes
// become pages of garbage.
TEST(OfficeSourceKinds, PlainTextIsTextInAKnownEncoding) {
  const struct {
    std::string bytes;
    bool text;
  } cases[] = {
      {"plain ASCII\r\nwith a tab\tand a page break\f", true},
      {"\xEF\xBB\xBFUTF-8 with its mark, \xC3\xBC and \xE4\xB8\xAD and \xF0\x9F\x98\x80", true},
      {std::string("\xFF\xFEh\0i\0", 6), true},  // UTF-16 with its mark
      {std::string("\xFF\xFEh\0i", 5), false},   // ... cut in a character
      {std::string("a\0b", 3), false},           // a NUL byte
      {"a\x01b", false},                         // a control character
      {"caf\xE9", false},                        // Latin-1, not UTF-8
      {"\xC0\xAF", false},                       // an overlong form
      {"\xED\xA0\x80", false},                   // a surrogate
      {"\xE4\xB8", false},                       // cut short
  };
  for (const auto& c : cases) EXPECT_EQ(IsText(c.bytes), c.text) << c.bytes;
}

TEST(OfficeAgentProtocol, FailuresAndFrameTablesCrossTheBridge) {
  CallFailure failure;
  ASSERT_TRUE(DecodeFailure("at the agent: " + EncodeFailure({automation::E_ACCESSDENIED, "why"}),
                            failure));
  EXPECT_EQ(failure.result, automation::E_ACCESSDENIED);
  EXPECT_EQ(failure.what, "why");
  EXPECT_FALSE(DecodeFailure("Binary URP bridge disposed", failure));

  EXPECT_FALSE(DecodeFrame(EncodeFrame(std::nullopt)).has_value());
  ExportedPages::Frame centred;
  centred.alignment = 1;
  centred.borders[0] = centred.borders[3] = false;
  const auto frame = DecodeFrame(EncodeFrame(centred));
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->alignment, 1);
  EXPECT_EQ(std::vector<bool>(frame->borders, frame->borders + 4),
            (std::vector<bool>{false, true, true, false}));
}

}  // namespace
}  // namespace fv::office
