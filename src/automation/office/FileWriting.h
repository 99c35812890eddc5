// Writing a page's files into the host's output folder: whole or not at all, and never through
// a link that someone left at the file's name. The system's reason for a failure becomes a
// result code the library's message texts know (a full disk, a name too long, a folder not
// there).
#pragma once

#include <string>

#include "automation/office/CallFailure.h"

namespace fv::office {

// The result code for a system error number of a failed file operation.
automation::HRESULT ResultOfFileError(int error);

// Writes `bytes` as the whole file at `path`: into a new file of its own beside it, which
// then replaces whatever stands at `path` (a link there is replaced, not followed). A write
// that fails leaves `path` as it was and nothing beside it. Throws CallFailure, with the
// reason's code, when it cannot.
void WriteWholeFile(const std::string& path, const std::string& bytes);

// Copies the file at `from` to `to` as WriteWholeFile writes it.
void CopyWholeFile(const std::string& from, const std::string& to);

}  // namespace fv::office
