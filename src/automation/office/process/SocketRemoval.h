// Removing the socket files that offices leave behind: they lie in the shared /tmp, where a
// name may have been taken over by another user's file or a link since.
#pragma once

#include <string>

namespace fv::office {

// Removes `path` when it is a socket of this user's: never another user's file, nor what a
// link there points at.
void RemoveOwnSocket(const std::string& path);

}  // namespace fv::office
