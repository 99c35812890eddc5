/*
 * Checks pipe names against a small character set, and makes unguessable names from 16 bytes of
 * getrandom output.
 */
#include "automation/office/process/PipeName.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

namespace fv::office {

bool IsValidPipeName(const std::string& name) {
  if (name.empty() || name.size() > 80) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

std::string UnpredictablePipeName(const std::string& prefix) {
  std::uint8_t bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    // An interrupted call is retried; any other failure, or a read of zero, gives an empty name.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return "";
    got += static_cast<std::size_t>(n);
  }
  static const char kDigits[] = "0123456789abcdef";
  std::string name = prefix;
  for (std::uint8_t b : bytes) {
    // Each byte gives two hex digits, high nibble first: 0xA7 gives "a7", so the name is the
    // prefix plus 32 characters.
    name.push_back(kDigits[b >> 4]);
    name.push_back(kDigits[b & 15]);
  }
  return name;
}

}  // namespace fv::office
