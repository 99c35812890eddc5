#include "automation/office/FileWriting.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace fv::office {
namespace {

[[noreturn]] void Fail(const std::string& path, int error) {
  throw CallFailure{ResultOfFileError(error), "cannot write " + path + ": " + std::strerror(error)};
}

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

automation::HRESULT ResultOfFileError(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return static_cast<automation::HRESULT>(0x80070070);  // the disk is full
    case ENAMETOOLONG:
      return static_cast<automation::HRESULT>(0x800700CE);  // the name is too long
    case ENOENT:
    case ENOTDIR:
      return static_cast<automation::HRESULT>(0x80070003);  // no such folder
    case EACCES:
    case EPERM:
    case EROFS:
      return automation::E_ACCESSDENIED;
    default:
      return automation::E_FAIL;
  }
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  // A short name of its own (so that a final name near the longest allowed still fits), made
  // new with O_EXCL: nothing that stood there before is written through.
  std::string temporary = folder + ".fv-XXXXXX";
  const int file = mkostemp(temporary.data(), O_CLOEXEC);
  if (file < 0) Fail(path, errno);
  int error = WriteAll(file, bytes);
  if (error == 0 && fchmod(file, NewFileMode()) != 0) error = errno;
  if (close(file) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temporary.c_str());
    Fail(path, error);
  }
}

void CopyWholeFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) Fail(to, errno ? errno : ENOENT);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) Fail(to, EIO);
  WriteWholeFile(to, bytes);
}

}  // namespace fv::office
