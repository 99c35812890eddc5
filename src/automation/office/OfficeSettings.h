// How the office server finds, starts and waits for the office: read from the environment
// each time an application object is made, so that a host may change them between files.
//
//   FOLIVEX_OFFICE_PIPE          a pipe to share: an office listening there is attached to,
//                                and a started one listens there (default: a pipe private
//                                to this process)
//   FOLIVEX_OFFICE_PROFILE       the ready-made profile that every started office gets a
//                                copy of (default: the user's cache folder)
//   FOLIVEX_SOFFICE              the office program (default: the installed soffice.bin)
//   FOLIVEX_OFFICE_TIMEOUT       seconds any one call into the office may take (60)
//   FOLIVEX_OFFICE_LOAD_TIMEOUT  seconds loading and laying out a document may take (120)
//   FOLIVEX_OFFICE_START_TIMEOUT seconds a started office has to answer (60)
//
// and each time a document is opened:
//
//   FOLIVEX_PAGE_DATA            where to write the page data file of the document's pages
//                                (PageDataFile.h), whose headings then get anchors (default:
//                                none, and the pages are as they were)
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "automation/office/process/PipeName.h"

namespace fv::office {

struct OfficeSettings {
  std::string pipe;
  bool pipeNamed = false;  // named by the host or user rather than private to the process
  std::string profileTemplate;
  std::string soffice;
  // The user's private folder, where started offices keep their copies of the profile.
  std::string tempFolder;
  std::chrono::milliseconds callTimeout{60000};
  std::chrono::milliseconds loadTimeout{120000};
  std::chrono::milliseconds startTimeout{60000};

  static OfficeSettings FromEnvironment();
};

// FOLIVEX_PAGE_DATA as an absolute file name; empty when it is not set, empty, or no file
// name.
std::string PageDataPath();

// The pipe name of this process's own office: the same for the life of the process.
std::string PrivatePipeName();

// A positive number of seconds ("90", "0.5") as a duration; nothing for anything else.
std::optional<std::chrono::milliseconds> ParseSeconds(const char* text);

}  // namespace fv::office
