#include "browse_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

#include "DrawableBody.h"
#include "HtmlEscaped.h"
#include "automation/office/process/WholeFile.h"
#include "read_file.h"
#include "run_record.h"

namespace fvc {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// `name` (relative to the folder) as an address in an attribute: every byte but the
// unreserved ones and '/' %-escaped, which leaves nothing for HTML to read as markup.
std::string AttributeAddress(const std::string& name) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string Dump(const Json& json) {
  return ScriptSafe(json.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The page file's head with links to the previous and next page files and to the index page
// (each empty when there is none); nothing else changes. A file without a head stays as it is.
std::string WithNeighbours(std::string html, const std::string& previous, const std::string& next,
                           const std::string& index) {
  std::string lower = html;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::size_t end = lower.find("</head>");
  if (end == std::string::npos) return html;
  std::string links;
  if (!previous.empty()) links += "<link rel=\"prev\" href=\"" + AttributeAddress(previous) + "\">";
  if (!next.empty()) links += "<link rel=\"next\" href=\"" + AttributeAddress(next) + "\">";
  links += "<link rel=\"index\" href=\"" + AttributeAddress(index) + "\">\n";
  html.insert(end, links);
  return html;
}

// The pieces of one input's browsable result, written in turn; the first failure ends it.
class BrowseWriter {
 public:
  BrowseWriter(const InputPlan& plan, PageData& data, InputResult& result, Report& report)
      : plan_(plan), folder_(plan.folder), data_(data), result_(result), report_(report) {}

  void Write() {
    const Json& pages = data_.index.at("pages");
    const std::string indexName = plan_.prefix + "index.html";
    // The page files of the range, in order, each with its neighbours linked.
    std::vector<const Json*> held;
    for (const Json& page : pages) {
      if (page.at("files").is_object()) held.push_back(&page);
    }
    Json browse = Json::array();
    Json search = Json::array();
    for (std::size_t i = 0; i < held.size(); ++i) {
      const Json& page = *held[i];
      const std::string html = page["files"]["html"].get<std::string>();
      const auto bytes = Read(html);
      if (!bytes) return;
      const std::string previous = i > 0 ? Beside(Html(*held[i - 1])) : "";
      const std::string next = i + 1 < held.size() ? Beside(Html(*held[i + 1])) : "";
      if (!Put(html, WithNeighbours(*bytes, previous, next, Beside(indexName)), nullptr)) return;

      fv::pagedata::DrawableBody drawable;
      try {
        drawable = fv::pagedata::ReadDrawableBody(*bytes);
      } catch (const std::exception& failure) {
        Fail("cannot read the page file " + html + ": " + failure.what());
        return;
      }
      const Json content{{"number", page["page_number"]},
                         {"styles", drawable.styles},
                         {"lang", drawable.lang},
                         {"dir", drawable.dir},
                         {"body", drawable.body}};
      const std::string script = fs::path(html).replace_extension(".js").string();
      if (!Put(script, "folivexBrowsePage(" + Dump(content) + ");\n", &html)) return;
      scripts_[page["page_number"].get<int32_t>()] = script;

      const Json& text = page["files"]["text"];
      const auto words = text.is_string() ? Read(text.get<std::string>()) : std::string();
      if (!words) return;
      search.push_back({{"number", page["page_number"]}, {"text", *words}});
    }
    for (const Json& page : pages) {
      const auto script = scripts_.find(page["page_number"].get<int32_t>());
      browse.push_back(
          {{"number", page["page_number"]},
           {"label", page["page_label"]},
           {"html", page["files"].is_object() ? Json(Beside(Html(page))) : Json(nullptr)},
           {"script", script == scripts_.end() ? Json(nullptr) : Json(Beside(script->second))},
           {"lost", page["lost"]},
           {"headings", page["headings"]}});
    }
    const std::string searchName = plan_.prefix + "search.js";
    const std::string dataName = plan_.prefix + "browse.js";
    const Json whole{{"title", data_.index.at("title")},
                     {"page_count", data_.index.at("page_count")},
                     {"search", Beside(searchName)},
                     {"pages", browse}};
    if (!Put(searchName, "folivexBrowseSearch(" + Dump(search) + ");\n", nullptr) ||
        !Put(dataName, "window.folivexBrowse = " + Dump(whole) + ";\n", nullptr)) {
      return;
    }
    std::string viewer = kViewerTemplate;
    ReplaceAll(viewer, "<!--FOLIVEX-TITLE-->",
               fv::pagedata::HtmlEscaped(data_.index.at("title").get<std::string>()));
    ReplaceAll(viewer, "<!--FOLIVEX-DATA-->",
               "<script src=\"" + AttributeAddress(Beside(dataName)) + "\"></script>");
    Put(indexName, viewer, nullptr);
  }

 private:
  static std::string Html(const Json& page) { return page["files"]["html"].get<std::string>(); }
  // What the index page and the page files call a file: they all lie in one folder.
  static std::string Beside(const std::string& name) { return fs::path(name).filename().string(); }

  std::optional<std::string> Read(const std::string& name) {
    auto bytes = ReadFile((folder_ / name).string());
    if (!bytes) Fail("cannot read " + (folder_ / name).string() + ": " + std::strerror(errno));
    return bytes;
  }

  // Writes `bytes` as `name` in the folder, whole; a file new to the run is reported and
  // recorded: after the page file `madeOf` names, else among the files of the whole input.
  bool Put(const std::string& name, const std::string& bytes, const std::string* madeOf) {
    const fs::path path = folder_ / name;
    if (const int failed = fv::office::WriteFileWhole(path.string(), bytes)) {
      Fail("cannot write " + path.string() + ": " + std::strerror(failed));
      return false;
    }
    const bool pageFile = std::any_of(
        result_.files.begin(), result_.files.end(),
        [&path](const std::string& file) { return fs::path(file).lexically_normal() == path; });
    if (pageFile) return true;  // a page file given its links: the library's, not new
    if (madeOf) {
      data_.madeOf[(folder_ / *madeOf).lexically_normal().string()].push_back(path.string());
    } else {
      data_.alongside.push_back(path.string());
    }
    report_.Written(plan_, "browse", path.string());
    return true;
  }

  void Fail(const std::string& why) {
    result_.outcome = Outcome::Failed;
    result_.why += (result_.why.empty() ? "" : "; ") + why;
  }

  const InputPlan& plan_;
  const fs::path folder_;
  PageData& data_;
  InputResult& result_;
  Report& report_;
  std::map<int32_t, std::string> scripts_;  // page number -> its script's name
};

}  // namespace

std::string ScriptSafe(const std::string& text) {
  std::string out = text;
  ReplaceAll(out, "</", "<\\/");
  ReplaceAll(out, "<!--", "<\\!--");
  ReplaceAll(out, "\xE2\x80\xA8", "\\u2028");
  ReplaceAll(out, "\xE2\x80\xA9", "\\u2029");
  return out;
}

void WriteBrowseFiles(const InputPlan& plan, PageData& data, InputResult& result, Report& report) {
  if (!data.index.is_object() || !data.index.contains("pages")) return;
  BrowseWriter(plan, data, result, report).Write();
}

}  // namespace fvc
