#include "automation/office/FileWriting.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fv::office {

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
  auto fail = [&](int error) {
    throw CallFailure{ResultOfFileError(error),
                      "cannot write " + path + ": " + std::strerror(error)};
  };
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file < 0) fail(errno);
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(file, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : ENOSPC;
      close(file);
      fail(error);
    }
    written += static_cast<size_t>(n);
  }
  if (close(file) != 0) fail(errno);
}

}  // namespace fv::office
