/*
 * Builds, writes and reads back the JSON record of one input's conversion. RecordInput drives the
 * writing side: RecordRun gathers the source's digest, the options, the outcome, its cause
 * (CauseOf) and a digest of each file written into the plan's folder, and WriteRecord then stores
 * it as PREFIXindex.json with fixed format and version keys. If either step fails, the input is
 * turned into a failure. ReadRecord parses such a file back for verification and refuses another
 * format, another version or any missing or mistyped field. The written files are digested with
 * links refused, while the source is digested following links.
 */
#include "run_record.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "automation/office/process/WholeFile.h"
#include "explain.h"
#include "folivex_codes.h"
#include "read_file.h"

#ifndef FOLIVEX_VERSION
// Goes into the record's "generator" field; a build that does not define it writes
// "folivex-convert unknown".
#define FOLIVEX_VERSION "unknown"
#endif

namespace fvc {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// ReadRecord refuses any file whose "format" or "version" differs from these two values, so a
// record with another layout needs another kVersion.
constexpr const char* kFormat = "folivex-index";
constexpr int kVersion = 1;

// Null for Cause::None, which WriteRecord stores as JSON null. ReadRecord maps null back to None,
// "document" to Document and any other string to Run.
const char* CauseName(Cause cause) {
  switch (cause) {
    case Cause::Document:
      return "document";
    case Cause::Run:
      return "run";
    case Cause::None:
      break;
  }
  return nullptr;
}

// The inverse of OutcomeName over the four outcomes. An unknown name gives none, and ReadRecord
// treats that as a damaged record.
std::optional<Outcome> OutcomeNamed(const std::string& name) {
  for (Outcome outcome :
       {Outcome::Converted, Outcome::Skipped, Outcome::Failed, Outcome::Missing}) {
    if (name == OutcomeName(outcome)) return outcome;
  }
  return std::nullopt;
}

// {"name": ..., "size": ..., "sha256": ...}
Json FileJson(const std::string& name, const FileDigest& digest) {
  return Json{{"name", name}, {"size", digest.size}, {"sha256", digest.sha256}};
}

// The names of the files in `folder`, sorted: read once for all its page files.
std::vector<std::string> SortedNames(const fs::path& folder) {
  // Sorted so that PicturesOf can find every name sharing a prefix by binary search.
  std::vector<std::string> names;
  // Listing errors are ignored: a folder that cannot be listed gives no names, so no page gets any
  // pictures.
  std::error_code failed;
  for (const auto& entry : fs::directory_iterator(folder, failed)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The pictures that page file `page` shows: files beside it (`names`, sorted) named after it
// ("000001_html_...") that its text refers to. Files of that name that it does not refer to
// are another run's.
std::vector<std::string> PicturesOf(const fs::path& page, const std::vector<std::string>& names) {
  // For example, page "000001.html" gives "000001_html_". Sorted names that share this prefix sit
  // together, so lower_bound finds the first and the loop stops at the first name without it.
  const std::string stem = page.stem().string() + "_html_";
  std::vector<std::string> pictures;
  for (auto name = std::lower_bound(names.begin(), names.end(), stem);
       name != names.end() && name->compare(0, stem.size(), stem) == 0; ++name) {
    pictures.push_back(*name);
  }
  // With no candidate, the page is not read at all.
  if (pictures.empty()) return pictures;
  // A page that cannot be read counts as empty text, so every candidate is dropped.
  const std::string text = ReadFile(page.string()).value_or("");
  std::erase_if(pictures,
                [&text](const std::string& name) { return text.find(name) == std::string::npos; });
  return pictures;
}

// Appends the file to the record in call order. On failure, `error` is prefixed with the file's
// name, as in "name: reason".
bool AddFile(RunRecord& record, const fs::path& folder, const std::string& name,
             std::string& error) {
  const auto digest = DigestOfFile((folder / name).string(), Links::Refuse, error);
  if (!digest) {
    error = name + ": " + error;
    return false;
  }
  record.files.push_back({name, *digest});
  return true;
}

}  // namespace

std::string RecordName(const std::string& prefix) {
  return prefix + "index.json";
}

// The checks run in order: a converted or skipped input has no cause; no result from FV_LoadFile,
// a failed call that WordProcessorWentAway flags, or any of the four listed error codes means Run;
// anything else means Document.
Cause CauseOf(const InputResult& result) {
  if (result.outcome == Outcome::Converted || result.outcome == Outcome::Skipped) {
    return Cause::None;
  }
  if (!result.result) return Cause::Run;  // the library did not get to its end
  // No word processor here, or no room for a page, or the word processor went away under
  // the document: another machine may do better.
  for (const std::string& call : result.calls) {
    if (WordProcessorWentAway(call)) return Cause::Run;
  }
  for (uint32_t code : result.errors) {
    if (code == FV_ERROR_NOT_INSTALLED || code == FV_ERROR_START || code == FV_ERROR_SAVE ||
        code == FV_ERROR_VERSION) {
      return Cause::Run;
    }
  }
  return Cause::Document;
}

std::optional<RunRecord> RecordRun(const Options& options, const InputPlan& plan,
                                   const std::string& source, const InputResult& result,
                                   const PageData* data, std::string& error) {
  RunRecord record;
  record.sourceName = fs::path(plan.input).filename().string();
  // Unlike the written files, the source is digested through links. Failing to read it leaves no
  // record at all.
  const auto digest = DigestOfFile(source, Links::Follow, error);
  if (!digest) {
    error = "cannot read the source " + source + ": " + error;
    return std::nullopt;
  }
  record.source = *digest;
  record.perPage = options.perPage;
  record.fromPage = options.fromPage;
  record.toPage = options.toPage;
  record.startNumber = options.startNumber;
  record.prefix = plan.prefix;
  record.text = options.text;
  record.markdown = options.markdown;
  record.index = options.index;
  record.browse = options.browse;
  if (data) record.pageIndex = data->index;
  record.outcome = result.outcome;
  record.cause = CauseOf(result);
  // Same split as CauseOf: 0 for converted or skipped, 1 for any other outcome.
  record.exitStatus =
      result.outcome == Outcome::Converted || result.outcome == Outcome::Skipped ? 0 : 1;
  record.why = result.why;
  record.result = result.result;
  // Library error codes come first with their explained meaning, then each failed call's text with
  // no code, which ReadRecord restores as a null code.
  for (uint32_t code : result.errors) record.failures.push_back({code, ExplainError(code).meaning});
  for (const std::string& call : result.calls) record.failures.push_back({std::nullopt, call});

  const fs::path folder = plan.folder;
  // Listed once before the loop, so every page's picture search uses the same snapshot of the
  // folder.
  const std::vector<std::string> names = SortedNames(folder);
  for (const std::string& written : result.files) {
    // After normalising, "out/./p.html" has the parent "out". Only a path whose parent equals
    // plan.folder exactly is listed, so files in subfolders are left out.
    const fs::path path = fs::path(written).lexically_normal();
    if (path.parent_path() != folder) continue;  // the folder's record lists the folder's files
    const std::string name = path.filename().string();
    if (!AddFile(record, folder, name, error)) return std::nullopt;
    for (const std::string& picture : PicturesOf(path, names)) {
      if (!AddFile(record, folder, picture, error)) return std::nullopt;
    }
    // The files made of a page are looked up by its normalised path string. They follow the page
    // and its pictures in the record.
    if (!data) continue;
    const auto made = data->madeOf.find(path.string());
    if (made == data->madeOf.end()) continue;
    for (const std::string& beside : made->second) {
      if (!AddFile(record, folder, fs::path(beside).filename().string(), error))
        return std::nullopt;
    }
  }
  // Without page data, the record ends with the pages and their pictures. With it, the alongside
  // files come last, under the same folder rule.
  if (!data) return record;
  for (const std::string& made : data->alongside) {
    const fs::path path = fs::path(made).lexically_normal();
    if (path.parent_path() != folder) continue;
    if (!AddFile(record, folder, path.filename().string(), error)) return std::nullopt;
  }
  return record;
}

std::string WriteRecord(const RunRecord& record, const std::string& folder, std::string& error) {
  // Records are ordered_json, so keys keep the order written below.
  Json files = Json::array();
  for (const RecordedFile& file : record.files) files.push_back(FileJson(file.name, file.digest));
  Json failures = Json::array();
  for (const RecordedFailure& failure : record.failures) {
    failures.push_back(
        {{"code", failure.code ? Json(*failure.code) : Json(nullptr)}, {"reason", failure.reason}});
  }
  const char* cause = CauseName(record.cause);
  Json json{
      {"format", kFormat},
      {"version", kVersion},
      {"generator", "folivex-convert " FOLIVEX_VERSION},
      {"source", FileJson(record.sourceName, record.source)},
      {"settings",
       {{"per_page", record.perPage},
        {"from_page", record.fromPage},
        {"to_page", record.toPage},
        {"start", record.startNumber},
        {"prefix", record.prefix},
        {"text", record.text},
        {"markdown", record.markdown},
        {"index", record.index},
        {"browse", record.browse}}},
      {"outcome", OutcomeName(record.outcome)},
      {"cause", cause ? Json(cause) : Json(nullptr)},
      {"exit_status", record.exitStatus},
      {"why", record.why},
      {"result", record.result ? Json(*record.result) : Json(nullptr)},
      {"failures", failures},
      {"files", files},
  };
  // The --index fields are merged at the top level; a field of the same name replaces the record's
  // own.
  if (record.pageIndex.is_object()) json.update(record.pageIndex);
  const std::string path = (fs::path(folder) / RecordName(record.prefix)).string();
  // Indented by two spaces. Invalid UTF-8 in names or reasons is replaced instead of throwing, and
  // the text ends with a newline.
  const std::string text = json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
  // A non-zero return is an errno value, turned into text by strerror.
  if (const int failed = fv::office::WriteFileWhole(path, text)) {
    error = "cannot write the record " + path + ": " + std::strerror(failed);
    return "";
  }
  return path;
}

// The record is built from `result` as it stands before any failure here, so it keeps the earlier
// outcome.
void RecordInput(const Options& options, const InputPlan& plan, const std::string& source,
                 InputResult& result, Report& report, const PageData* data) {
  std::string error;
  const auto record = RecordRun(options, plan, source, result, data, error);
  const std::string path = record ? WriteRecord(*record, plan.folder, error) : "";
  if (path.empty()) {
    // With an empty `why`, it becomes "no record: <error>"; otherwise that text is appended after
    // "; ".
    result.outcome = Outcome::Failed;
    result.why += (result.why.empty() ? "" : "; ") + std::string("no record: ") + error;
    return;
  }
  result.record = path;
  report.Written(plan, "index", path);
}

// Reads only what WriteRecord writes; pageIndex is not restored.
std::optional<RunRecord> ReadRecord(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  // Parsed without exceptions, so text that is not JSON comes back as a discarded value instead of
  // throwing.
  const Json json = Json::parse(in, nullptr, false);
  if (json.is_discarded()) {
    error = "damaged: no JSON";
    return std::nullopt;
  }
  if (!json.is_object() || json.value("format", "") != kFormat) {
    error = "not a record of folivex-convert";
    return std::nullopt;
  }
  if (json.value("version", 0) != kVersion) {
    error = "a record of another version (" + json.value("version", Json(nullptr)).dump() + ")";
    return std::nullopt;
  }
  // at() throws on a missing key and get() throws on a wrong type; each such failure ends in the
  // single "damaged" error below.
  try {
    RunRecord record;
    const Json& source = json.at("source");
    record.sourceName = source.at("name").get<std::string>();
    record.source = {source.at("size").get<std::uint64_t>(),
                     source.at("sha256").get<std::string>()};
    const Json& settings = json.at("settings");
    record.perPage = settings.at("per_page").get<bool>();
    record.fromPage = settings.at("from_page").get<int32_t>();
    record.toPage = settings.at("to_page").get<int32_t>();
    record.startNumber = settings.at("start").get<int32_t>();
    record.prefix = settings.at("prefix").get<std::string>();
    // These four settings default to false when absent, unlike the required settings above.
    record.text = settings.value("text", false);
    record.markdown = settings.value("markdown", false);
    record.index = settings.value("index", false);
    record.browse = settings.value("browse", false);
    const auto outcome = OutcomeNamed(json.at("outcome").get<std::string>());
    if (!outcome) throw std::invalid_argument("outcome");
    record.outcome = *outcome;
    const Json& cause = json.at("cause");
    record.cause = cause.is_null()                          ? Cause::None
                   : cause.get<std::string>() == "document" ? Cause::Document
                                                            : Cause::Run;
    record.exitStatus = json.at("exit_status").get<int>();
    record.why = json.at("why").get<std::string>();
    if (!json.at("result").is_null()) record.result = json.at("result").get<int>();
    for (const Json& failure : json.at("failures")) {
      RecordedFailure entry{std::nullopt, failure.at("reason").get<std::string>()};
      if (!failure.at("code").is_null()) entry.code = failure.at("code").get<uint32_t>();
      record.failures.push_back(entry);
    }
    for (const Json& file : json.at("files")) {
      const std::string name = file.at("name").get<std::string>();
      // A name that leaves the folder is none of the run's files.
      const fs::path relative = fs::path(name).lexically_normal();
      if (name.empty() || relative.is_absolute() || *relative.begin() == "..") {
        throw std::invalid_argument("files");
      }
      record.files.push_back(
          {name, {file.at("size").get<std::uint64_t>(), file.at("sha256").get<std::string>()}});
    }
    return record;
  } catch (const std::exception&) {
    error = "damaged: not every field of a record is there";
    return std::nullopt;
  }
}

}  // namespace fvc
