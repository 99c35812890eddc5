#include "batch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "batch_output.h"
#include "host.h"
#include "input_kind.h"
#include "office.h"
#include "output_lock.h"
#include "report.h"
#include "run_folder.h"
#include "run_record.h"
#include "worker.h"
#include "automation/office/process/OfficeFolders.h"
#include "automation/office/process/OfficeProgram.h"
#include "automation/office/process/PipeName.h"
#include "automation/office/process/ProcessTree.h"

namespace fvc {
namespace {

using Clock = std::chrono::steady_clock;

volatile std::sig_atomic_t g_signal = 0;

void OnSignal(int signal) {
  g_signal = signal;
}

// Waits for a process at most `seconds`, then kills it; true when it was reaped.
bool Reap(pid_t pid, int seconds, int* status) {
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    const pid_t done = waitpid(pid, status, WNOHANG);
    if (done == pid || (done < 0 && errno == ECHILD)) return done == pid;
    if (Clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  return waitpid(pid, status, 0) == pid;
}

std::string EndText(int status) {
  if (WIFSIGNALED(status)) {
    const char* name = strsignal(WTERMSIG(status));
    return std::string("ended by signal ") + std::to_string(WTERMSIG(status)) +
           (name ? std::string(" (") + name + ")" : "");
  }
  return "ended with exit status " + std::to_string(WEXITSTATUS(status));
}

// A positive whole number from the environment variable `name`, else `fallback`.
std::size_t SettingFromEnvironment(const char* name, std::size_t fallback) {
  const char* set = std::getenv(name);
  const std::string text = set ? set : "";
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return fallback;
  }
  const std::size_t value = std::stoul(text);
  return value > 0 ? value : fallback;
}

struct InputState {
  InputResult told;  // what its worker told of it so far: the summary if it has to be stopped
  Outcome outcome = Outcome::Failed;
};

struct Worker {
  pid_t pid = 0;
  int commandFd = -1;
  int resultFd = -1;
  FrameReader reader;
  std::optional<std::size_t> current;
  bool started = false;     // the current input's folder is free and its conversion runs
  bool retiring = false;    // given no more work so that its job's office is started afresh
  Clock::time_point since;  // when it was handed out, then when it started
};

class Batch {
 public:
  Batch(const Options& options, std::string libraryPath)
      : options_(options),
        libraryPath_(std::move(libraryPath)),
        inputs_(options.inputs.size()),
        slots_(std::min<std::size_t>(static_cast<std::size_t>(options.jobs), inputs_.size())),
        offices_(slots_),
        officeStarted_(slots_),
        officeErrors_(slots_),
        officeDocuments_(slots_),
        workers_(slots_),
        output_(options, [this] {
          std::vector<std::size_t> converting;
          for (const Worker& worker : workers_) {
            if (worker.current) converting.push_back(*worker.current);
          }
          return converting;
        }) {}
  ~Batch() { Shutdown(); }

  int Run();

 private:
  // Starts one office per job when the batch has several Word documents and nobody named
  // an office of their own.
  void StartOffices();
  // Launches the office of a job; WaitForOffice then waits until it answers.
  void LaunchOffice(std::size_t slot);
  void WaitForOffice(std::size_t slot);
  bool Spawn(std::size_t slot);
  void Assign(Worker& worker);
  void OnFrame(Worker& worker, const Frame& frame);
  // Whether the office of job `slot` is due to be started afresh before its next document.
  bool OfficeDue(std::size_t slot);
  void OnWorkerEnded(std::size_t slot, const std::string& why, bool restartOffice);
  // Reports an input its worker did not finish, with the files it was told of; when its
  // conversion had started, its folder gets the record of what it wrote.
  void FailInput(std::size_t index, const std::string& why, double seconds, bool started);
  void FinishInput(std::size_t index, Outcome outcome);
  void Shutdown();

