// Where an office's named pipe lives: a Unix socket that the office's runtime makes.
#pragma once

#include <string>

namespace fv::office {

// The socket file of the pipe `name` of this user's offices, the one a client connects to:
// in /tmp (in /var/tmp when /tmp cannot be written), named after the user's id and the
// pipe, as the office's runtime names it. Every place that looks for, waits on or removes an
// office's pipe takes the path from here.
std::string OfficePipeSocketPath(const std::string& name);

}  // namespace fv::office
