/*
 * Walks /proc breadth first from a leader process, collecting the children listed under each of
 * its threads, and sums VmRSS over the resulting processes.
 */
#include "automation/office/process/ProcessTree.h"

#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

namespace fv::office {

std::vector<pid_t> ProcessTree(pid_t leader) {
  struct stat info;
  if (leader <= 0 || stat(("/proc/" + std::to_string(leader)).c_str(), &info) != 0) return {};
  std::vector<pid_t> tree = {leader};
  // The vector grows while it is walked, so each appended child is visited in turn; an index is
  // used because push_back may invalidate iterators.
  for (std::size_t i = 0; i < tree.size(); ++i) {
    // Read with readdir rather than std::filesystem, whose iteration throws when a process's
    // folder goes meanwhile.
    const std::string tasks = "/proc/" + std::to_string(tree[i]) + "/task";
    DIR* dir = opendir(tasks.c_str());
    // A process that exits during the walk is skipped for its children but stays in the list.
    if (!dir) continue;
    while (const dirent* task = readdir(dir)) {
      if (task->d_name[0] == '.') continue;
      std::ifstream children(tasks + "/" + task->d_name + "/children");
      pid_t child;
      while (children >> child) tree.push_back(child);
    }
    closedir(dir);
  }
  return tree;
}

std::uint64_t ResidentBytesOfTree(pid_t leader) {
  std::uint64_t bytes = 0;
  for (pid_t pid : ProcessTree(leader)) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string field;
    while (status >> field) {
      if (field != "VmRSS:") continue;
      std::uint64_t kib = 0;
      status >> kib;
      // VmRSS is given in kB, so "VmRSS: 2048 kB" adds 2097152 bytes.
      bytes += kib * 1024;
      break;
    }
  }
  return bytes;
}

}  // namespace fv::office
