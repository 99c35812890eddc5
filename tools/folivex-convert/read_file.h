// A file's bytes read whole: the page files and the texts that pages as data are made of.
#pragma once

#include <optional>
#include <string>

namespace fvc {

// The bytes of the file at `path`; none, with errno telling why, when it cannot be read.
std::optional<std::string> ReadFile(const std::string& path);

}  // namespace fvc
