/*
 * Computes the SHA-256 digest and byte count of a regular file. It reads the file in 64 KiB pieces
 * through OpenSSL's EVP interface and writes the digest as lowercase hex. On failure it returns
 * none, with the reason in `error`.
 */
#include "file_digest.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace fvc {

std::optional<FileDigest> DigestOfFile(const std::string& path, Links links, std::string& error) {
  // With Links::Refuse, a symbolic link as the last path component makes open fail with ELOOP,
  // which is reported as a link.
  const int flags = O_RDONLY | O_CLOEXEC | (links == Links::Refuse ? O_NOFOLLOW : 0);
  const int file = open(path.c_str(), flags);
  if (file < 0) {
    error = errno == ELOOP ? "a link, not a file" : std::strerror(errno);
    return std::nullopt;
  }
  // Closes the descriptor on every return below, the failures included.
  const struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{file};
  struct stat info;
  // Directories, devices and pipes are refused by checking what was actually opened, not the path
  // again.
  if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = "not a regular file";
    return std::nullopt;
  }
  const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(),
                                                                   EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
    error = "no SHA-256 digest available";
    return std::nullopt;
  }
  FileDigest digest;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = read(file, buffer, sizeof buffer);
    // An interrupted read is simply retried.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      return std::nullopt;
    }
    if (n == 0) break;
    EVP_DigestUpdate(context.get(), buffer, static_cast<std::size_t>(n));
    digest.size += static_cast<std::uint64_t>(n);
  }
  unsigned char hash[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(context.get(), hash, &length);
  // Each hash byte gives two hex digits, high nibble first: 0x3f gives "3f".
  static const char kHex[] = "0123456789abcdef";
  for (unsigned int i = 0; i < length; ++i) {
    digest.sha256 += kHex[hash[i] >> 4];
    digest.sha256 += kHex[hash[i] & 15];
  }
  return digest;
}

}  // namespace fvc
