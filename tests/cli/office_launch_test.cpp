// How an office is started, shown with stand-in programs in its place: what it is given of
// its starter (descriptors, output, group, environment, signals), that it goes with the thread
// that started it, and that a start that cannot be made is told.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "automation/office/process/OfficeLauncher.h"

namespace fv::testing {
namespace {

namespace fs = std::filesystem;
using office::OfficeGroup;
using office::OfficeLaunch;

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder of the test's own, removed at the end.
class Folder {
 public:
  Folder() {
    char pattern[] = "/tmp/folivex-launch-XXXXXX";
    path_ = mkdtemp(pattern) ? pattern : "";
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Waits until the process `pid` runs `program` (its exec is done, and so everything the
// launcher does before it), at most ten seconds.
bool RunsProgram(pid_t pid, const std::string& program) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    std::string name;
    std::ifstream("/proc/" + std::to_string(pid) + "/comm") >> name;
    if (name == program) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A started stand-in, its whole group killed and its leader reaped at the end.
class Started {
 public:
  explicit Started(pid_t pid) : pid_(pid) {}
  ~Started() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;
  pid_t Pid() const { return pid_; }

  bool Runs(const std::string& program) const { return RunsProgram(pid_, program); }
  // Where its descriptor `fd` leads.
  std::string Target(int fd) const {
    std::error_code ec;
    return fs::read_symlink("/proc/" + std::to_string(pid_) + "/fd/" + std::to_string(fd), ec);
  }
  std::set<std::string> Descriptors() const {
    std::set<std::string> fds;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid_) + "/fd")) {
      fds.insert(entry.path().filename());
    }
    return fds;
  }
  // A field of /proc/<pid>/status ("SigBlk", ...), as the system writes it.
  std::string Status(const std::string& field) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string name, value;
    while (status >> name) {
      if (name == field + ":") {
        status >> value;
        return value;
      }
      std::getline(status, value);
    }
    return "";
  }

 private:
  pid_t pid_;
};

// A shell that writes a line to each output and then sleeps in its place, so that what it
// holds can be looked at.
OfficeLaunch StandIn(OfficeGroup group, const std::string& outputFile) {
  OfficeLaunch launch;
  launch.command = {"/bin/sh", "-c", "echo to-out; echo to-err >&2; exec sleep 60"};
  launch.environment = {"PATH=/usr/bin:/bin", "FOLIVEX_LAUNCH_TEST=given"};
  launch.group = group;
  launch.outputFile = outputFile;
  return launch;
}

// Descriptors of the starter that are not close-on-exec, as a threaded host or a shell may
// hold them: none of them may live on in the office, nor the output be anywhere but asked.
TEST(OfficeLaunchTest, TheOfficeGetsItsOwnGroupOutputAndEnvironmentAndNoDescriptorOfOurs) {
  Folder folder;
  const int heldFile = open("/dev/zero", O_RDONLY);
  int heldPipe[2];
  ASSERT_EQ(pipe(heldPipe), 0);
  ASSERT_GE(heldFile, 0);
  setenv("FOLIVEX_LAUNCH_TEST_HOST", "the starter's own", 1);

  const struct {
    std::string row;
    OfficeGroup group;
    std::string log;  // empty: /dev/null
    bool earlierLog;  // a log of an earlier start is there
  } cases[] = {
      {"a session of its own, output to /dev/null", OfficeGroup::OwnSession, "", false},
      {"a process group of its own, output to a new log", OfficeGroup::OwnProcessGroup,
       "office.log", false},
      {"a session of its own, output to an earlier log", OfficeGroup::OwnSession, "session.log",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    const std::string log = c.log.empty() ? "" : folder / c.log;
    if (c.earlierLog) std::ofstream(log) << "a line of an earlier start\n";
    std::string error;
    const Started standIn(office::LaunchOffice(StandIn(c.group, log), error));
    ASSERT_GT(standIn.Pid(), 0) << error;
    ASSERT_TRUE(standIn.Runs("sleep"));

    EXPECT_EQ(standIn.Descriptors(), (std::set<std::string>{"0", "1", "2"}));
    EXPECT_EQ(standIn.Target(0), "/dev/null");
    const std::string output = log.empty() ? "/dev/null" : log;
    EXPECT_EQ(standIn.Target(1), output);
    EXPECT_EQ(standIn.Target(2), output);
    if (!log.empty()) {
      EXPECT_EQ(Contents(log), "to-out\nto-err\n");  // an earlier start's line is gone
      if (!c.earlierLog) {
        EXPECT_EQ(fs::status(log).permissions(), fs::perms::owner_read | fs::perms::owner_write);
      }
    }

    EXPECT_EQ(getpgid(standIn.Pid()), standIn.Pid());
    if (c.group == OfficeGroup::OwnSession) {
      EXPECT_EQ(getsid(standIn.Pid()), standIn.Pid());
    } else {
      EXPECT_EQ(getsid(standIn.Pid()), getsid(0));
    }

    const std::string environment = Contents("/proc/" + std::to_string(standIn.Pid()) + "/environ");
    EXPECT_NE(environment.find("FOLIVEX_LAUNCH_TEST=given"), std::string::npos);
    EXPECT_EQ(environment.find("FOLIVEX_LAUNCH_TEST_HOST"), std::string::npos);
  }
  unsetenv("FOLIVEX_LAUNCH_TEST_HOST");
  close(heldFile);
  close(heldPipe[0]);
  close(heldPipe[1]);
}

// A host may block signals in the thread that starts the office, or ignore SIGPIPE: the
// office starts with none blocked and SIGPIPE and SIGCHLD as every program has them, so that
// it can be asked to end and notices its own children end.
TEST(OfficeLaunchTest, TheOfficeStartsWithTheSignalsOfANewProgram) {
  sigset_t blocked, before;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  sigaddset(&blocked, SIGUSR1);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &before), 0);
  const auto pipeBefore = signal(SIGPIPE, SIG_IGN);
  const auto childBefore = signal(SIGCHLD, SIG_IGN);

