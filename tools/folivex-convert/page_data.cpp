/*
 * Turns the page data that the office server writes to a sidecar JSON file into what --text,
 * --markdown and --index ask for. Before the conversion, the caller builds the sidecar path with
 * SidecarPath and calls AskForSidecar, which removes any old file there and publishes the path in
 * the FOLIVEX_PAGE_DATA environment variable; UnaskSidecar withdraws it. Afterwards, MakePageData
 * reads and deletes the sidecar, reads back every page file the conversion wrote through
 * fv::pagedata::ReadPage, and writes the .txt and .md beside each one. With --index, it also
 * builds the index JSON from the sidecar's pages, headings and files. Failures are recorded on the
 * InputResult, with their reasons appended.
 */
#include "page_data.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "PageData.h"
#include "automation/office/process/WholeFile.h"
#include "explain.h"
#include "read_file.h"
#include "folivex_codes.h"

namespace fvc {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr const char* kSidecarVariable = "FOLIVEX_PAGE_DATA";
// Levels are clamped to 1..kDeepestHeading when the sidecar is read, so HeadingTrail's index level
// - 1 always lies inside its array.
constexpr int kDeepestHeading = 9;

// What the office server tells of the document's pages (docs/pages-as-data.md).
struct Sidecar {
  struct Page {
    std::string label;
    bool continues = false;
  };
  struct Heading {
    int level = 1;
    std::string text;
    int32_t page = 0;
    std::string file;  // absolute; empty when no page file holds it
    std::string id;
  };
  struct File {
    std::string path;
    // The defaults 0 and -1 describe an empty range, which holds no page.
    int32_t first = 0;
    int32_t last = -1;
  };
  Json office;
  std::string title;
  int32_t pageCount = 0;
  std::vector<Page> pages;  // page n at n - 1
  std::vector<Heading> headings;
  std::vector<File> files;
};

std::string StringOrEmpty(const Json& value) {
  return value.is_string() ? value.get<std::string>() : std::string();
}

std::optional<Sidecar> ReadSidecar(const std::string& path, std::string& error) {
  const auto bytes = ReadFile(path);
  if (!bytes) {
    error = "the office server wrote no page data (" + path + ": " + std::strerror(errno) + ")";
    return std::nullopt;
  }
  // Parsed with exceptions off, so invalid JSON comes back as a discarded value instead of
  // throwing.
  const Json json = Json::parse(*bytes, nullptr, false);
  try {
    // value() throws on a JSON value that is not an object, and at() and get() throw on missing
    // keys or wrong types; the catch below turns every one of them into a single "damaged" error.
    if (json.is_discarded() || json.value("format", "") != "folivex-page-data") {
      throw std::invalid_argument("format");
    }
    Sidecar sidecar;
    sidecar.office = json.at("office");
    // "title" and the headings' "file" and "id" may hold any value; anything that is not a string
    // becomes "".
    sidecar.title = StringOrEmpty(json.at("title"));
    sidecar.pageCount = json.at("page_count").get<int32_t>();
    for (const Json& page : json.at("pages")) {
      sidecar.pages.push_back(
          {page.at("page_label").get<std::string>(), page.at("continues").get<bool>()});
    }
    for (const Json& heading : json.at("headings")) {
      sidecar.headings.push_back(
          {std::clamp(heading.at("level").get<int>(), 1, kDeepestHeading),
           heading.at("text").get<std::string>(), heading.at("page_number").get<int32_t>(),
           StringOrEmpty(heading.at("file")), StringOrEmpty(heading.at("id"))});
    }
    for (const Json& file : json.at("files")) {
      // Normalised so that these paths compare equal to the normalised paths of result.files in
      // MakePageData.
      sidecar.files.push_back({fs::path(file.at("path").get<std::string>()).lexically_normal(),
                               file.at("first_page").get<int32_t>(),
                               file.at("last_page").get<int32_t>()});
    }
    return sidecar;
  } catch (const std::exception&) {
    error = "the office server's page data is damaged (" + path + ")";
    return std::nullopt;
  }
}

// `path` named from `folder`, where the index lies.
std::string NameIn(const fs::path& folder, const fs::path& path) {
  // Example: folder "/out" and path "/out/a/p1.htm" give "a/p1.htm", with '/' as the separator on
  // any platform.
  return path.lexically_normal().lexically_relative(folder).generic_string();
}

Json NameOrNull(const fs::path& folder, const std::string& path) {
  return path.empty() ? Json(nullptr) : Json(NameIn(folder, path));
}

// What one page file gave, and what was made of it.
struct MadeFile {
  fv::pagedata::PageContent content;
  std::string text;      // the .txt written, or empty
  std::string markdown;  // the .md written, or empty
};

Json CountsJson(const fv::pagedata::PageContent& content) {
  return Json{{"characters", content.characters},
              {"words", content.words},
              {"tables", content.tables},
              {"pictures", content.pictures}};
}

// The headings in force at each page's start: for each level, the last heading of that level
// on an earlier page; a heading clears every deeper level after it.
class HeadingTrail {
 public:
  // Keeps a reference to the headings, so their vector must outlive the trail.
  explicit HeadingTrail(const std::vector<Sidecar::Heading>& headings) : headings_(headings) {}