  const Options& options_;
  const std::string libraryPath_;
  std::vector<InputState> inputs_;
  std::size_t slots_;
  std::vector<std::unique_ptr<Office>> offices_;
  std::vector<Clock::time_point> officeStarted_;
  std::vector<std::string> officeErrors_;
  std::vector<std::size_t> officeDocuments_;  // converted by each office since it started
  // An office is started afresh after this many documents, or when it holds more memory:
  // it keeps growing with every document it converts.
  const std::size_t officeDocumentLimit_ =
      SettingFromEnvironment("FOLIVEX_BATCH_OFFICE_DOCUMENTS", 200);
  const std::size_t officeMemoryLimitMb_ =
      SettingFromEnvironment("FOLIVEX_BATCH_OFFICE_MEMORY_MB", 1024);
  std::vector<Worker> workers_;
  BatchOutput output_;
  std::string soffice_;
  std::string runFolder_;  // the offices' working folders, in the user's private folder
  std::size_t next_ = 0;   // the next input to hand out
  int idleDeaths_ = 0;
  std::string fatal_;
};

void Batch::FinishInput(std::size_t index, Outcome outcome) {
  if (output_.Finish(index)) inputs_[index].outcome = outcome;
}

void Batch::FailInput(std::size_t index, const std::string& why, double seconds, bool started) {
  InputOutput sink(output_, index);
  Report report(options_, sink);
  const InputPlan plan = PlanInput(options_, index);
  InputResult result = inputs_[index].told;
  result.outcome = Outcome::Failed;
  result.why = why;
  result.seconds = seconds;
  // The worker's lock went with it; a run that has taken the folder since writes its own.
  OutputLock lock;
  std::string holder;
  if (started && lock.Take(plan.folder, plan.prefix,
                           "folivex-convert (process " + std::to_string(getpid()) + ")", false,
                           holder) == OutputLock::Status::Taken) {
    RecordInput(options_, plan, AbsoluteInput(plan.input), result, report);
  }
  report.Finished(plan, result);
  FinishInput(index, Outcome::Failed);
}

void Batch::LaunchOffice(std::size_t slot) {
  offices_[slot].reset();
  officeStarted_[slot] = Clock::now();
  officeDocuments_[slot] = 0;
  // A name no one can guess, so that no one can listen on it before the office does.
  const std::string pipe = fv::office::UnpredictablePipeName("folivex-convert-");
  if (pipe.empty()) {
    officeErrors_[slot] = "no random bytes for a pipe name";
    return;
  }
  const std::string folder = runFolder_ + "/office-" + std::to_string(slot + 1);
  offices_[slot] = Office::Launch(soffice_, pipe, folder, officeErrors_[slot]);
}

void Batch::WaitForOffice(std::size_t slot) {
  std::string& error = officeErrors_[slot];
  if (offices_[slot] && !offices_[slot]->WaitReady(120, &g_signal, error)) offices_[slot].reset();
  if (!offices_[slot]) {
    if (!g_signal) {
      output_.Warn("the office of job " + std::to_string(slot + 1) + " is not used (" + error +
                   "); each of its files starts an office of its own");
    }
    error.clear();
    return;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - officeStarted_[slot]).count();
  char text[200];
  std::snprintf(text, sizeof text,
                "job %zu: an office answers on the pipe %s (process %d, %.1f s%s)", slot + 1,
                offices_[slot]->Pipe().c_str(), static_cast<int>(offices_[slot]->ProcessGroup()),
                seconds, offices_[slot]->FromTemplate() ? "" : ", with a new profile");
  output_.Note(text);
}

void Batch::StartOffices() {
  if (options_.office != OfficeMode::Batch) return;
  if (const char* pipe = std::getenv("FOLIVEX_OFFICE_PIPE")) {
    output_.Note(std::string("the office on the pipe ") + pipe + " (FOLIVEX_OFFICE_PIPE)");
    return;
  }
  const auto wordInputs =
      std::count_if(options_.inputs.begin(), options_.inputs.end(),
                    [](const std::string& input) { return KindOfInput(input) != InputKind::Pdf; });
  if (wordInputs < 2) return;  // one file: its own office costs the same
  const std::string soffice = fv::office::FindSoffice();
  if (soffice.empty()) {
    output_.Note("no soffice found: each file starts an office of its own");
    return;
  }
  // The office itself rather than its launcher script, so that it is what is killed with the
  // command and what its process group is led by.
  soffice_ = fv::office::ResolveOfficeBinary(soffice);
  std::string error;
  runFolder_ = MakeRunFolder(error);
  if (runFolder_.empty()) {
    output_.Warn("no folder for the offices of the batch (" + error +
                 "); each file starts an office of its own");
    return;
  }
  // All launched before any is waited for: a first start makes its profile, which takes a
  // few seconds, and the offices can do that side by side.
  for (std::size_t slot = 0; slot < slots_; ++slot) LaunchOffice(slot);
  for (std::size_t slot = 0; slot < slots_; ++slot) WaitForOffice(slot);
}

bool Batch::Spawn(std::size_t slot) {
  int command[2], result[2];
  if (pipe2(command, O_CLOEXEC) != 0) return false;
  if (pipe2(result, O_CLOEXEC) != 0) {
    close(command[0]);
    close(command[1]);
    return false;
  }
  std::fflush(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    for (int fd : {command[0], command[1], result[0], result[1]}) close(fd);
    return false;
  }
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) signal(s, SIG_DFL);
    // Only its own two pipes: the others' ends would keep their workers from seeing the end.
    for (const Worker& other : workers_) {
      if (other.commandFd >= 0) close(other.commandFd);
      if (other.resultFd >= 0) close(other.resultFd);
    }
    close(command[1]);
    close(result[0]);
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    dup2(2, 1);  // standard output carries only what the command prints
    if (const Office* office = offices_[slot].get()) {
      setenv("FOLIVEX_OFFICE_PIPE", office->Pipe().c_str(), 1);
    }
    _exit(RunWorker(options_, libraryPath_, command[0], result[1]));
  }
  close(command[0]);
  close(result[1]);
  Worker& worker = workers_[slot];
  worker = Worker{};
  worker.pid = pid;
  worker.commandFd = command[1];
  worker.resultFd = result[0];
  return true;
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
  worker.since = Clock::now();
  if (!WriteAll(worker.commandFd, std::to_string(index) + "\n")) {
    // It is gone; its end is noticed on its result pipe.
    close(worker.commandFd);
    worker.commandFd = -1;
  }
  output_.DrawProgress();
}

