/*
 * Turns PageData into its JSON text and writes that text to a file in one go. The keys come out in
 * a fixed order: format, version, office, title, page_count, then the arrays of pages, headings
 * and files, each entry in the order the vectors hold.
 */
#include "automation/office/PageDataFile.h"

#include <nlohmann/json.hpp>

#include "automation/office/FileWriting.h"

namespace fv::office {

namespace {

// An absent file or id is written as JSON null rather than left out.
nlohmann::json TextOrNull(const std::optional<std::string>& text) {
  return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

}  // namespace

std::string PageDataJson(const PageData& data) {
  nlohmann::ordered_json out;
  out["format"] = "folivex-page-data";
  out["version"] = 1;
  out["office"] = {{"name", data.officeName}, {"version", data.officeVersion}};
  out["title"] = data.title;
  out["page_count"] = data.pageCount;
  auto& pages = out["pages"] = nlohmann::ordered_json::array();
  for (const auto& page : data.pages) {
    pages.push_back(
        {{"page_number", page.number}, {"page_label", page.label}, {"continues", page.continues}});
  }
  auto& headings = out["headings"] = nlohmann::ordered_json::array();
  for (const auto& heading : data.headings) {
    headings.push_back({{"level", heading.level},
                        {"text", heading.text},
                        {"page_number", heading.page},
                        {"file", TextOrNull(heading.file)},
                        {"id", TextOrNull(heading.id)}});
  }
  auto& files = out["files"] = nlohmann::ordered_json::array();
  for (const auto& file : data.files) {
    files.push_back(
        {{"path", file.path}, {"first_page", file.firstPage}, {"last_page", file.lastPage}});
  }
  // One space of indent per level; bytes that are not valid UTF-8 are replaced instead of making
  // dump throw, and a newline ends the file.
  return out.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Any exception thrown by WriteWholeFile reaches the caller unchanged.
void WritePageData(const std::string& path, const PageData& data) {
  WriteWholeFile(path, PageDataJson(data));
}

}  // namespace fv::office
