// The folder a run keeps its working files in, inside the user's private folder: a batch's
// offices' (their profiles, their temporary files, the names of their pipes) and a worker's
// links to its inputs (input_links.h); and the sweep of the folders that a killed run or
// worker left there.
#pragma once

#include <string>

namespace fvc {

// Makes the private folder unless it is there, sweeps what killed runs of this user left in
// it (SweepLeftoverRuns) and makes a folder of this run's in it. Empty, with `error` saying
// why, when the private folder fails its check or the folder cannot be made.
std::string MakeRunFolder(std::string& error);

// Removes the run folders in `privateFolder` whose run has ended without removing them, and
// the socket files of the pipes they name: only in a folder of the user's that no one else
// may write, only folders of the user's that no one else may write, only pipe names that
// keep to the pipes' folder, and only socket files of the user's.
void SweepLeftoverRuns(const std::string& privateFolder);

// Adds the pipe `name` to the pipes noted in the office folder `folder`, so that a sweep
// finds its socket file when the run is killed.
void NotePipe(const std::string& folder, const std::string& name);

}  // namespace fvc
