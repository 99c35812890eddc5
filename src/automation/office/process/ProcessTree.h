// A process and its descendants, read from /proc: whose an office's processes are, and how
// much memory they hold.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <vector>

namespace fv::office {

// `leader` and, recursively, the children of its threads; empty when `leader` is gone.
std::vector<pid_t> ProcessTree(pid_t leader);

// The resident memory (VmRSS) of `leader` and its descendants together, in bytes; 0 when
// `leader` is gone.
std::uint64_t ResidentBytesOfTree(pid_t leader);

}  // namespace fv::office
