// Whether a batch's office pipe may be used: the names no one can guess, the rule for names
// read back from a file, the probe of a pipe's socket file and the check of who listens there.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>
#include <string>

#include "automation/office/process/PipeName.h"
#include "automation/office/process/PipeTrust.h"
#include "automation/office/process/SocketProbe.h"

namespace fv::testing {
namespace {

namespace fs = std::filesystem;

TEST(PipeNameTest, NamesAreUnpredictableAndKeepToTheRule) {
  const std::string first = office::UnpredictablePipeName("folivex-convert-");
  const std::string second = office::UnpredictablePipeName("folivex-convert-");
  EXPECT_NE(first, second);
  for (const std::string& name : {first, second}) {
    EXPECT_EQ(name.rfind("folivex-convert-", 0), 0u) << name;
    EXPECT_GE(name.size(), std::string("folivex-convert-").size() + 32) << name;
    EXPECT_EQ(name.find(std::to_string(getpid())), std::string::npos) << name;
    EXPECT_TRUE(office::IsValidPipeName(name)) << name;
  }
}

TEST(PipeNameTest, OnlyNamesThatStayInThePipesFolderAreValid) {
  const struct {
    std::string name;
    bool valid;
  } cases[] = {
      {"folivex-convert-0a_B.9", true},
      {std::string(80, 'a'), true},
      {"", false},
      {std::string(81, 'a'), false},
      {"../etc/passwd", false},
      {"a b", false},
      {"name\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(office::IsValidPipeName(c.name), c.valid) << c.name;
}

// A folder in /tmp that another user may write into, removed at the end.
class SharedFolder {
 public:
  SharedFolder() {
    char pattern[] = "/tmp/folivex-pipe-trust-XXXXXX";
    path_ = mkdtemp(pattern) ? pattern : "";
    chmod(path_.c_str(), 0777);
  }
  ~SharedFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A Unix socket bound at `path` and listened on by this process; -1 when it cannot be made.
int Listen(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A process started here, killed and reaped at the end.
class Child {
 public:
  // Runs `argv`; with `ready`, waits until it prints that line.
  explicit Child(std::vector<std::string> argv, const std::string& ready = "") {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      std::vector<char*> args;
      for (auto& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    close(out[1]);
    FILE* output = fdopen(out[0], "r");
    char line[256];
    while (!ready.empty() && std::fgets(line, sizeof line, output)) {
      if (ready + "\n" == line) break;
    }
    std::fclose(output);
  }
  ~Child() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// Who may be trusted as the office on a socket file, and which check says no.
TEST(PipeTrustTest, OnlyAnOfficeOfOursOnASocketOfOursIsTrusted) {
  SharedFolder folder;
  const std::string ours = folder / "ours";
  const int listening = Listen(ours);
  ASSERT_GE(listening, 0);
  const int stale = Listen(folder / "stale");
  close(stale);  // its file stays, with no one listening
  ASSERT_EQ(symlink(ours.c_str(), (folder / "link").c_str()), 0);
  std::ofstream(folder / "plain") << "not a socket";
  Child other({"sleep", "60"});

  // The system's python: one under a user's home may not be open to another user.
  const bool root = getuid() == 0 && access("/usr/bin/python3", X_OK) == 0;
  // Listened on by the user nobody: as its file says, and behind a file made ours.
  const char* script =
      "import socket,sys,time\n"
      "s=socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen()\n"
      "print('ready', flush=True); time.sleep(120)\n";
  std::unique_ptr<Child> nobody, nobodyBehindOurs;
  if (root) {
    for (auto [child, name] : {std::pair{&nobody, "nobody"}, {&nobodyBehindOurs, "behind"}}) {
      *child = std::make_unique<Child>(
          std::vector<std::string>{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                   "/usr/bin/python3", "-c", script, folder / name},
          "ready");
    }
    ASSERT_EQ(chown((folder / "behind").c_str(), getuid(), getgid()), 0);
  }

  const struct {
    std::string row, file;
    pid_t leader;
    bool needsRoot;
    std::string why;  // empty: trusted
  } cases[] = {
      {"ours, listened on by us", "ours", getpid(), false, ""},
      {"a link to ours", "link", getpid(), false, "is not a socket"},
      {"a plain file", "plain", getpid(), false, "is not a socket"},
      {"no file", "missing", getpid(), false, "No such file"},
      {"ours, no one listens", "stale", getpid(), false, "cannot connect"},
      {"ours, listened on by a process not of the office", "ours", other.Pid(), false,
       "not by the office started on it"},
      {"ours, any process of ours may listen", "ours", 0, false, ""},
      {"another user's", "nobody", getpid(), true, "belongs to user 65534"},
      {"ours, listened on by another user", "behind", getpid(), true,
       "is listened on by user 65534"},
      {"ours, listened on by another user, any process of ours wanted", "behind", 0, true,
       "is listened on by user 65534"},
  };
  for (const auto& c : cases) {
    if (c.needsRoot && !root) {
      std::printf("skipped (needs root and /usr/bin/python3 to listen as another user): %s\n",
                  c.row.c_str());
      continue;
    }
    std::string why;
    const bool trusted = office::TrustedOfficeSocket(folder / c.file, c.leader, why);
    EXPECT_EQ(trusted, c.why.empty()) << c.row << ": " << why;
    if (!c.why.empty()) {
      EXPECT_NE(why.find(c.why), std::string::npos) << c.row << ": " << why;
    }
  }
  close(listening);
}

// The probe answers for the file it is given or for none: a path longer than a socket address
// holds is refused, not cut to the path of another socket that would answer in its place.
TEST(PipeProbeTest, AnswersForTheFileGivenAndRefusesAPathTooLongToName) {
  SharedFolder folder;
  const std::string base = folder / "";
  // As long as a socket address holds: the longest path that can be probed.
  const std::string longest =
      base + std::string(sizeof(sockaddr_un::sun_path) - 1 - base.size(), 's');
  const int listening = Listen(longest);
  ASSERT_GE(listening, 0) << longest;
  const int stale = Listen(folder / "stale");
  close(stale);

  const struct {
    std::string row, path;
    std::string why;  // empty: it answers
  } cases[] = {
      {"the longest path, listened on", longest, ""},
      {"one byte longer, whose cut names the one above", longest + "x", "is too long for a socket"},
      {"no one listens", folder / "stale", "cannot connect"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    std::string why;
    ucred peer{};
    const bool answered = office::ProbeSocket(c.path, &peer, why);
    EXPECT_EQ(answered, c.why.empty()) << why;
    if (answered) {
      EXPECT_EQ(peer.pid, getpid());
    } else {
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    // Asked only whether it answers, it says the same.
    EXPECT_EQ(office::ProbeSocket(c.path, nullptr, why), answered);
  }
  close(listening);
}

}  // namespace
}  // namespace fv::testing
