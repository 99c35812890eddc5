/*
 * Starts and reaps the worker processes. SpawnWorker creates two close-on-exec pipes and forks a
 * child that keeps only its own ends and runs RunWorker. ReapWorker polls a child until a deadline
 * and then kills it. EndText puts a wait status into words.
 */
#include "batch_workers.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace fvc {

std::optional<Worker> SpawnWorker(const Options& options, const std::string& libraryPath,
                                  const std::vector<Job>& jobs, const Job& job) {
  int command[2], result[2];
  if (pipe2(command, O_CLOEXEC) != 0) return std::nullopt;
  if (pipe2(result, O_CLOEXEC) != 0) {
    close(command[0]);
    close(command[1]);
    return std::nullopt;
  }
  // Flushing before fork keeps buffered stdio output from being written twice, once by each
  // process.
  std::fflush(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    for (int fd : {command[0], command[1], result[0], result[1]}) close(fd);
    return std::nullopt;
  }
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before the death signal was set, the child has already been reparented,
    // and it ends here.
    if (getppid() != parent) _exit(1);
    // A forked child inherits the command's handlers; these signals now end it in the default way.
    for (int s : {SIGINT, SIGTERM, SIGHUP}) signal(s, SIG_DFL);
    // Only its own two pipes: the others' ends would keep their workers from seeing the end.
    for (const Job& other : jobs) {
      if (other.worker.commandFd >= 0) close(other.worker.commandFd);
      if (other.worker.resultFd >= 0) close(other.worker.resultFd);
    }
    close(command[1]);
    close(result[0]);
    // Standard input becomes /dev/null when that opens; otherwise it is left as it is.
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    dup2(2, 1);  // standard output carries only what the command prints
    if (const Office* office = job.office.get()) {
      setenv("FOLIVEX_OFFICE_PIPE", office->Pipe().c_str(), 1);
    }
    // _exit skips the atexit handlers and stdio buffers the child inherited from the command.
    _exit(RunWorker(options, libraryPath, command[0], result[1]));
  }
  // The command keeps the write end of the command pipe and the read end of the result pipe.
  // Closing the child's ends lets the command see end of file on the result pipe when the worker
  // exits.
  close(command[0]);
  close(result[1]);
  Worker worker;
  worker.pid = pid;
  worker.commandFd = command[1];
  worker.resultFd = result[0];
  return worker;
}

bool ReapWorker(pid_t pid, int seconds, int* status) {
  const auto deadline = BatchClock::now() + std::chrono::seconds(seconds);
  for (;;) {
    const pid_t done = waitpid(pid, status, WNOHANG);
    // ECHILD means there is no such child to wait for, which gives false with nothing reaped.
    if (done == pid || (done < 0 && errno == ECHILD)) return done == pid;
    if (BatchClock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Past the deadline the process is killed and waited for without WNOHANG, so this blocks until
  // it is gone.
  kill(pid, SIGKILL);
  return waitpid(pid, status, 0) == pid;
}

std::string EndText(int status) {
  if (WIFSIGNALED(status)) {
    const char* name = strsignal(WTERMSIG(status));
    return std::string("ended by signal ") + std::to_string(WTERMSIG(status)) +
           (name ? std::string(" (") + name + ")" : "");
  }
  return "ended with exit status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace fvc