void Batch::OnFrame(Worker& worker, const Frame& frame) {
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
      worker.since = Clock::now();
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
      const auto slot = static_cast<std::size_t>(&worker - workers_.data());
      ++officeDocuments_[slot];
      if (OfficeDue(slot)) {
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

bool Batch::OfficeDue(std::size_t slot) {
  const Office* office = offices_[slot].get();
  if (!office || next_ >= inputs_.size() || !fatal_.empty()) return false;
  const std::string job = "job " + std::to_string(slot + 1) + ": its office is started afresh";
  if (officeDocuments_[slot] >= officeDocumentLimit_) {
    output_.Note(job + " after " + std::to_string(officeDocuments_[slot]) + " documents");
    return true;
  }
  const std::uint64_t bytes = fv::office::ResidentBytesOfTree(office->ProcessGroup());
  if (bytes > officeMemoryLimitMb_ * std::uint64_t{1024 * 1024}) {
    output_.Note(job + ": it holds " + std::to_string(bytes / (1024 * 1024)) + " MB");
    return true;
  }
  return false;
}

void Batch::OnWorkerEnded(std::size_t slot, const std::string& why, bool restartOffice) {
  Worker& worker = workers_[slot];
  if (worker.commandFd >= 0) close(worker.commandFd);
  if (worker.resultFd >= 0) close(worker.resultFd);
  const std::optional<std::size_t> current = worker.current;
  const bool started = worker.started;
  const double seconds = std::chrono::duration<double>(Clock::now() - worker.since).count();
  worker = Worker{};
  if (current) {
    FailInput(*current, why, seconds, started);
  } else if (!restartOffice && ++idleDeaths_ > static_cast<int>(slots_) * 2 && fatal_.empty()) {
    fatal_ = "the worker processes keep ending before they convert anything (" + why + ")";
  }
  if (next_ >= inputs_.size() || !fatal_.empty() || g_signal) return;
  // The office may be left with documents open or in a state of its own: a fresh one.
  if (restartOffice && offices_[slot]) {
    offices_[slot]->Stop();
    LaunchOffice(slot);
    WaitForOffice(slot);
  }
  if (Spawn(slot)) {
    Assign(workers_[slot]);
  } else if (fatal_.empty()) {
    fatal_ = std::string("cannot start a worker process: ") + std::strerror(errno);
  }
}

int Batch::Run() {
  output_.Note("the library: " + libraryPath_);
  StartOffices();
  for (std::size_t slot = 0; slot < slots_ && !g_signal; ++slot) {
    if (!Spawn(slot)) {
      fatal_ = std::string("cannot start a worker process: ") + std::strerror(errno);
      break;
    }
    Assign(workers_[slot]);
  }

  while (!output_.AllDone() && !g_signal && !output_.Broken() && fatal_.empty()) {
    std::vector<pollfd> polled;
    std::vector<std::size_t> slotOf;
    int wait = 500;  // also bounds how late a signal that arrives before poll is seen
    for (std::size_t slot = 0; slot < slots_; ++slot) {
      const Worker& worker = workers_[slot];
      if (worker.resultFd < 0) continue;
      polled.push_back({worker.resultFd, POLLIN, 0});
      slotOf.push_back(slot);
      if (worker.current && worker.started && options_.timeoutSeconds > 0) {
        const auto left =
            worker.since + std::chrono::seconds(options_.timeoutSeconds) - Clock::now();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
        wait = static_cast<int>(std::clamp<long long>(ms, 0, wait));
      }
    }
    if (polled.empty()) {
      fatal_ = "no worker process is left";
      break;
    }
    if (poll(polled.data(), polled.size(), wait) < 0 && errno != EINTR) {
      fatal_ = std::string("cannot wait for the workers: ") + std::strerror(errno);
      break;
    }
    for (std::size_t i = 0; i < polled.size(); ++i) {
      if (!polled[i].revents) continue;
      const std::size_t slot = slotOf[i];
      Worker& worker = workers_[slot];
      char buffer[65536];
      const ssize_t n = read(worker.resultFd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        worker.reader.Feed(buffer, static_cast<std::size_t>(n));
        while (const auto frame = worker.reader.Next()) OnFrame(worker, *frame);
        if (!worker.reader.Broken()) continue;
      }
      // Its pipe ended (or spoke nonsense): the worker has ended or is ending.
      int status = 0;
      const bool reaped = Reap(worker.pid, 30, &status);
      OnWorkerEnded(
          slot, "the worker converting it " + (reaped ? EndText(status) : "could not be reaped"),
          worker.retiring);
    }
    for (std::size_t slot = 0; slot < slots_ && options_.timeoutSeconds > 0; ++slot) {
      Worker& worker = workers_[slot];
      if (!worker.current || !worker.started ||
          Clock::now() - worker.since < std::chrono::seconds(options_.timeoutSeconds)) {
        continue;
      }
      kill(worker.pid, SIGKILL);
      int status = 0;
      Reap(worker.pid, 5, &status);
      OnWorkerEnded(slot,
                    "took longer than " + std::to_string(options_.timeoutSeconds) +
                        " s (--timeout) and was stopped",
                    true);
    }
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
  for (Worker& worker : workers_) {
    if (worker.commandFd >= 0) close(worker.commandFd);
    worker.commandFd = -1;
  }
  for (Worker& worker : workers_) {
    if (worker.pid <= 0) continue;
    if (g_signal || output_.Broken() || !fatal_.empty()) kill(worker.pid, SIGTERM);
    Reap(worker.pid, 30, nullptr);
    if (worker.resultFd >= 0) close(worker.resultFd);
    worker = Worker{};
  }
  for (auto& office : offices_) office.reset();
  if (!runFolder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(runFolder_, ignored);
    runFolder_.clear();
  }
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