  // The trail at the start of `page`; pages are asked for in increasing order.
  Json At(int32_t page, const fs::path& folder) {
    // Worked example: headings are H1 on page 2, H2 on page 3 and H1 on page 5. At(4) gives [H1 of
    // page 2, H2 of page 3]; At(6) takes in the page 5 H1, which clears level 2, and gives [H1 of
    // page 5]. Headings are consumed in their vector order.
    while (next_ < headings_.size() && headings_[next_].page < page) {
      const Sidecar::Heading& heading = headings_[next_++];
      // A heading on page 0 or below is still consumed, because 0 is less than any page asked for,
      // but it never enters the trail.
      if (heading.page <= 0) continue;  // not laid out: on no page
      levels_[heading.level - 1] = &heading;
      std::fill(levels_.begin() + heading.level, levels_.end(), nullptr);
    }
    Json trail = Json::array();
    for (const Sidecar::Heading* heading : levels_) {
      if (!heading) continue;
      trail.push_back({{"level", heading->level},
                       {"text", heading->text},
                       {"page_number", heading->page},
                       {"html", NameOrNull(folder, heading->file)},
                       {"id", heading->file.empty() ? Json(nullptr) : Json(heading->id)}});
    }
    return trail;
  }

 private:
  const std::vector<Sidecar::Heading>& headings_;
  std::size_t next_ = 0;
  std::array<const Sidecar::Heading*, kDeepestHeading> levels_{};
};

// The first and last page of the range written: the library's record after the call holds
// the normalised bounds, 0 or one beyond the end standing for the end.
std::pair<int32_t, int32_t> WrittenRange(const Options& options, const InputResult& result,
                                         int32_t pageCount) {
  // A whole-document conversion covers every page, whatever --pages said.
  if (!options.perPage) return {1, pageCount};
  // The library's range is used only when result.result is set; otherwise the range asked for on
  // the command line is used.
  const TConvertRange asked =
      result.result ? result.range : TConvertRange{1, options.fromPage, options.toPage};
  int32_t low = std::max(std::min(asked.FromPage, asked.ToPage), 1);
  int32_t high = std::max(asked.FromPage, asked.ToPage);
  // Worked examples, for a 10-page document: 0..0 gives 1..10, and 7..3 gives 3..7. 12..15 cuts
  // high to 10 and low to min(12, 11) = 11, so 11..10 is an empty range, counted as 0 pages.
  if (high <= 0 || high > pageCount) high = pageCount;
  return {std::min(low, high + 1), high};
}

// Why a page of the range has no file.
std::string WhyLost(const InputResult& result) {
  // A paste error takes precedence over the general outcome; it names the first recorded call,
  // when there is one.
  for (uint32_t code : result.errors) {
    if (code == FV_ERROR_PASTE) {
      std::string why = "error " + CodeText(code) + ": " + ExplainError(code).meaning;
      if (!result.calls.empty()) why += " (" + result.calls.front() + ")";
      return why;
    }
  }
  return result.outcome == Outcome::Converted ? "no file holds this page"
                                              : "not written: " + result.why;
}

Json PagesJson(const Options& options, const fs::path& folder, const Sidecar& sidecar,
               const std::map<std::string, MadeFile>& made, const InputResult& result) {
  const auto [first, last] = WrittenRange(options, result, sidecar.pageCount);
  // Each page file's document pages, to find a link's page by the file it leads to.
  std::map<std::string, int32_t> firstPageOf;
  for (const Sidecar::File& file : sidecar.files) firstPageOf.emplace(file.path, file.first);

  HeadingTrail trail(sidecar.headings);
  Json pages = Json::array();
  for (int32_t page = first; page <= last; ++page) {
    // A page beyond the sidecar's list gets its own number as its label and is marked as not
    // continuing.
    const Sidecar::Page info = page - 1 < static_cast<int32_t>(sidecar.pages.size())
                                   ? sidecar.pages[page - 1]
                                   : Sidecar::Page{std::to_string(page)};
    const Sidecar::File* holder = nullptr;
    for (const Sidecar::File& file : sidecar.files) {
      // Only files that were read back count; when several files cover the page, the last one in
      // the sidecar's list holds it.
      if (file.first <= page && page <= file.last && made.count(file.path)) holder = &file;
    }
    Json headings = Json::array();
    for (const Sidecar::Heading& heading : sidecar.headings) {
      if (heading.page != page) continue;
      headings.push_back({{"level", heading.level},
                          {"text", heading.text},
                          {"id", heading.file.empty() ? Json(nullptr) : Json(heading.id)}});
    }
    Json entry{{"page_number", page}, {"page_label", info.label}};
    if (holder) {
      const MadeFile& file = made.at(holder->path);
      const fs::path html = holder->path;
      Json pictures = Json::array();
      for (const std::string& picture : file.content.pictureFiles) {
        // Picture names are relative to the page file's folder, and are renamed here relative to
        // the index's folder.
        pictures.push_back(NameIn(folder, html.parent_path() / picture));
      }
      entry["files"] = {{"html", NameIn(folder, html)},
                        {"text", NameOrNull(folder, file.text)},
                        {"markdown", NameOrNull(folder, file.markdown)},
                        {"pictures", pictures}};
      entry["lost"] = nullptr;
    } else {
      entry["files"] = nullptr;
      entry["lost"] = WhyLost(result);
    }
    entry["headings"] = headings;
    entry["heading_trail"] = trail.At(page, folder);
    Json links = Json::array();
    // Links are followed only for per-page files. Example: for holder "/out/p000003.htm", a link
    // to "p000005.htm" resolves to "/out/p000005.htm", and its page is that file's first page, or
    // null when no file matches.
    if (holder && options.perPage) {
      const MadeFile& file = made.at(holder->path);
      for (const fv::pagedata::PageLink& link : file.content.links) {
        const std::string target =
            (fs::path(holder->path).parent_path() / link.file).lexically_normal().string();
        const auto to = firstPageOf.find(target);
        links.push_back(
            {{"href", link.href},
             {"page_number", to == firstPageOf.end() ? Json(nullptr) : Json(to->second)}});
      }
    }
    // In a whole-document conversion no page has counts of its own; the single file's counts go
    // into "whole_counts" instead.
    entry["counts"] =
        holder && options.perPage ? CountsJson(made.at(holder->path).content) : Json(nullptr);
    entry["links"] = links;
    entry["continues"] = info.continues;
    pages.push_back(std::move(entry));
  }
  return pages;
}

bool WriteBeside(const std::string& path, const std::string& bytes, std::string& error) {
  // WriteFileWhole returns 0 on success and an error number otherwise, which strerror turns into
  // text.
  if (const int failed = fv::office::WriteFileWhole(path, bytes)) {
    error = "cannot write " + path + ": " + std::strerror(failed);
    return false;
  }
  return true;
}

void Fail(InputResult& result, const std::string& why) {
  result.outcome = Outcome::Failed;
  // Reasons accumulate, joined with "; ", so an earlier reason is never lost.
  result.why += (result.why.empty() ? "" : "; ") + why;
}

}  // namespace

