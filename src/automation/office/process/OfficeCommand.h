// The command lines the offices we start are started with.
#pragma once

#include <string>
#include <vector>

namespace fv::office {

// The command line of an office on the profile folder `profile` that shows nothing and asks
// nothing (headless and invisible; no logo, restore, default document or lock check); the
// caller adds what it is started for.
std::vector<std::string> QuietOfficeCommand(const std::string& soffice, const std::string& profile);

// The command line of a quiet office on `profile` that serves UNO connections on the pipe
// `pipe`: how the office server and the command-line host start the offices they work with.
std::vector<std::string> ListeningOfficeCommand(const std::string& soffice,
                                                const std::string& profile,
                                                const std::string& pipe);

// This process's environment with TMPDIR set to `temp`: an office we start keeps its
// temporary files in a folder of its own, which goes with it.
std::vector<std::string> OfficeEnvironment(const std::string& temp);

}  // namespace fv::office
