// The names of the pipes the offices we start listen on.
#pragma once

#include <string>

namespace fv::office {

// Whether `name` may name an office's pipe: 1 to 80 of letters, digits, '_', '-' and '.',
// so that its socket file stays in the pipes' folder whatever file it is read from.
bool IsValidPipeName(const std::string& name);

// `prefix` followed by 128 random bits from the system's random source, in hexadecimal: a
// name that another user cannot guess and listen on first. Empty when no random bytes can be
// had (then no name is safe to use).
std::string UnpredictablePipeName(const std::string& prefix);

}  // namespace fv::office
