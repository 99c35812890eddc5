/*
 * Makes each run's private working folder and clears those left by runs whose process has ended. A
 * run folder's name carries its process id, and its subfolders may hold a note of pipe names
 * appended by NotePipe. A later sweep removes those sockets before deleting the folder.
 * MakeRunFolder sweeps before making its own.
 */
#include "run_folder.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "automation/office/process/OfficeFolders.h"
#include "automation/office/process/PipeName.h"
#include "automation/office/process/PipeSocket.h"
#include "automation/office/process/SocketRemoval.h"

namespace fvc {
namespace {

// Run folders are named after the process that made them: folivex-convert-<pid>-XXXXXX.
constexpr const char* kRunPrefix = "folivex-convert-";
constexpr const char* kPipeNote = "pipes";

// Names are gathered before any visit, so a visitor that removes entries cannot disturb readdir;
// dot entries are skipped.
void ForEachEntry(const std::string& folder, const std::function<void(const std::string&)>& visit) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  }
  closedir(dir);
  for (const auto& name : names) visit(name);
}

// Signal 0 only probes: ESRCH means no such process, while EPERM means one exists, and its folder
// is kept.
bool ProcessGone(pid_t pid) {
  return kill(pid, 0) == -1 && errno == ESRCH;
}

}  // namespace

std::string MakeRunFolder(std::string& error) {
  const std::string privateFolder = fv::office::PrivateFolderPath();
  if (!fv::office::MakePrivateFolder(privateFolder, error)) return "";
  SweepLeftoverRuns(privateFolder);
  // mkdtemp replaces XXXXXX in place, which is why the string's own buffer is passed.
  std::string folder = privateFolder + "/" + kRunPrefix + std::to_string(getpid()) + "-XXXXXX";
  if (!mkdtemp(folder.data())) {
    error = "cannot make a folder in " + privateFolder + ": " + std::strerror(errno);
    return "";
  }
  return folder;
}

void SweepLeftoverRuns(const std::string& privateFolder) {
  // In a folder that others can write, a planted folder could name any file as its pipe.
  if (!fv::office::OwnedAndNotWritableByOthers(privateFolder)) return;
  const std::string prefix = kRunPrefix;
  ForEachEntry(privateFolder, [&](const std::string& name) {
    if (name.compare(0, prefix.size(), prefix) != 0) return;
    // atol stops at the dash after the pid; a name with no number gives 0 and is skipped.
    const pid_t owner = static_cast<pid_t>(std::atol(name.c_str() + prefix.size()));
    if (owner <= 0 || owner == getpid() || !ProcessGone(owner)) return;
    const std::string run = privateFolder + "/" + name;
    if (!fv::office::OwnedAndNotWritableByOthers(run)) return;
    ForEachEntry(run, [&](const std::string& office) {
      const std::string folder = run + "/" + office;
      if (!fv::office::OwnedAndNotWritableByOthers(folder)) return;
      // Only a note of its own: a linked input may be named like one (input_links.h).
      const std::string notePath = folder + "/" + kPipeNote;
      struct stat info;
      // lstat does not follow links, so a link named like the note is not read.
      if (lstat(notePath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
      std::ifstream note(notePath);
      std::string pipe;
      while (std::getline(note, pipe)) {
        if (fv::office::IsValidPipeName(pipe)) {
          fv::office::RemoveOwnSocket(fv::office::OfficePipeSocketPath(pipe));
        }
      }
    });
    std::error_code ignored;
    // Errors are ignored; a folder that cannot be removed stays for a later sweep.
    std::filesystem::remove_all(run, ignored);
  });
}

void NotePipe(const std::string& folder, const std::string& name) {
  // Appending keeps every pipe of the folder, one a line, as the sweep reads them.
  std::ofstream(folder + "/" + kPipeNote, std::ios::app) << name << "\n";
}

}  // namespace fvc
