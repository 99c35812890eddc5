#include "output_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace fvc {
namespace {

// What the holder wrote into the lock file: the text of its owner.
std::string ReadOwner(int fd) {
  char text[128];
  const ssize_t n = pread(fd, text, sizeof text - 1, 0);
  return n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string();
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::string LockFileName(const std::string& prefix) {
  // FNV-1a, 64 bits: a name of one length for any prefix. Two prefixes with one hash would
  // only take turns.
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : prefix) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char name[40];
  std::snprintf(name, sizeof name, ".folivex-%016llx.lock", static_cast<unsigned long long>(hash));
  return name;
}

OutputLock::Status OutputLock::Take(const std::string& folder, const std::string& prefix,
                                    const std::string& owner, bool wait, std::string& holder) {
  Release();
  const std::string path = folder + "/" + LockFileName(prefix);
  for (;;) {
    // Never through a link planted at its name: the file is truncated below.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
      holder = "cannot make the lock file " + path + ": " + std::strerror(errno);
      return Status::Failed;
    }
    int locked;
    while ((locked = flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
      const bool busy = errno == EWOULDBLOCK;
      holder = busy ? ReadOwner(fd) : "cannot lock " + path + ": " + std::strerror(errno);
      close(fd);
      return busy ? Status::Busy : Status::Failed;
    }
    // The holder before may have removed the file as it let go, and another run may have
    // made a new one since: a lock on a file that is no longer there guards nothing.
    struct stat lockedFile, namedFile;
    if (fstat(fd, &lockedFile) == 0 && stat(path.c_str(), &namedFile) == 0 &&
        SameFile(lockedFile, namedFile)) {
      // Only for a waiting run to show: failing to write it changes nothing else.
      if (ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = pwrite(fd, owner.data(), owner.size(), 0);
      }
      fd_ = fd;
      path_ = path;
      return Status::Taken;
    }
    close(fd);
  }
}

void OutputLock::Release() {
  if (fd_ < 0) return;
  // Removed while still locked, so that no run can lock the old file after this one and
  // believe it holds the folder; one left behind by a killed run is simply used again.
  unlink(path_.c_str());
  close(fd_);
  fd_ = -1;
  path_.clear();
}

}  // namespace fvc
