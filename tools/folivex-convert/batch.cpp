#include "batch.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "batch_job.h"
#include "batch_output.h"
#include "batch_workers.h"
#include "host.h"
#include "job_offices.h"
#include "report.h"
#include "run_folder.h"
#include "stopped_input.h"
#include "worker.h"
#include "automation/office/process/OfficeFolders.h"

namespace fvc {
namespace {

volatile std::sig_atomic_t g_signal = 0;

void OnSignal(int signal) {
  g_signal = signal;
}

struct InputState {
  InputResult told;  // what its worker told of it so far: the summary if it has to be stopped
  Outcome outcome = Outcome::Failed;
};

// The loop of a batch: each job's worker is handed the next input as it becomes free, what
// the workers report is heard until every input is done, what runs past its time is stopped,
// and everything started is ended, also when the run is interrupted.
class Batch {
 public:
  Batch(const Options& options, std::string libraryPath);
  ~Batch() { Shutdown(); }

  // Converts every input; the exit status, or 128 + the signal that interrupted it.
  int Run();

 private:
  // Waits until workers speak or end, at most until the first time limit is up: `ready` gets
  // their jobs. False, with fatal_ set, when no worker is left or the wait fails.
  bool WaitForWorkers(std::vector<Job*>& ready);
  // Reads what the worker of `job` sent, or sees that it ended.
  void HearFrom(Job& job);
  // Stops the workers whose input has run past --timeout, and fails those inputs.
  void StopOverdueInputs();
  // Hands `worker` the next input, or ends it when there is none.
  void Assign(Worker& worker);
  void OnFrame(Job& job, const Frame& frame);
  // The worker of `job` has ended: its input fails, and another worker takes its place (with
  // a fresh office when `restartOffice`) while there is work.
  void OnWorkerEnded(Job& job, const std::string& why, bool restartOffice);
  // Starts the worker of `job` and hands it its first input; false when it cannot be started.
  bool StartWorker(Job& job);
  // Reports an input its worker did not finish; see ReportStoppedInput.
  void FailInput(std::size_t index, const std::string& why, double seconds, bool started);
  void FinishInput(std::size_t index, Outcome outcome);
  void Shutdown();

