// Writing a page's file, with the system's reason when it cannot be written, as the result
// code the library's message texts know (a full disk, a name too long, a folder not there).
#pragma once

#include <string>

#include "automation/office/CallFailure.h"

namespace fv::office {

// The result code for a system error number of a failed file operation.
automation::HRESULT ResultOfFileError(int error);

// Writes `bytes` as the whole file at `path`. Throws CallFailure, with the reason's code,
// when it cannot.
void WriteWholeFile(const std::string& path, const std::string& bytes);

}  // namespace fv::office
