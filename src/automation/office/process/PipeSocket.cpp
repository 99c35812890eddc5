/*
 * Builds a pipe's socket path, such as /tmp/OSL_PIPE_1000_name for user id 1000.
 */
#include "automation/office/process/PipeSocket.h"

#include <unistd.h>

namespace fv::office {

std::string OfficePipeSocketPath(const std::string& name) {
  const char* folder = access("/tmp", W_OK) == 0 ? "/tmp" : "/var/tmp";
  return std::string(folder) + "/OSL_PIPE_" + std::to_string(getuid()) + "_" + name;
}

}  // namespace fv::office
