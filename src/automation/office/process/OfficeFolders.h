// Where the files of the offices we start live.
#pragma once

#include <string>

namespace fv::office {

// The folder for temporary files: TMPDIR when it is an absolute path, else /tmp; without a
// trailing slash.
std::string TempFolder();

// The ready-made profile that started offices get a copy of: FOLIVEX_OFFICE_PROFILE when
// set, else folivex/office-profile in the user's cache folder (XDG_CACHE_HOME, else
// ~/.cache), else folivex-<uid>/office-profile in TempFolder(). The office server makes it
// there and the command-line host copies it from there, so both must read it here.
std::string ProfileTemplatePath();

}  // namespace fv::office
