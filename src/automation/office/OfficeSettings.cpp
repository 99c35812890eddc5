#include "automation/office/OfficeSettings.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <random>

#include "automation/office/process/OfficeFolders.h"
#include "automation/office/process/OfficeProgram.h"

namespace fv::office {

std::optional<std::chrono::milliseconds> ParseSeconds(const char* text) {
  if (!text || !*text) return std::nullopt;
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(seconds) || seconds <= 0 ||
      seconds > 86400.0 * 7) {
    return std::nullopt;
  }
  return std::chrono::milliseconds(static_cast<int64_t>(std::ceil(seconds * 1000)));
}

std::string PrivatePipeName() {
  // The random part keeps a stray office of an earlier process that had the same process
  // id from being taken for ours, and another user from listening on it first.
  static const std::string name = [] {
    const std::string prefix = "folivex-" + std::to_string(getpid()) + "-";
    std::string unguessable = UnpredictablePipeName(prefix);
    if (!unguessable.empty()) return unguessable;
    std::random_device random;
    char suffix[9];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
    return prefix + suffix;
  }();
  return name;
}

std::string PageDataPath() {
  const char* path = std::getenv("FOLIVEX_PAGE_DATA");
  if (!path || !*path) return "";
  // The office that writes it has a working folder of its own.
  std::error_code ec;
  std::string absolute = std::filesystem::absolute(path, ec).string();
  return ec ? "" : absolute;
}

OfficeSettings OfficeSettings::FromEnvironment() {
  OfficeSettings s;
  const char* named = std::getenv("FOLIVEX_OFFICE_PIPE");
  const std::string pipe = named ? named : "";
  s.pipeNamed = !pipe.empty();
  s.pipe = s.pipeNamed ? pipe : PrivatePipeName();
  s.tempFolder = PrivateFolderPath();
  s.profileTemplate = ProfileTemplatePath();
  // By default the office whose UNO libraries the server is built with.
  const std::string program = ConfiguredOfficeProgram();
  s.soffice = ResolveOfficeBinary(
      program.empty() ? std::string(FOLIVEX_OFFICE_PROGRAM) + "/soffice.bin" : program);
  if (auto t = ParseSeconds(std::getenv("FOLIVEX_OFFICE_TIMEOUT"))) s.callTimeout = *t;
  if (auto t = ParseSeconds(std::getenv("FOLIVEX_OFFICE_LOAD_TIMEOUT"))) s.loadTimeout = *t;
  if (auto t = ParseSeconds(std::getenv("FOLIVEX_OFFICE_START_TIMEOUT"))) s.startTimeout = *t;
  return s;
}

}  // namespace fv::office
