// The size and SHA-256 of a file: what a record of a run keeps of each file, so that a folder
// copied back from another machine can be checked byte for byte without the original.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace fvc {

struct FileDigest {
  std::uint64_t size = 0;
  std::string sha256;  // 64 lowercase hex digits
};

enum class Links { Follow, Refuse };

// The digest of the regular file at `path`; none, with `error` set to the system's reason,
// when it cannot be read. With Links::Refuse a link at `path` is not followed: a file of a
// run's output that was replaced by a link is not that file.
std::optional<FileDigest> DigestOfFile(const std::string& path, Links links, std::string& error);

}  // namespace fvc
