/*
 * Chooses which office executable to start. A program named in FOLIVEX_SOFFICE takes precedence;
 * otherwise the first executable soffice on PATH is used. ResolveOfficeBinary then turns a
 * launcher path into the soffice.bin beside the file it resolves to.
 */
#include "automation/office/process/OfficeProgram.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace fv::office {

namespace fs = std::filesystem;

std::string ConfiguredOfficeProgram() {
  const char* named = std::getenv("FOLIVEX_SOFFICE");
  return named ? named : "";
}

std::string FindSoffice() {
  if (const std::string named = ConfiguredOfficeProgram(); !named.empty()) {
    // A configured program that cannot be executed yields an empty result rather than a search of
    // PATH.
    return access(named.c_str(), X_OK) == 0 ? named : "";
  }
  const char* path = std::getenv("PATH");
  // Without PATH, /usr/bin and then /bin are searched.
  std::istringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // An empty PATH entry means the current folder, so "a::b" also tries ./soffice.
    const std::string candidate = (folder.empty() ? "." : folder) + "/soffice";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::string ResolveOfficeBinary(const std::string& program) {
  std::error_code ec;
  const fs::path real = fs::canonical(program, ec);
  if (ec) return program;
  if (real.filename() == "soffice.bin") return real.string();
  const fs::path beside = real.parent_path() / "soffice.bin";
  if (fs::exists(beside, ec)) return beside.string();
  return real.string();
}

}  // namespace fv::office
