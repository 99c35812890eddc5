#include "stopped_input.h"

#include <unistd.h>

#include "host.h"
#include "input_kind.h"
#include "output_lock.h"
#include "run_record.h"

namespace fvc {

void ReportStoppedInput(const Options& options, std::size_t index, const InputResult& told,
                        const std::string& why, double seconds, bool started, Sink& sink) {
  Report report(options, sink);
  const InputPlan plan = PlanInput(options, index);
  InputResult result = told;
  result.outcome = Outcome::Failed;
  result.why = why;
  result.seconds = seconds;
  // The worker's lock went with it; a run that has taken the folder since writes its own.
  OutputLock lock;
  std::string holder;
  if (started && lock.Take(plan.folder, plan.prefix,
                           "folivex-convert (process " + std::to_string(getpid()) + ")", false,
                           holder) == OutputLock::Status::Taken) {
    RecordInput(options, plan, AbsoluteInput(plan.input), result, report);
  }
  report.Finished(plan, result);
}

}  // namespace fvc
