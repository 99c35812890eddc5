// Pages as data: each page file's text and Markdown beside it, and the index of the pages
// that goes into the input's record. Made after the library returned (until then a page
// file may be written again, when later pages settle its links), from the page files and
// the sidecar that the office server writes when asked to (FOLIVEX_PAGE_DATA): the printed
// labels, the headings with their pages and anchors, where a page continues a paragraph.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "options.h"
#include "report.h"

namespace fvc {

// Whether the options ask for any of the text, the Markdown or the index.
bool WantsPageData(const Options& options);

// The sidecar's path for an input: beside its pages, named after its prefix.
std::string SidecarPath(const InputPlan& plan);

// Asks the office server for the sidecar of the conversion about to run (none left from an
// earlier run is taken for it); Unask after the library returned.
void AskForSidecar(const std::string& path);
void UnaskSidecar();

struct PageData {
  // Each page file (absolute) with the files made of it, in the order written.
  std::map<std::string, std::vector<std::string>> madeOf;
  // Files made of all the pages (absolute), in the order written.
  std::vector<std::string> alongside;
  // The index's fields that the record takes in: "office", "title", "page_count",
  // "range_page_count", "pages" (and "whole_counts" for the whole document); null without
  // --index.
  nlohmann::ordered_json index;
};

// Makes the text and Markdown asked for beside each page file of `result`, reporting each,
// and the index when asked for; removes the sidecar. A page file that cannot be read or a
// file that cannot be written fails the input, with the reason.
PageData MakePageData(const Options& options, const InputPlan& plan, const std::string& sidecar,
                      InputResult& result, Report& report);

}  // namespace fvc