  OfficeLaunch launch;
  launch.command = {"/bin/sleep", "60"};
  std::string error;
  const Started standIn(office::LaunchOffice(launch, error));

  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  signal(SIGPIPE, pipeBefore);
  signal(SIGCHLD, childBefore);
  ASSERT_GT(standIn.Pid(), 0) << error;
  ASSERT_TRUE(standIn.Runs("sleep"));
  EXPECT_EQ(std::strtoull(standIn.Status("SigBlk").c_str(), nullptr, 16), 0u);
  const unsigned long long ignored = std::strtoull(standIn.Status("SigIgn").c_str(), nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << "SIGPIPE is ignored";
  EXPECT_EQ(ignored & (1ull << (SIGCHLD - 1)), 0u) << "SIGCHLD is ignored";
}

// The office goes when the thread that started it ends, as it goes when the host is killed:
// no office is left running for no one.
TEST(OfficeLaunchTest, TheOfficeGoesWithTheThreadThatStartedIt) {
  OfficeLaunch launch;
  launch.command = {"/bin/sleep", "60"};
  std::string error;
  pid_t pid = -1;
  bool ran = false;
  std::thread([&] {
    pid = office::LaunchOffice(launch, error);
    // It runs the program before the thread ends, so that it has asked to go with the thread.
    ran = pid > 0 && RunsProgram(pid, "sleep");
  }).join();
  ASSERT_GT(pid, 0) << error;
  EXPECT_TRUE(ran);
  int status = 0;
  pid_t reaped = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((reaped = waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (reaped == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    ADD_FAILURE() << "the office outlived the thread that started it";
  } else {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  }
}

// A start that cannot be made is told with its reason, and nothing is written through a link
// at the log's name; a program that cannot be run ends with status 127, which the command
// reports as the office having ended before it answered.
TEST(OfficeLaunchTest, AStartThatCannotBeMadeIsToldAndALinkAtTheLogIsNotFollowed) {
  Folder folder;
  std::ofstream(folder / "victim") << "the victim's own text";
  ASSERT_EQ(symlink((folder / "victim").c_str(), (folder / "link.log").c_str()), 0);

  const struct {
    std::string row;
    std::vector<std::string> command;
    std::string log;
    std::string why;  // empty: it starts
    int status;       // when it starts: its exit status
  } cases[] = {
      {"no program", {}, "", "no program to start", 0},
      {"a log in a folder that is not there",
       {"/bin/true"},
       folder / "none/office.log",
       "cannot open " + folder / "none/office.log",
       0},
      {"a link at the log's name",
       {"/bin/true"},
       folder / "link.log",
       "cannot open " + folder / "link.log",
       0},
      {"a program that is not there", {folder / "no-such-office"}, "", "", 127},
      {"a program that ends at once", {"/bin/true"}, folder / "true.log", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    OfficeLaunch launch;
    launch.command = c.command;
    launch.outputFile = c.log;
    std::string error;
    const pid_t pid = office::LaunchOffice(launch, error);
    if (!c.why.empty()) {
      EXPECT_EQ(pid, -1);
      EXPECT_EQ(error.rfind(c.why, 0), 0u) << error;
      continue;
    }
    ASSERT_GT(pid, 0) << error;
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << status;
  }
  EXPECT_EQ(Contents(folder / "victim"), "the victim's own text");
}

}  // namespace
}  // namespace fv::testing
