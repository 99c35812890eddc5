// Knocking once on a Unix socket file: whether something accepts a connection there, and who.
// How the command waits for its office's pipe, and how the trust in a pipe is checked.
#pragma once

#include <sys/socket.h>

#include <string>

namespace fv::office {

// Connects to the socket at `socketPath` and hangs up at once. True when that connected and,
// with `peer`, the process that accepted was told (its credentials in `*peer`). False, with
// `why` set, when it did not; a path too long for a socket address is refused, never cut to
// one that names another file.
bool ProbeSocket(const std::string& socketPath, ucred* peer, std::string& why);

}  // namespace fv::office
