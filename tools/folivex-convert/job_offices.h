// The offices of a batch's jobs, one each: launched side by side before the work starts,
// named to the job's worker by their pipe, started afresh when one has converted many
// documents or grown too big, and ended with the batch.
#pragma once

#include <csignal>
#include <cstddef>
#include <string>
#include <vector>

#include "batch_job.h"
#include "batch_output.h"
#include "options.h"

namespace fvc {

class JobOffices {
 public:
  // A wait for an office ends early once `*stop` is set.
  JobOffices(const Options& options, BatchOutput& output, const volatile std::sig_atomic_t* stop);

  // Starts one office per job when the batch has several Word documents and nobody named an
  // office of their own; a job whose office does not answer has none.
  void Start(std::vector<Job>& jobs);
  // Whether the office of `job` is due to be started afresh before its next document; -v
  // tells why.
  bool Due(const Job& job);
  // Ends the office of `job`, when it has one, and starts another in its place.
  void Renew(Job& job);
  // Ends every job's office and removes their working folders.
  void End(std::vector<Job>& jobs);

 private:
  // Launches the office of `job`; WaitFor then waits until it answers.
  void Launch(Job& job);
  void WaitFor(Job& job);

  const Options& options_;
  BatchOutput& output_;
  const volatile std::sig_atomic_t* stop_;
  // An office is started afresh after this many documents, or when it holds more memory:
  // it keeps growing with every document it converts.
  const std::size_t documentLimit_;
  const std::size_t memoryLimitMb_;
  std::string soffice_;
  std::string runFolder_;  // the offices' working folders, in the user's private folder
};

}  // namespace fvc
