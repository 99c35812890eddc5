#include "automation/office/process/PipeTrust.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "automation/office/process/ProcessTree.h"

namespace fv::office {

bool TrustedOfficeSocket(const std::string& socketPath, pid_t leader, std::string& why) {
  struct stat info;
  if (lstat(socketPath.c_str(), &info) != 0) {
    why = socketPath + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISSOCK(info.st_mode)) {
    why = socketPath + " is not a socket";
    return false;
  }
  if (info.st_uid != getuid()) {
    why = socketPath + " belongs to user " + std::to_string(info.st_uid);
    return false;
  }
  // The file may be swapped between the look and the connect: what counts is who answers.
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    why = std::string("cannot make a socket: ") + std::strerror(errno);
    return false;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath.size() >= sizeof address.sun_path) {
    close(fd);
    why = socketPath + " is too long for a socket";
    return false;
  }
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  ucred peer{};
  socklen_t size = sizeof peer;
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  const int connectError = errno;
  const bool known = connected && getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
  close(fd);
  if (!connected) {
    why = "cannot connect to " + socketPath + ": " + std::strerror(connectError);
    return false;
  }
  if (!known) {
    why = "cannot tell who listens on " + socketPath;
    return false;
  }
  if (peer.uid != getuid()) {
    why = socketPath + " is listened on by user " + std::to_string(peer.uid);
    return false;
  }
  if (leader <= 0) return true;
  const std::vector<pid_t> tree = ProcessTree(leader);
  if (std::find(tree.begin(), tree.end(), peer.pid) == tree.end()) {
    why = socketPath + " is listened on by process " + std::to_string(peer.pid) +
          ", not by the office started on it";
    return false;
  }
  return true;
}

}  // namespace fv::office
