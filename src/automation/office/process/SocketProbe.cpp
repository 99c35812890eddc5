/*
 * Connects once to a Unix socket path and, when asked, reads the peer's credentials with
 * SO_PEERCRED. The socket is closed before any outcome is reported, so nothing stays open on any
 * path through the function.
 */
#include "automation/office/process/SocketProbe.h"

#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fv::office {

bool ProbeSocket(const std::string& socketPath, ucred* peer, std::string& why) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path plus its terminating null must fit in sun_path, so a path of exactly that size is
  // refused as well.
  if (socketPath.size() >= sizeof address.sun_path) {
    why = socketPath + " is too long for a socket";
    return false;
  }
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    why = std::string("cannot make a socket: ") + std::strerror(errno);
    return false;
  }
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  // errno is saved here because getsockopt and close may overwrite it before the message is built.
  const int connectError = errno;
  socklen_t size = sizeof(ucred);
  const bool known =
      connected && (!peer || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, peer, &size) == 0);
  close(fd);
  if (!connected) {
    why = "cannot connect to " + socketPath + ": " + std::strerror(connectError);
    return false;
  }
  if (!known) {
    why = "cannot tell who listens on " + socketPath;
    return false;
  }
  return true;
}

}  // namespace fv::office
