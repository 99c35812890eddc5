#include "automation/office/process/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace fv::office {
namespace {

// The permissions a file made with open(..., 0666) would get: the temporary file is made
// private and gets them just before it takes the final name. Read once: every page's file
// needs it, and a process sets its umask at its start.
mode_t NewFileMode() {
  static const mode_t mode = [] {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("Umask:", 0) == 0) {
        return static_cast<mode_t>(0666 & ~std::strtoul(line.c_str() + 6, nullptr, 8));
      }
    }
    return static_cast<mode_t>(0644);
  }();
  return mode;
}

// Writes all of `bytes` to `file`; the error number of a failure, else 0.
int WriteAll(int file, const std::string& bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(file, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    written += static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace

int WriteFileWhole(const std::string& path, const std::string& bytes) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  // A short name of its own (so that a final name near the longest allowed still fits), made
  // new with O_EXCL: nothing that stood there before is written through.
  std::string temporary = folder + ".fv-XXXXXX";
  const int file = mkostemp(temporary.data(), O_CLOEXEC);
  if (file < 0) return errno;
  int error = WriteAll(file, bytes);
  if (error == 0 && fchmod(file, NewFileMode()) != 0) error = errno;
  if (close(file) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) unlink(temporary.c_str());
  return error;
}

}  // namespace fv::office
