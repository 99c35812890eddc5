/*
 * Runs a program in a forked child with standard input from /dev/null, standard output to a pipe
 * and standard error to a pipe or raw pseudo-terminal, then polls both read ends until each closes
 * or the deadline passes, and finally reaps the child for its exit status or signal.
 */
#include "Command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <sstream>

namespace fv::testing {

// getline drops each newline, so "a\n\nb" gives "a", "", "b"; empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> CommandResult::OutLines() const {
  return Lines(out);
}
std::vector<std::string> CommandResult::ErrLines() const {
  return Lines(err);
}

namespace {

// A pseudo-terminal as a pair of ends like a pipe's: `ends[0]` its master, read here,
// `ends[1]` its terminal, raw, so that what the program writes arrives as it is.
bool OpenTerminal(int ends[2]) {
  ends[0] = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[128];
  if (ends[0] < 0 || grantpt(ends[0]) != 0 || unlockpt(ends[0]) != 0 ||
      ptsname_r(ends[0], name, sizeof name) != 0) {
    return false;
  }
  ends[1] = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios settings{};
  if (ends[1] < 0 || tcgetattr(ends[1], &settings) != 0) return false;
  // Raw mode turns off output processing, so a "\n" the program writes is not read back as "\r\n".
  cfmakeraw(&settings);
  return tcsetattr(ends[1], TCSANOW, &settings) == 0;
}

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& argv, const CommandOptions& options) {
  CommandResult result;
  int out[2], err[2];
  // An early failure returns the default result: exit status -1, pid 0.
  if (pipe2(out, O_CLOEXEC) != 0) return result;
  if (options.errOnTerminal ? !OpenTerminal(err) : pipe2(err, O_CLOEXEC) != 0) return result;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    // 126 marks a folder that cannot be entered, 127 an execv that failed; execv does not search
    // PATH.
    if (!options.folder.empty() && chdir(options.folder.c_str()) != 0) _exit(126);
    for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
    for (const auto& name : options.unset) unsetenv(name.c_str());
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    execv(args[0], args.data());
    _exit(127);
  }
  // The parent must drop its write ends, or a read would never return 0 after the child exits.
  close(out[1]);
  close(err[1]);
  result.pid = pid;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    // The time left is recomputed each turn, so the limit bounds the whole run, not each wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      // A closed end is set to -1, which poll ignores.
      if (fds[i].fd < 0 || !fds[i].revents) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
        if (options.onOutput) options.onOutput(result);
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (auto& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  int status = 0;
  // After a kill at the deadline, status reports SIGKILL.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace fv::testing
