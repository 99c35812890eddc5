// One job of a batch: the worker process that converts its share of the inputs and the office
// it converts with. Both are started afresh over a run; the job stays.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "office.h"
#include "worker.h"

namespace fvc {

using BatchClock = std::chrono::steady_clock;

// The command's side of a worker process.
struct Worker {
  pid_t pid = 0;
  int commandFd = -1;
  int resultFd = -1;
  FrameReader reader;
  std::optional<std::size_t> current;  // the input it converts
  bool started = false;                // the current input's folder is free and its conversion runs
  bool retiring = false;         // given no more work so that its job's office is started afresh
  BatchClock::time_point since;  // when it was handed out, then when it started
};

struct Job {
  std::size_t number = 0;          // from 1, as the messages and the office's folder name it
  std::unique_ptr<Office> office;  // none: each of its files starts an office of its own
  BatchClock::time_point officeStarted;
  std::string officeError;          // why its office was not launched, until it is told
  std::size_t officeDocuments = 0;  // converted by its office since it started
  Worker worker;
};

}  // namespace fvc
