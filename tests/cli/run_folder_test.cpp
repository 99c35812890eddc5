// The sweep of what killed runs left in the private folder: it removes only what belongs to
// an ended run of this user's, and only socket files of this user's.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "automation/office/process/PipeName.h"
#include "automation/office/process/PipeSocket.h"
#include "run_folder.h"

namespace fv::testing {
namespace {

namespace fs = std::filesystem;

// The id of a process that has ended.
pid_t EndedProcess() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

// A socket file of this user's at `path` that no one listens on, as a killed office leaves.
void LeaveSocket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
  close(fd);
}

TEST(RunFolderTest, OnlyEndedRunsOfOursAreSweptWithTheSocketsTheyName) {
  char pattern[] = "/tmp/folivex-run-folder-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string privateFolder = pattern;
  const pid_t ended = EndedProcess();
  const struct {
    std::string row;
    pid_t owner;
    mode_t mode;
    bool swept;
  } cases[] = {
      {"an ended run", ended, 0700, true},
      {"a run that still runs", getppid(), 0700, false},
      {"an ended run's folder that others may write", ended, 0777, false},
  };
  // A socket of ours outside the pipes' folder, and a planted pipe name that leads to it.
  const std::string outside = privateFolder + "/outside";
  LeaveSocket(outside);
  const std::string step = office::UnpredictablePipeName("folivex-run-folder-step-");
  fs::create_directory(office::OfficePipeSocketPath(step));
  const std::string escape =
      step + "/../" +
      fs::relative(outside, fs::path(office::OfficePipeSocketPath(step)).parent_path()).string();
  struct stat reached {
  }, target{};
  stat(office::OfficePipeSocketPath(escape).c_str(), &reached);
  stat(outside.c_str(), &target);
  EXPECT_EQ(reached.st_ino, target.st_ino);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    const std::string run =
        privateFolder + "/folivex-convert-" + std::to_string(c.owner) + "-" + c.row.substr(0, 2);
    const std::string pipe = office::UnpredictablePipeName("folivex-run-folder-test-");
    const std::string socket = office::OfficePipeSocketPath(pipe);
    fs::create_directories(run + "/office-1");
    LeaveSocket(socket);
    // Its note names its pipe, and the name that leads out of the pipes' folder.
    std::ofstream(run + "/office-1/pipes") << pipe << "\n" << escape << "\n";
    chmod(run.c_str(), c.mode);

    fvc::SweepLeftoverRuns(privateFolder);
    EXPECT_EQ(fs::exists(run), !c.swept);
    EXPECT_EQ(fs::exists(fs::symlink_status(socket)), !c.swept);
    EXPECT_TRUE(fs::exists(fs::symlink_status(outside)));
    unlink(socket.c_str());
  }
  std::error_code ignored;
  fs::remove_all(privateFolder, ignored);
  fs::remove(office::OfficePipeSocketPath(step), ignored);
}

// A worker's link to an input named like a note of pipes is the user's document: the sweep
// removes the link and neither reads the document nor removes a socket it names.
TEST(RunFolderTest, ALinkedInputNamedLikeANoteIsNotRead) {
  char pattern[] = "/tmp/folivex-run-folder-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string privateFolder = pattern;
  const std::string pipe = office::UnpredictablePipeName("folivex-run-folder-test-");
  const std::string socket = office::OfficePipeSocketPath(pipe);
  LeaveSocket(socket);
  const std::string document = privateFolder + "/pipes";
  std::ofstream(document) << pipe << "\n";
  const std::string run =
      privateFolder + "/folivex-convert-" + std::to_string(EndedProcess()) + "-a";
  fs::create_directories(run + "/1.doc");
  fs::create_symlink(document, run + "/1.doc/pipes");
  chmod(run.c_str(), 0700);
  chmod((run + "/1.doc").c_str(), 0700);

  fvc::SweepLeftoverRuns(privateFolder);
  EXPECT_FALSE(fs::exists(fs::symlink_status(run)));
  EXPECT_TRUE(fs::exists(fs::symlink_status(socket)));
  EXPECT_TRUE(fs::exists(document));
  unlink(socket.c_str());
  std::error_code ignored;
  fs::remove_all(privateFolder, ignored);
}

}  // namespace
}  // namespace fv::testing