bool WantsPageData(const Options& options) {
  return options.text || options.markdown || options.index;
}

std::string SidecarPath(const InputPlan& plan) {
  // Example: folder "out" and prefix "a-" give "out/a-page-data.json".
  return (fs::path(plan.folder) / (plan.prefix + "page-data.json")).string();
}

void AskForSidecar(const std::string& path) {
  std::error_code ignored;
  // A sidecar left by an earlier run is removed first, so it cannot be read as this run's data; a
  // missing file is not an error.
  fs::remove(path, ignored);
  // Set in this process's environment, replacing any earlier value, so that processes started
  // after this call inherit it.
  setenv(kSidecarVariable, path.c_str(), 1);
}

void UnaskSidecar() {
  unsetenv(kSidecarVariable);
}

PageData MakePageData(const Options& options, const InputPlan& plan, const std::string& sidecar,
                      InputResult& result, Report& report) {
  PageData data;
  std::string error;
  const auto pages = ReadSidecar(sidecar, error);
  std::error_code ignored;
  // Removed whether or not it could be read.
  fs::remove(sidecar, ignored);
  if (!pages) {
    // A document the office could not open has no pages to tell of.
    if (result.outcome == Outcome::Converted || !result.files.empty()) Fail(result, error);
    return data;
  }

  std::map<std::string, MadeFile> made;
  // Normalised to match the sidecar's paths, which is how headings are matched to their file and
  // files to their pages.
  for (const std::string& written : result.files) {
    const std::string path = fs::path(written).lexically_normal().string();
    const auto html = ReadFile(path);
    if (!html) {
      Fail(result, "cannot read the page file " + path + ": " + std::strerror(errno));
      return data;
    }
    std::vector<fv::pagedata::HeadingAnchor> anchors;
    for (const Sidecar::Heading& heading : pages->headings) {
      if (heading.file == path) anchors.push_back({heading.id, heading.level});
    }
    MadeFile file;
    try {
      file.content = fv::pagedata::ReadPage(*html, anchors, options.perPage);
    } catch (const std::exception& failure) {
      Fail(result, "cannot read the page file " + path + ": " + failure.what());
      return data;
    }
    // An entry is made for every page file, even when neither .txt nor .md is wanted.
    std::vector<std::string>& besides = data.madeOf[path];
    // Text first, then Markdown, each only when asked for. A write failure stops the whole input,
    // so files already written stay listed with the report.
    for (const auto& [wanted, extension, bytes, kind, into] :
         {std::tuple{options.text, ".txt", &file.content.text, "text", &file.text},
          std::tuple{options.markdown, ".md", &file.content.markdown, "markdown",
                     &file.markdown}}) {
      if (!wanted) continue;
      // For example, "p000001.htm" becomes "p000001.txt" beside it.
      const std::string beside = fs::path(path).replace_extension(extension).string();
      if (!WriteBeside(beside, *bytes, error)) {
        Fail(result, error);
        return data;
      }
      *into = beside;
      besides.push_back(beside);
      report.Written(plan, kind, beside);
    }
    made.emplace(path, std::move(file));
  }

  if (!options.index) return data;
  const fs::path folder = plan.folder;
  const auto [first, last] = WrittenRange(options, result, pages->pageCount);
  data.index = Json{{"office", pages->office},
                    {"title", pages->title},
                    {"page_count", pages->pageCount},
                    {"range_page_count", std::max(last - first + 1, 0)},
                    {"pages", PagesJson(options, folder, *pages, made, result)}};
  if (!options.perPage && !made.empty()) {
    // A whole-document conversion makes a single page file; the first map entry is that file.
    data.index["whole_counts"] = CountsJson(made.begin()->second.content);
  }
  return data;
}

}  // namespace fvc
