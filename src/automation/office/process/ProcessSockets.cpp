#include "automation/office/process/ProcessSockets.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "automation/office/process/PipeSocket.h"
#include "automation/office/process/ProcessTree.h"

namespace fv::office {
namespace {

// Calls `visit` with the name of each entry of `folder`. Read with readdir rather than
// std::filesystem, whose iteration throws when a process's folder goes meanwhile.
void ForEachEntry(const std::string& folder, const std::function<void(const char*)>& visit) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') visit(entry->d_name);
  }
  closedir(dir);
}

struct SocketFile {
  std::string inode;
  std::string path;
};

// The Unix sockets bound to a file, from the kernel's table.
std::vector<SocketFile> SocketFiles() {
  std::vector<SocketFile> sockets;
  std::ifstream table("/proc/net/unix");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, references, protocol, flags, type, state, inode, path;
    if (fields >> slot >> references >> protocol >> flags >> type >> state >> inode >> path &&
        path[0] == '/') {
      sockets.push_back({inode, path});
    }
  }
  return sockets;
}

// The inodes of the sockets among the open files of `pid` (links named "socket:[inode]").
std::set<std::string> SocketInodesOf(pid_t pid) {
  std::set<std::string> inodes;
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  ForEachEntry(folder, [&](const char* fd) {
    char target[64];
    const ssize_t n = readlink((folder + "/" + fd).c_str(), target, sizeof target);
    const std::string link(target, n > 0 ? static_cast<size_t>(n) : 0);
    if (link.rfind("socket:[", 0) == 0 && link.back() == ']') {
      inodes.insert(link.substr(8, link.size() - 9));
    }
  });
  return inodes;
}

}  // namespace

pid_t ListenerOfPipe(const std::string& name) {
  const std::string path = OfficePipeSocketPath(name);
  std::set<std::string> inodes;
  for (const auto& socket : SocketFiles()) {
    if (socket.path == path) inodes.insert(socket.inode);
  }
  if (inodes.empty()) return -1;
  pid_t found = -1;
  ForEachEntry("/proc", [&](const char* entry) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry));
    if (found > 0 || pid <= 0 || pid == getpid()) return;
    for (const auto& inode : SocketInodesOf(pid)) {
      if (inodes.count(inode)) found = pid;
    }
  });
  return found;
}

std::vector<std::string> SocketFilesOfTree(pid_t leader) {
  std::set<std::string> inodes;
  for (pid_t pid : ProcessTree(leader)) inodes.merge(SocketInodesOf(pid));
  std::vector<std::string> files;
  for (const auto& socket : SocketFiles()) {
    if (inodes.count(socket.inode)) files.push_back(socket.path);
  }
  return files;
}

}  // namespace fv::office
