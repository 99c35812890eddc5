// Where the files of the offices we start live.
#pragma once

#include <string>

namespace fv::office {

// The folder for temporary files: TMPDIR when it is an absolute path, else /tmp; without a
// trailing slash.
std::string TempFolder();

// The user's private folder for the working files of the offices we start (their profile
// copies, their temporary files, the notes that name their pipes), where no other user can
// plant or change anything: folivex in XDG_RUNTIME_DIR when that is a folder of the user's
// own that no one else may write, else folivex-<uid> in TempFolder(). Only its path: see
// MakePrivateFolder.
std::string PrivateFolderPath();

// Makes `path` (mode 0700) unless it is there, and checks that it is a folder, not a link,
// owned by this user, that no one else may read or write. False, with `error` saying why,
// when it is not: then it must not be used.
bool MakePrivateFolder(const std::string& path, std::string& error);

// Whether `path` is a folder (not a link) owned by this user that no one else may write.
bool OwnedAndNotWritableByOthers(const std::string& path);

// The ready-made profile that started offices get a copy of: FOLIVEX_OFFICE_PROFILE when
// set, else folivex/office-profile in the user's cache folder (XDG_CACHE_HOME, else
// ~/.cache), else office-profile in PrivateFolderPath(). The office server makes it there and
// the command-line host copies it from there, so both must read it here.
std::string ProfileTemplatePath();

}  // namespace fv::office
