// Local paths as the office takes them: as file URLs.
#pragma once

#include <string>

namespace fv::office {

// The file URL of a local absolute path: every byte but ASCII letters, digits and "/-_.~"
// percent-encoded, so that the office reads back exactly the path it was given.
std::string FileUrl(const std::string& path);

}  // namespace fv::office
