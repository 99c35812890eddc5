// The worker processes of a batch as the command sees them: how one is started with only its
// own two pipes, and how one that ends is reaped and its end told.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "batch_job.h"
#include "options.h"

namespace fvc {

// Starts a worker process that converts the inputs of `options` it is handed, with the office
// of `job` when it has one, and holds no pipe of the other jobs' workers (their ends would
// keep those workers from seeing theirs). The command's side of it, or none with errno set.
std::optional<Worker> SpawnWorker(const Options& options, const std::string& libraryPath,
                                  const std::vector<Job>& jobs, const Job& job);

// Waits for the process `pid` at most `seconds`, then kills it; true when it was reaped, with
// its status in `status` when that is given.
bool ReapWorker(pid_t pid, int seconds, int* status);

// "ended by signal 9 (Killed)", "ended with exit status 1": how a worker ended.
std::string EndText(int status);

}  // namespace fvc
