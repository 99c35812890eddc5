#include "office.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "automation/office/process/OfficeCommand.h"
#include "automation/office/process/OfficeFolders.h"
#include "automation/office/process/OfficeLauncher.h"
#include "automation/office/process/PipeSocket.h"
#include "automation/office/process/PipeTrust.h"
#include "automation/office/process/ProcessSockets.h"
#include "automation/office/process/SocketProbe.h"
#include "automation/office/process/SocketRemoval.h"
#include "run_folder.h"

namespace fvc {
namespace {

using Clock = std::chrono::steady_clock;

std::string LastLine(const std::string& path) {
  std::ifstream file(path);
  std::string line, last;
  while (std::getline(file, line)) {
    if (!line.empty()) last = line;
  }
  return last;
}

bool GroupAlive(pid_t group) {
  return kill(-group, 0) == 0 || errno != ESRCH;
}

}  // namespace

std::unique_ptr<Office> Office::Launch(const std::string& soffice, const std::string& pipe,
                                       const std::string& folder, std::string& error) {
  std::unique_ptr<Office> office(new Office());
  office->pipe_ = pipe;
  office->profile_ = folder + "/profile";
  office->log_ = folder + "/office.log";
  office->socketPath_ = fv::office::OfficePipeSocketPath(pipe);
  // Its temporary files go into its own folder, which goes when it is ended, instead of
  // being left in the shared temporary folder.
  const std::string temp = folder + "/tmp";
  if (mkdir(folder.c_str(), 0700) != 0 || mkdir(temp.c_str(), 0700) != 0) {
    error = "cannot make " + folder + ": " + std::strerror(errno);
    return nullptr;
  }
  office->folder_ = folder;
  NotePipe(folder, pipe);  // before it starts: a run killed from here on leaves it noted
  // A copy of the office server's ready-made profile starts in about a second, where an
  // empty profile is set up for many seconds first.
  std::error_code failed;
  const std::filesystem::path ready = fv::office::ProfileTemplatePath();
  if (std::filesystem::is_directory(ready, failed) && !std::filesystem::is_empty(ready, failed)) {
    std::filesystem::copy(
        ready, office->profile_,
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks,
        failed);
    office->fromTemplate_ = !failed;
    if (failed) std::filesystem::remove_all(office->profile_, failed);  // set up afresh
  }
  fv::office::OfficeLaunch launch;
  launch.command = fv::office::ListeningOfficeCommand(soffice, office->profile_, pipe);
  launch.environment = fv::office::OfficeEnvironment(temp);
  // A process group of its own, so that the office and the processes it starts end together
  // (EndGroup); killed with the command, which starts it from its only thread.
  launch.group = fv::office::OfficeGroup::OwnProcessGroup;
  launch.outputFile = office->log_;  // its last line says why it ended, if it does
  const pid_t pid = fv::office::LaunchOffice(launch, error);
  if (pid < 0) {
    error = "cannot start soffice: " + error;
    return nullptr;
  }
  office->group_ = pid;
  return office;
}

bool Office::Answers() const {
  std::string ignored;
  return fv::office::ProbeSocket(socketPath_, nullptr, ignored);
}

bool Office::WaitReady(int seconds, const volatile std::sig_atomic_t* stop, std::string& error) {
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < deadline) {
    if (stop && *stop) {
      error = "interrupted";
      return false;
    }
    int status = 0;
    if (!reaped_ && waitpid(group_, &status, WNOHANG) == group_) {
      reaped_ = true;
      const std::string last = LastLine(log_);
      error = "soffice ended before it answered (" +
              (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                 : "signal " + std::to_string(WTERMSIG(status))) +
              ")" + (last.empty() ? "" : ": " + last);
      return false;
    }
    if (Answers()) {
      std::string why;
      if (!fv::office::TrustedOfficeSocket(socketPath_, group_, why)) {
        error = "what answers on its pipe cannot be trusted: " + why;
        return false;
      }
      // Its other pipes (the office's own) are noted too, for a sweep after a kill.
      socketFiles_ = fv::office::SocketFilesOfTree(group_);
      const std::string pipesFolder = fv::office::OfficePipeSocketPath("");
      for (const std::string& file : socketFiles_) {
        if (file.rfind(pipesFolder, 0) == 0 && file != socketPath_) {
          NotePipe(folder_, file.substr(pipesFolder.size()));
        }
      }
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  error = "soffice did not answer on its pipe within " + std::to_string(seconds) + " s";
  return false;
}

void Office::Stop() {
  if (group_ > 0) EndGroup();
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
  }
}

void Office::EndGroup() {
  // Asked to end first, so that it leaves its profile in order; forced when it does not.
  for (int signal : {SIGTERM, SIGKILL}) {
    kill(-group_, signal);
    const auto deadline = Clock::now() + std::chrono::seconds(signal == SIGTERM ? 10 : 5);
    while (Clock::now() < deadline) {
      if (!reaped_ && waitpid(group_, nullptr, WNOHANG) == group_) reaped_ = true;
      if (reaped_ && !GroupAlive(group_)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (reaped_ && !GroupAlive(group_)) break;
  }
  if (!reaped_ && waitpid(group_, nullptr, 0) == group_) reaped_ = true;
  socketFiles_.push_back(socketPath_);
  for (const std::string& file : socketFiles_) fv::office::RemoveOwnSocket(file);
  socketFiles_.clear();
  group_ = 0;
}

}  // namespace fvc
