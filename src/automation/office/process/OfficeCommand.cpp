/*
 * Builds the argument vectors for starting an office: a quiet base command, and a listening one
 * that adds a UNO pipe acceptor. It also builds an environment whose TMPDIR is replaced.
 */
#include "automation/office/process/OfficeCommand.h"

#include <unistd.h>

#include <cstring>

#include "automation/office/process/FileUrl.h"

namespace fv::office {

std::vector<std::string> QuietOfficeCommand(const std::string& soffice,
                                            const std::string& profile) {
  return {
      soffice,       "-env:UserInstallation=" + FileUrl(profile),
      "--headless",  "--invisible",
      "--nologo",    "--norestore",
      "--nodefault", "--nolockcheck",
  };
}

std::vector<std::string> ListeningOfficeCommand(const std::string& soffice,
                                                const std::string& profile,
                                                const std::string& pipe) {
  std::vector<std::string> command = QuietOfficeCommand(soffice, profile);
  command.push_back("--nofirststartwizard");
  // The pipe name, the urp protocol, and StarOffice.ComponentContext as the object that
  // UnoConnection::Resolve asks the bridge for.
  command.push_back("--accept=pipe,name=" + pipe + ";urp;StarOffice.ComponentContext");
  return command;
}

std::vector<std::string> OfficeEnvironment(const std::string& temp) {
  // TMPDIR comes first, and any inherited TMPDIR entries are skipped, so the result holds exactly
  // one.
  std::vector<std::string> environment = {"TMPDIR=" + temp};
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "TMPDIR=", 7) != 0) environment.emplace_back(*e);
  }
  return environment;
}

}  // namespace fv::office
