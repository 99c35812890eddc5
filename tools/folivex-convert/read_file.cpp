/*
 * Reads a whole file, binary, into a string; none when it cannot be opened or reading fails.
 */
#include "read_file.h"

#include <fstream>
#include <iterator>

namespace fvc {

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace fvc
