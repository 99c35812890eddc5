// Writing a file whole or not at all, and never through a link that someone left at its
// name: the page files of the office server and the records of the command are written so.
#pragma once

#include <string>

namespace fv::office {

// Writes `bytes` as the whole file at `path`: into a new file of its own beside it, which
// then replaces whatever stands at `path` (a link there is replaced, not followed). A write
// that fails leaves `path` as it was and nothing beside it. Returns 0, or the system's error
// number of the failure.
int WriteFileWhole(const std::string& path, const std::string& bytes);

}  // namespace fv::office
