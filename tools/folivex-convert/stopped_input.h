// An input whose worker did not finish it (stopped at its time limit, or dead): reported as
// failed with what the worker told of it, and recorded in its folder when it had started.
#pragma once

#include <cstddef>
#include <string>

#include "options.h"
#include "report.h"

namespace fvc {

// Reports input `index` of `options` to `sink` as failed for `why` after `seconds`, with the
// files and errors its worker told of (`told`). When its conversion had `started`, its folder
// gets the record of what it wrote, unless another run has taken that folder since.
void ReportStoppedInput(const Options& options, std::size_t index, const InputResult& told,
                        const std::string& why, double seconds, bool started, Sink& sink);

}  // namespace fvc
