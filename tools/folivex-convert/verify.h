// --verify: checks output folders against the records their runs wrote, so that a folder
// brought back from another machine is known to hold every file whole before it is trusted.
#pragma once

#include "options.h"

namespace fvc {

// Checks every folder named in the options' inputs ("FOLDER" or "FOLDER=INPUT") and prints a
// line (or a JSON object) for each record; 0 when every folder is complete, else 1.
int RunVerify(const Options& options);

}  // namespace fvc
