// Starting an office process, from any host, a threaded one too: everything the new process
// needs is made before the fork, and between fork and exec it makes only async-signal-safe
// calls. The office server and the command-line host start their offices here.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace fv::office {

// What the office is started in, so that it and the processes it starts end together when
// their group is killed.
enum class OfficeGroup {
  OwnSession,       // a session of its own (and so a process group), without a terminal
  OwnProcessGroup,  // a process group of its own in the starter's session
};

struct OfficeLaunch {
  std::vector<std::string> command;      // command[0] is the path of the program run
  std::vector<std::string> environment;  // its whole environment, "NAME=value" each
  OfficeGroup group = OfficeGroup::OwnSession;
  // The file its standard output and error go to, made afresh (mode 0600) for the caller to
  // read; /dev/null when empty. Its standard input is /dev/null.
  std::string outputFile;
};

// Starts `launch.command` without waiting for it: in the group asked for, with none of this
// process's descriptors but the three standard ones it is given, with no signal blocked and
// SIGPIPE and SIGCHLD as a new program has them, and killed when the thread that started it
// ends (the host too, even by SIGKILL). A program that cannot be run exits with status 127.
// Returns its process id, or -1 with `error` saying why it could not be started.
pid_t LaunchOffice(const OfficeLaunch& launch, std::string& error);

}  // namespace fv::office
