#include "job_offices.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "input_kind.h"
#include "run_folder.h"
#include "automation/office/process/OfficeProgram.h"
#include "automation/office/process/PipeName.h"
#include "automation/office/process/ProcessTree.h"

namespace fvc {
namespace {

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

}  // namespace

JobOffices::JobOffices(const Options& options, BatchOutput& output,
                       const volatile std::sig_atomic_t* stop)
    : options_(options),
      output_(output),
      stop_(stop),
      documentLimit_(SettingFromEnvironment("FOLIVEX_BATCH_OFFICE_DOCUMENTS", 200)),
      memoryLimitMb_(SettingFromEnvironment("FOLIVEX_BATCH_OFFICE_MEMORY_MB", 1024)) {}

void JobOffices::Launch(Job& job) {
  job.office.reset();
  job.officeStarted = BatchClock::now();
  job.officeDocuments = 0;
  // A name no one can guess, so that no one can listen on it before the office does.
  const std::string pipe = fv::office::UnpredictablePipeName("folivex-convert-");
  if (pipe.empty()) {
    job.officeError = "no random bytes for a pipe name";
    return;
  }
  const std::string folder = runFolder_ + "/office-" + std::to_string(job.number);
  job.office = Office::Launch(soffice_, pipe, folder, job.officeError);
}

void JobOffices::WaitFor(Job& job) {
  std::string& error = job.officeError;
  if (job.office && !job.office->WaitReady(120, stop_, error)) job.office.reset();
  if (!job.office) {
    if (!*stop_) {
      output_.Warn("the office of job " + std::to_string(job.number) + " is not used (" + error +
                   "); each of its files starts an office of its own");
    }
    error.clear();
    return;
  }
  const double seconds =
      std::chrono::duration<double>(BatchClock::now() - job.officeStarted).count();
  char text[200];
  std::snprintf(text, sizeof text,
                "job %zu: an office answers on the pipe %s (process %d, %.1f s%s)", job.number,
                job.office->Pipe().c_str(), static_cast<int>(job.office->ProcessGroup()), seconds,
                job.office->FromTemplate() ? "" : ", with a new profile");
  output_.Note(text);
}

void JobOffices::Start(std::vector<Job>& jobs) {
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
  for (Job& job : jobs) Launch(job);
  for (Job& job : jobs) WaitFor(job);
}

bool JobOffices::Due(const Job& job) {
  const Office* office = job.office.get();
  if (!office) return false;
  const std::string text = "job " + std::to_string(job.number) + ": its office is started afresh";
  if (job.officeDocuments >= documentLimit_) {
    output_.Note(text + " after " + std::to_string(job.officeDocuments) + " documents");
    return true;
  }
  const std::uint64_t bytes = fv::office::ResidentBytesOfTree(office->ProcessGroup());
  if (bytes > memoryLimitMb_ * std::uint64_t{1024 * 1024}) {
    output_.Note(text + ": it holds " + std::to_string(bytes / (1024 * 1024)) + " MB");
    return true;
  }
  return false;
}

void JobOffices::Renew(Job& job) {
  if (!job.office) return;
  job.office->Stop();
  Launch(job);
  WaitFor(job);
}

void JobOffices::End(std::vector<Job>& jobs) {
  for (Job& job : jobs) job.office.reset();
  if (!runFolder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(runFolder_, ignored);
    runFolder_.clear();
  }
}

}  // namespace fvc
