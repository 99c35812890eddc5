// Which process holds which Unix socket, read from /proc: how an office is found by its
// pipe, and how the socket files it would leave behind when killed are known beforehand.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace fv::office {

// The process other than this one that holds the socket of this user's pipe `name` (the
// office listening there), or -1 when there is none.
pid_t ListenerOfPipe(const std::string& name);

// The files of the Unix sockets that `leader` and all its descendants hold: an office's
// pipes, which stay behind as files when it is killed. Read while it runs.
std::vector<std::string> SocketFilesOfTree(pid_t leader);

}  // namespace fv::office
