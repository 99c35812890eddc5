/*
 * Picks the folders for the started offices from environment variables, falling back to /tmp paths
 * keyed by the user id. It checks a folder's owner and mode with lstat, so that a symbolic link or
 * another user's folder is refused.
 */
#include "automation/office/process/OfficeFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace fv::office {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable reads as empty, so callers treat unset and empty alike.
  return value ? value : "";
}

}  // namespace

std::string TempFolder() {
  std::string temp = Environment("TMPDIR");
  // A relative TMPDIR is ignored. Trailing slashes are trimmed, so "/var/tmp//" becomes
  // "/var/tmp", while "/" stays "/".
  if (temp.empty() || temp[0] != '/') temp = "/tmp";
  while (temp.size() > 1 && temp.back() == '/') temp.pop_back();
  return temp;
}

bool OwnedAndNotWritableByOthers(const std::string& path) {
  struct stat info;
  // lstat does not follow links, so a link to a folder fails S_ISDIR.
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string PrivateFolderPath() {
  const std::string runtime = Environment("XDG_RUNTIME_DIR");
  if (!runtime.empty() && runtime[0] == '/' && OwnedAndNotWritableByOthers(runtime)) {
    return runtime + "/folivex";
  }
  return TempFolder() + "/folivex-" + std::to_string(getuid());
}

bool MakePrivateFolder(const std::string& path, std::string& error) {
  // An existing path is accepted here; the lstat check below decides whether it may be used.
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot make " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    error = path + " is not a private folder of this user's (another user may have made it)";
    return false;
  }
  return true;
}

std::string ProfileTemplatePath() {
  // The named profile is used as given, without the absolute-path check that the other variables
  // get.
  if (std::string named = Environment("FOLIVEX_OFFICE_PROFILE"); !named.empty()) return named;
  std::string cache = Environment("XDG_CACHE_HOME");
  if (cache.empty() || cache[0] != '/') {
    const std::string home = Environment("HOME");
    // A relative XDG_CACHE_HOME is ignored. With HOME=/home/u the result is
    // /home/u/.cache/folivex/office-profile.
    cache = !home.empty() && home[0] == '/' ? home + "/.cache" : "";
  }
  if (!cache.empty()) return cache + "/folivex/office-profile";
  return PrivateFolderPath() + "/office-profile";
}

}  // namespace fv::office
