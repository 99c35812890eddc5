// The browsable result (--browse): PREFIXindex.html, one page to read, search and move through
// the converted document, with the data it shows in script files beside it (a page opened from
// disk may load scripts but fetch nothing), and each page file linked to its neighbours and
// to that page. Made after the pages as data, from the index and the page files.
#pragma once

#include <string>

#include "page_data.h"
#include "report.h"

namespace fvc {

// The template of the index page, with its two places for the title and the data script.
extern const char* const kViewerTemplate;

// `text` made safe to stand inside a script as its source: no "</" that would end an inline
// script, no "<!--", and the line separators U+2028 and U+2029 escaped as JavaScript reads
// them in a string.
std::string ScriptSafe(const std::string& text);

// Writes the browsable result for the input of `plan`, whose pages as data `data` holds (its
// index made), reporting each file and adding it to `data` for the record. A file that cannot
// be read or written fails the input, with the reason.
void WriteBrowseFiles(const InputPlan& plan, PageData& data, InputResult& result, Report& report);

}  // namespace fvc
