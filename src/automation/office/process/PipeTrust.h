// Whether the office that answers on a pipe is the one we started: the socket files of pipes
// lie in the shared /tmp, where another user could listen first and receive what we send.
#pragma once

#include <sys/types.h>

#include <string>

namespace fv::office {

// Whether the socket file `socketPath` may be connected to as the office whose processes are
// `leader` and its descendants: the file itself (not a link) is a socket of this user's, and
// the process that accepts a probe connection on it runs as this user and is one of that
// tree (any process of this user's when `leader` is 0: an office someone else of ours
// started). False, with `why` set, when any of that does not hold or cannot be told.
bool TrustedOfficeSocket(const std::string& socketPath, pid_t leader, std::string& why);

}  // namespace fv::office
