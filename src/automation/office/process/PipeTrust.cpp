/*
 * Decides in two stages whether a pipe's socket may be trusted. First, lstat must show that the
 * path itself is a socket owned by this user. Then a probe connection reports the credentials of
 * the accepting process, which must run as this user and, when a leader is given, must be within
 * the leader's process tree.
 */
#include "automation/office/process/PipeTrust.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "automation/office/process/ProcessTree.h"
#include "automation/office/process/SocketProbe.h"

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
  ucred peer{};
  if (!ProbeSocket(socketPath, &peer, why)) return false;
  if (peer.uid != getuid()) {
    why = socketPath + " is listened on by user " + std::to_string(peer.uid);
    return false;
  }
  // A leader of 0 or below skips the tree check, so any listener of this user's passes.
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
