/*
 * Unlinks a path only when lstat, which does not follow links, shows a socket owned by this user.
 */
#include "automation/office/process/SocketRemoval.h"

#include <sys/stat.h>
#include <unistd.h>

namespace fv::office {

void RemoveOwnSocket(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == getuid()) {
    unlink(path.c_str());
  }
}

}  // namespace fv::office
