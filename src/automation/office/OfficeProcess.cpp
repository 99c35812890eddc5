#include "automation/office/OfficeProcess.h"

#include <dirent.h>
#include <rtl/digest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "automation/office/ProfileTemplate.h"
#include "automation/office/process/FileUrl.h"
#include "automation/office/process/OfficeFolders.h"
#include "automation/office/process/OfficeCommand.h"
#include "automation/office/process/OfficeLauncher.h"
#include "automation/office/process/PipeSocket.h"
#include "automation/office/process/SocketRemoval.h"

namespace fv::office {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProfilePrefix = "folivex-office-";
constexpr const char* kPipeNoteFile = "folivex-pipe";

bool ProcessGone(pid_t pid) {
  return kill(pid, 0) == -1 && errno == ESRCH;
}

std::string Md5HexOfUtf16(const std::string& ascii) {
  std::string utf16;
  for (char c : ascii) {
    utf16.push_back(c);
    utf16.push_back('\0');
  }
  sal_uInt8 digest[RTL_DIGEST_LENGTH_MD5];
  rtl_digest_MD5(utf16.data(), static_cast<sal_uInt32>(utf16.size()), digest, sizeof digest);
  // Written the way the office writes it: each byte in hexadecimal without leading zeros.
  std::string hex;
  char buf[4];
  for (sal_uInt8 b : digest) {
    std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(b));
    hex += buf;
  }
  return hex;
}

}  // namespace

std::vector<std::string> OfficePipeFiles(const std::string& profileFolder,
                                         const std::string& pipe) {
  std::vector<std::string> files;
  if (!pipe.empty()) files.push_back(OfficePipeSocketPath(pipe));
  // The single-instance pipe is named after a digest of the profile's URL.
  files.push_back(OfficePipeSocketPath("SingleOfficeIPC_" + Md5HexOfUtf16(FileUrl(profileFolder))));
  return files;
}

std::unique_ptr<OfficeProcess> OfficeProcess::Start(const OfficeSettings& settings,
                                                    std::string& error) {
  if (!MakePrivateFolder(settings.tempFolder, error)) return nullptr;
  SweepLeftovers(settings.tempFolder);
  if (!EnsureProfileTemplate(settings, error)) return nullptr;

  std::string folder =
      settings.tempFolder + "/" + kProfilePrefix + std::to_string(getpid()) + "-XXXXXX";
  if (!mkdtemp(folder.data())) {
    error = "cannot make a profile folder in " + settings.tempFolder + ": " + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<OfficeProcess> process(new OfficeProcess);
  process->binary_ = settings.soffice;
  process->profile_ = folder;
  process->pipe_ = settings.pipe;
  std::ofstream(folder + "/" + kPipeNoteFile) << settings.pipe << "\n";
  if (!CopyProfileTemplate(settings.profileTemplate, folder, error) || !process->Spawn(error)) {
    process->End(std::chrono::milliseconds(0));
    return nullptr;
  }
  return process;
}

bool OfficeProcess::Spawn(std::string& error) {
  OfficeLaunch launch;
  launch.command = ListeningOfficeCommand(binary_, profile_, pipe_);
  // The office's temporary files go into its profile folder, which goes when it ends, also
  // when it has to be killed.
  const std::string temp = profile_ + "/tmp";
  mkdir(temp.c_str(), 0700);
  launch.environment = OfficeEnvironment(temp);
  // A session of its own: the server runs inside a host whose terminal is none of its business.
  launch.group = OfficeGroup::OwnSession;
  const pid_t pid = LaunchOffice(launch, error);
  if (pid < 0) {
    error = "cannot start the office: " + error;
    return false;
  }
  pid_ = pid;
  reaped_ = false;
  return true;
}

bool OfficeProcess::Restart(std::string& error) {
  KillAndReap();
  // The profile stays: the office asked for the restart after setting it up.
  return Spawn(error);
}

bool OfficeProcess::HasExited(int* status) {
  const pid_t pid = pid_;
  if (reaped_ || pid <= 0) {
    if (status) *status = status_;
    return true;
  }
  siginfo_t info{};
  // Looked at without reaping: the group stays addressable until End has killed it.
  if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
    if (info.si_pid == 0) return false;
    status_ = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
    if (status) *status = status_;
    return true;
  }
  // Not our child any more (a host that reaps every child): ask the system.
  if (!ProcessGone(pid)) return false;
  if (status) *status = status_;
  return true;
}

void OfficeProcess::Kill() {
  const pid_t pid = pid_;
  if (pid > 0 && !reaped_) kill(-pid, SIGKILL);
}

void OfficeProcess::KillAndReap() {
  const pid_t pid = pid_;
  if (pid <= 0 || reaped_) return;
  // The leader is not reaped yet, so its group id still names this group only.
  kill(-pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
}

void OfficeProcess::End(std::chrono::milliseconds grace) {
  const auto until = std::chrono::steady_clock::now() + grace;
  while (!HasExited() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  KillAndReap();
  if (!profile_.empty()) {
    for (const auto& file : OfficePipeFiles(profile_, pipe_)) RemoveOwnSocket(file);
    std::error_code ec;
    fs::remove_all(profile_, ec);
    profile_.clear();
  }
}

OfficeProcess::~OfficeProcess() {
  End(std::chrono::milliseconds(0));
}

void SweepLeftovers(const std::string& tempFolder) {
  // Only a private folder of ours is swept: in a folder that others can write, a planted
  // folder could name any file as its pipe.
  if (!OwnedAndNotWritableByOthers(tempFolder)) return;
  DIR* dir = opendir(tempFolder.c_str());
  if (!dir) return;
  const std::string prefix = kProfilePrefix;
  std::vector<std::string> gone;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const pid_t owner = static_cast<pid_t>(std::atol(name.c_str() + prefix.size()));
    if (owner > 0 && owner != getpid() && ProcessGone(owner)) gone.push_back(name);
  }
  closedir(dir);
  for (const auto& name : gone) {
    const std::string folder = tempFolder + "/" + name;
    // Each folder too must be ours, and the pipe it names one that stays in the pipes' folder.
    if (!OwnedAndNotWritableByOthers(folder)) continue;
    std::string pipe;
    std::ifstream(folder + "/" + kPipeNoteFile) >> pipe;
    if (!IsValidPipeName(pipe)) pipe.clear();
    for (const auto& file : OfficePipeFiles(folder, pipe)) RemoveOwnSocket(file);
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
}

}  // namespace fv::office