  const Options& options_;
  const std::string libraryPath_;
  std::vector<InputState> inputs_;
  std::vector<Job> jobs_;
  BatchOutput output_;
  JobOffices offices_;
  std::size_t next_ = 0;  // the next input to hand out
  int idleDeaths_ = 0;
  std::string fatal_;
};

Batch::Batch(const Options& options, std::string libraryPath)
    : options_(options),
      libraryPath_(std::move(libraryPath)),
      inputs_(options.inputs.size()),
      jobs_(std::min<std::size_t>(static_cast<std::size_t>(options.jobs), inputs_.size())),
      output_(options,
              [this] {
                std::vector<std::size_t> converting;
                for (const Job& job : jobs_) {
                  if (job.worker.current) converting.push_back(*job.worker.current);
                }
                return converting;
              }),
      offices_(options, output_, &g_signal) {
  for (std::size_t slot = 0; slot < jobs_.size(); ++slot) jobs_[slot].number = slot + 1;
}

void Batch::FinishInput(std::size_t index, Outcome outcome) {
  if (output_.Finish(index)) inputs_[index].outcome = outcome;
}

void Batch::FailInput(std::size_t index, const std::string& why, double seconds, bool started) {
  InputOutput sink(output_, index);
  ReportStoppedInput(options_, index, inputs_[index].told, why, seconds, started, sink);
  FinishInput(index, Outcome::Failed);
}

void Batch::Assign(Worker& worker) {
  if (worker.commandFd < 0) return;
  if (next_ >= inputs_.size() || !fatal_.empty()) {
    close(worker.commandFd);  // no more work: the worker ends
    worker.commandFd = -1;
    return;
  }
  const std::size_t index = next_++;
  worker.current = index;
  worker.started = false;
  worker.since = BatchClock::now();
  if (!WriteAll(worker.commandFd, std::to_string(index) + "\n")) {
    // It is gone; its end is noticed on its result pipe.
    close(worker.commandFd);
    worker.commandFd = -1;
  }
  output_.DrawProgress();
}

bool Batch::StartWorker(Job& job) {
  std::optional<Worker> worker = SpawnWorker(options_, libraryPath_, jobs_, job);
  if (!worker) return false;
  job.worker = std::move(*worker);
  Assign(job.worker);
  return true;
}

void Batch::OnFrame(Job& job, const Frame& frame) {
  Worker& worker = job.worker;
  switch (frame.kind) {
    case 'O':
    case 'E':
      if (worker.current) {
        output_.Emit(*worker.current, frame.kind == 'O' ? Stream::Out : Stream::Err, frame.payload);
      }
      break;
    case 'S':
      // The time limit counts from here: waiting for another run to let go of the folder
      // is no conversion that hangs.
      worker.started = true;
      worker.since = BatchClock::now();
      break;
    case 'M':
      if (const auto record = DecodeRecord(frame.payload); record && worker.current) {
        AddRecord(inputs_[*worker.current].told, *record);
      }
      break;
    case 'D': {
      if (const auto index = worker.current) {
        worker.current.reset();
        const int outcome = std::atoi(frame.payload.c_str());
        FinishInput(*index, static_cast<Outcome>(std::clamp(outcome, 0, 3)));
      }
      ++job.officeDocuments;
      if (next_ < inputs_.size() && fatal_.empty() && offices_.Due(job)) {
        // The worker ends, and the office is started afresh before its next one starts
        // (OnWorkerEnded): the worker's connection is to the office that goes.
        close(worker.commandFd);
        worker.commandFd = -1;
        worker.retiring = true;
        break;
      }
      Assign(worker);
      break;
    }
    case 'F':
      fatal_ = frame.payload;
      break;
    default:
      break;
  }
}

void Batch::OnWorkerEnded(Job& job, const std::string& why, bool restartOffice) {
  Worker& worker = job.worker;
  if (worker.commandFd >= 0) close(worker.commandFd);
  if (worker.resultFd >= 0) close(worker.resultFd);
  const std::optional<std::size_t> current = worker.current;
  const bool started = worker.started;
  const double seconds = std::chrono::duration<double>(BatchClock::now() - worker.since).count();
  worker = Worker{};
  if (current) {
    FailInput(*current, why, seconds, started);
  } else if (!restartOffice && ++idleDeaths_ > static_cast<int>(jobs_.size()) * 2 &&
             fatal_.empty()) {
    fatal_ = "the worker processes keep ending before they convert anything (" + why + ")";
  }
  if (next_ >= inputs_.size() || !fatal_.empty() || g_signal) return;
  // The office may be left with documents open or in a state of its own: a fresh one.
  if (restartOffice) offices_.Renew(job);
  if (!StartWorker(job) && fatal_.empty()) {
    fatal_ = std::string("cannot start a worker process: ") + std::strerror(errno);
  }
}

bool Batch::WaitForWorkers(std::vector<Job*>& ready) {
  std::vector<pollfd> polled;
  std::vector<Job*> jobOf;
  int wait = 500;  // also bounds how late a signal that arrives before poll is seen
  for (Job& job : jobs_) {
    const Worker& worker = job.worker;
    if (worker.resultFd < 0) continue;
    polled.push_back({worker.resultFd, POLLIN, 0});
    jobOf.push_back(&job);
    if (worker.current && worker.started && options_.timeoutSeconds > 0) {
      const auto left =
          worker.since + std::chrono::seconds(options_.timeoutSeconds) - BatchClock::now();
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
      wait = static_cast<int>(std::clamp<long long>(ms, 0, wait));
    }
  }
  if (polled.empty()) {
    fatal_ = "no worker process is left";
    return false;
  }
  if (poll(polled.data(), polled.size(), wait) < 0 && errno != EINTR) {
    fatal_ = std::string("cannot wait for the workers: ") + std::strerror(errno);
    return false;
  }
  for (std::size_t i = 0; i < polled.size(); ++i) {
    if (polled[i].revents) ready.push_back(jobOf[i]);
  }
  return true;
}

void Batch::HearFrom(Job& job) {
  Worker& worker = job.worker;
  char buffer[65536];
  const ssize_t n = read(worker.resultFd, buffer, sizeof buffer);
  if (n < 0 && errno == EINTR) return;
  if (n > 0) {
    worker.reader.Feed(buffer, static_cast<std::size_t>(n));
    while (const auto frame = worker.reader.Next()) OnFrame(job, *frame);
    if (!worker.reader.Broken()) return;
  }
  // Its pipe ended (or spoke nonsense): the worker has ended or is ending.
  int status = 0;
  const bool reaped = ReapWorker(worker.pid, 30, &status);
  OnWorkerEnded(job,
                "the worker converting it " + (reaped ? EndText(status) : "could not be reaped"),
                worker.retiring);
}

void Batch::StopOverdueInputs() {
  for (Job& job : jobs_) {
    if (options_.timeoutSeconds <= 0) break;
    Worker& worker = job.worker;
    if (!worker.current || !worker.started ||
        BatchClock::now() - worker.since < std::chrono::seconds(options_.timeoutSeconds)) {
      continue;
    }
    kill(worker.pid, SIGKILL);
    int status = 0;
    ReapWorker(worker.pid, 5, &status);
    OnWorkerEnded(job,
                  "took longer than " + std::to_string(options_.timeoutSeconds) +
                      " s (--timeout) and was stopped",
                  true);
  }
}

int Batch::Run() {
  output_.Note("the library: " + libraryPath_);
  offices_.Start(jobs_);
  for (Job& job : jobs_) {
    if (g_signal) break;
    if (!StartWorker(job)) {
      fatal_ = std::string("cannot start a worker process: ") + std::strerror(errno);
      break;
    }
  }
  while (!output_.AllDone() && !g_signal && !output_.Broken() && fatal_.empty()) {
    std::vector<Job*> ready;
    if (!WaitForWorkers(ready)) break;
    for (Job* job : ready) HearFrom(*job);
    StopOverdueInputs();
  }

  const int signal = g_signal;
  Shutdown();
  if (signal) {
    output_.Print(Stream::Err, "folivex-convert: interrupted\n");
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return 128 + signal;
  }
  if (!fatal_.empty()) {
    output_.Print(Stream::Err, "folivex-convert: " + fatal_ + "\n");
    return 1;
  }
  if (output_.Broken()) return 1;
  for (std::size_t index = 0; index < inputs_.size(); ++index) {
    const Outcome outcome = inputs_[index].outcome;
    if (!output_.Done(index) || (outcome != Outcome::Converted && outcome != Outcome::Skipped)) {
      return 1;
    }
  }
  return 0;
}

void Batch::Shutdown() {
  // Workers first: they may still be talking to the offices.
  for (Job& job : jobs_) {
    if (job.worker.commandFd >= 0) close(job.worker.commandFd);
    job.worker.commandFd = -1;
  }
  for (Job& job : jobs_) {
    Worker& worker = job.worker;
    if (worker.pid <= 0) continue;
    if (g_signal || output_.Broken() || !fatal_.empty()) kill(worker.pid, SIGTERM);
    ReapWorker(worker.pid, 30, nullptr);
    if (worker.resultFd >= 0) close(worker.resultFd);
    worker = Worker{};
  }
  offices_.End(jobs_);
  // The run folders of workers that were stopped or died, with the links they made.
  SweepLeftoverRuns(fv::office::PrivateFolderPath());
  output_.EraseProgress();
}

}  // namespace

int RunBatch(const Options& options) {
  std::string error;
  const std::string library = LocateLibrary(error);
  if (library.empty()) {
    WriteAll(2, "folivex-convert: " + error + "\n");
    return 1;
  }
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);  // a closed output is noticed where it is written
  Batch batch(options, library);
  return batch.Run();
}

}  // namespace fvc
