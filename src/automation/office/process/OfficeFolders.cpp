#include "automation/office/process/OfficeFolders.h"

#include <unistd.h>

#include <cstdlib>

namespace fv::office {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::string TempFolder() {
  std::string temp = Environment("TMPDIR");
  if (temp.empty() || temp[0] != '/') temp = "/tmp";
  while (temp.size() > 1 && temp.back() == '/') temp.pop_back();
  return temp;
}

std::string ProfileTemplatePath() {
  if (std::string named = Environment("FOLIVEX_OFFICE_PROFILE"); !named.empty()) return named;
  std::string cache = Environment("XDG_CACHE_HOME");
  if (cache.empty() || cache[0] != '/') {
    const std::string home = Environment("HOME");
    cache = !home.empty() && home[0] == '/' ? home + "/.cache" : "";
  }
  if (!cache.empty()) return cache + "/folivex/office-profile";
  return TempFolder() + "/folivex-" + std::to_string(getuid()) + "/office-profile";
}

}  // namespace fv::office
