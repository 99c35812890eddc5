#include "automation/office/process/OfficeLauncher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fv::office {
namespace {

// The null-terminated array that exec takes, pointing into `strings`.
std::vector<char*> ExecArray(const std::vector<std::string>& strings) {
  std::vector<char*> array;
  for (const auto& s : strings) array.push_back(const_cast<char*>(s.c_str()));
  array.push_back(nullptr);
  return array;
}

// Puts `fd` at `target` for the program to keep. dup2 onto itself changes nothing, so a
// descriptor that is there already (a host that closed its own) loses close-on-exec here.
void PlaceAt(int fd, int target) {
  if (fd == target) {
    fcntl(target, F_SETFD, 0);
  } else {
    dup2(fd, target);
  }
}

// In the child, until exec: async-signal-safe calls only, on what the parent prepared.
[[noreturn]] void BecomeOffice(OfficeGroup group, pid_t parent, int in, int out, char* const* argv,
                               char* const* envp) {
  if (group == OfficeGroup::OwnSession) {
    setsid();
  } else {
    setpgid(0, 0);
  }
  // Killed when the thread that started it ends, even when the host is killed; a starter
  // that ended before this line is no longer there to see to it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);
  signal(SIGCHLD, SIG_DFL);
  PlaceAt(in, 0);
  PlaceAt(out, 1);
  PlaceAt(out, 2);
  // Nothing else of the host's: its files and sockets must not live on in the office.
  close_range(3, ~0U, 0);
  execve(argv[0], argv, envp);
  _exit(127);
}

}  // namespace

pid_t LaunchOffice(const OfficeLaunch& launch, std::string& error) {
  if (launch.command.empty()) {
    error = "no program to start";
    return -1;
  }
  const std::vector<char*> argv = ExecArray(launch.command);
  const std::vector<char*> envp = ExecArray(launch.environment);
  // Opened here rather than in the child, so that a failure is told; close-on-exec, so that
  // no other child of a threaded host inherits them meanwhile.
  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    error = std::string("cannot open /dev/null: ") + std::strerror(errno);
    return -1;
  }
  const std::string outPath = launch.outputFile.empty() ? "/dev/null" : launch.outputFile;
  const int out =
      launch.outputFile.empty()
          ? open(outPath.c_str(), O_WRONLY | O_CLOEXEC)
          : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    error = "cannot open " + outPath + ": " + std::strerror(errno);
    close(in);
    return -1;
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) BecomeOffice(launch.group, parent, in, out, argv.data(), envp.data());
  const int forkError = errno;
  close(in);
  close(out);
  if (pid < 0) {
    error = std::strerror(forkError);
    return -1;
  }
  // Also here, so that the caller never sees it outside its group; a session can only be
  // made by the child itself.
  if (launch.group == OfficeGroup::OwnProcessGroup) setpgid(pid, pid);
  return pid;
}

}  // namespace fv::office
