// Which office program is started. The user names it once, in FOLIVEX_SOFFICE, for both the
// office server and the command-line host; each then takes what it needs of it.
#pragma once

#include <string>

namespace fv::office {

// The office program named in FOLIVEX_SOFFICE; empty when it is not set.
std::string ConfiguredOfficeProgram();

// The soffice the command-line host starts: the configured program when it is set (empty
// when that cannot be run), else the first "soffice" on the PATH; empty when there is none.
// Started as it is: the launcher script sets up the office's environment for it.
std::string FindSoffice();

// The office binary the server starts for `program`: a launcher script named soffice is
// replaced by the soffice.bin beside the file it resolves to, so that the process the server
// starts, watches and kills is the office itself. A path that does not resolve is kept.
std::string ResolveOfficeBinary(const std::string& program);

}  // namespace fv::office
