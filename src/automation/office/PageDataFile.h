// The page data file: what the command needs to know of a converted document that its page
// files do not say (the office, the pages' labels, where each heading is), written as JSON
// beside the pages when the host asks for it (FOLIVEX_PAGE_DATA). No office here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fv::office {

struct PageData {
  std::string officeName;
  std::string officeVersion;
  std::string title;  // what the page files carry in <title>, without a page's number
  int32_t pageCount = 0;
  struct Page {
    int32_t number = 0;
    std::string label;
    bool continues = false;  // its first paragraph began on the page before
  };
  std::vector<Page> pages;
  struct Heading {
    int32_t level = 1;
    std::string text;
    int32_t page = 0;
    std::optional<std::string> file;  // none: no file written holds it
    std::optional<std::string> id;
  };
  std::vector<Heading> headings;
  struct File {
    std::string path;
    int32_t firstPage = 0;
    int32_t lastPage = 0;
  };
  std::vector<File> files;
};

// The data as the file holds it: UTF-8 JSON, `format` "folivex-page-data", `version` 1. Text
// that is not UTF-8 has its bad bytes replaced.
std::string PageDataJson(const PageData& data);

// Writes the file whole at `path` (WholeFile.h). Throws CallFailure when it cannot.
void WritePageData(const std::string& path, const PageData& data);

}  // namespace fv::office
