/*
 * Checks output folders against their records for --verify. For each argument, TargetOf splits off
 * a folder and an optional input. CheckFolder chooses the records to check: the one named by the
 * expanded prefix, or every "index.json" file in the folder. It reads each record with ReadRecord
 * and compares each listed file's size and SHA-256 with the folder's, and with the source when an
 * input is given. Plain or JsonOf prints one result per record, and RunVerify returns 1 when any
 * check found a problem.
 */
#include "verify.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "run_record.h"
#include "worker.h"

namespace fvc {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

struct Target {
  std::string folder;
  std::optional<std::string> input;
};

// "FOLDER" or "FOLDER=INPUT". Either name may hold '=': the folder ends at the first '=' before
// which a folder exists (the whole argument, when it is one), else at the first '='.
Target TargetOf(const std::string& argument) {
  std::error_code failed;
  if (fs::is_directory(argument, failed)) return {argument, {}};
  const auto first = argument.find('=');
  if (first == std::string::npos) return {argument, {}};
  for (auto equals = first; equals != std::string::npos; equals = argument.find('=', equals + 1)) {
    if (fs::is_directory(argument.substr(0, equals), failed)) {
      return {argument.substr(0, equals), argument.substr(equals + 1)};
    }
  }
  return {argument.substr(0, first), argument.substr(first + 1)};
}

// The problems list is empty exactly when the record is complete. `contents` is empty when the
// record is missing or unreadable.
struct Check {
  std::string record;  // its path; empty when the folder has none
  std::optional<RunRecord> contents;
  std::vector<std::string> problems;
};

// What differs between the record's files and the folder's.
void CheckFiles(const fs::path& folder, const RunRecord& record,
                std::vector<std::string>& problems) {
  // Links are refused. When the digest fails, symlink_status separates a name that is absent
  // ("missing") from one that is present but unreadable, which includes a link.
  for (const RecordedFile& file : record.files) {
    std::string error;
    const auto found = DigestOfFile((folder / file.name).string(), Links::Refuse, error);
    std::error_code failed;
    if (!found && !fs::exists(fs::symlink_status(folder / file.name, failed))) {
      problems.push_back(file.name + " is missing");
    } else if (!found) {
      problems.push_back(file.name + " cannot be read: " + error);
    } else if (found->size != file.digest.size) {
      problems.push_back(file.name + " has " + std::to_string(found->size) +
                         " bytes, the record says " + std::to_string(file.digest.size));
    } else if (found->sha256 != file.digest.sha256) {
      problems.push_back(file.name + " differs from the record (SHA-256)");
    }
  }
}

// Follows links, as RecordRun did, and compares only size and hash. The record's source name is
// shown but never compared.
void CheckSource(const std::string& input, const RunRecord& record,
                 std::vector<std::string>& problems) {
  std::string error;
  const auto source = DigestOfFile(input, Links::Follow, error);
  if (!source) {
    problems.push_back("the input " + input + " cannot be read: " + error);
  } else if (source->size != record.source.size || source->sha256 != record.source.sha256) {
    problems.push_back("the record is of another source (" + record.sourceName + "), not " + input);
  }
}

// The records of `folder`: the one of `prefix` when given, else every one it holds.
std::vector<Check> CheckFolder(const Options& options, const Target& target) {
  const fs::path folder = target.folder;
  std::error_code failed;
  if (!fs::is_directory(folder, failed)) return {Check{"", {}, {"no such folder"}}};
  std::vector<std::string> names;
  // With a prefix given, its pattern is expanded against the input, or the folder's own name when
  // there is none. Only that one record is checked, and its absence is a problem.
  if (options.prefixGiven) {
    std::string prefix;
    ExpandPattern(options.prefix, target.input.value_or(folder.filename().string()), prefix);
    names.push_back(RecordName(prefix));
  } else {
    // RecordName("") is "index.json", so this keeps every name ending in it. Sorting gives a
    // stable output order.
    const std::string ending = RecordName("");
    for (const auto& entry : fs::directory_iterator(folder, failed)) {
      const std::string name = entry.path().filename().string();
      if (name.size() >= ending.size() &&
          name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
        names.push_back(name);
      }
    }
    std::sort(names.begin(), names.end());
  }
  std::vector<Check> checks;
  for (const std::string& name : names) {
    Check check{(folder / name).string(), {}, {}};
    std::string error;
    check.contents = ReadRecord(check.record, error);
    if (!check.contents) {
      // Another program's file of a like name is none of ours; a record we cannot read is.
      if (!options.prefixGiven && error == "not a record of folivex-convert") continue;
      // Nothing at the path gives "missing" instead of the system's error text.
      if (!fs::exists(fs::symlink_status(check.record, failed))) error = "missing";
      check.problems.push_back("the record " + name + " is " + error);
    } else {
      CheckFiles(folder, *check.contents, check.problems);
      if (target.input) CheckSource(*target.input, *check.contents, check.problems);
    }
    checks.push_back(std::move(check));
  }
  // A folder with no record at all is reported once, as incomplete.
  if (checks.empty()) checks.push_back(Check{"", {}, {"no record of a run"}});
  return checks;
}

std::string Plain(const std::string& label, const Check& check) {
  if (!check.problems.empty()) {
    std::string text = label + ": incomplete: ";
    // At most five problems are shown: with seven, the first five are followed by "; and 2 more".
    const std::size_t shown = std::min<std::size_t>(check.problems.size(), 5);
    for (std::size_t i = 0; i < shown; ++i) text += (i ? "; " : "") + check.problems[i];
    if (check.problems.size() > shown) {
      text += "; and " + std::to_string(check.problems.size() - shown) + " more";
    }
    return text;
  }
  // A complete check always has contents. A failed run can still be complete, since the folder
  // matches what its record lists.
  const RunRecord& record = *check.contents;
  std::string text = label + ": complete, " + std::to_string(record.files.size()) +
                     (record.files.size() == 1 ? " file" : " files");
  if (record.outcome == Outcome::Converted) return text + ", converted";
  if (record.outcome == Outcome::Skipped) return text + ", " + record.why;
  return text + "; the run failed (" +
         (record.cause == Cause::Document ? "the document" : "the run") + "): " + record.why;
}

Json JsonOf(const Target& target, const Check& check) {
  // Paths are made absolute and normalised. Every line has the same keys, with nulls below when
  // the record could not be read.
  Json line{{"type", "verify"},
            {"folder", fs::absolute(target.folder).lexically_normal().string()},
            {"input", target.input ? Json(*target.input) : Json(nullptr)},
            {"record", check.record.empty()
                           ? Json(nullptr)
                           : Json(fs::absolute(check.record).lexically_normal().string())},
            {"complete", check.problems.empty()},
            {"problems", check.problems}};
  if (const auto& record = check.contents) {
    line["outcome"] = OutcomeName(record->outcome);
    line["cause"] = record->cause == Cause::Document ? Json("document")
                    : record->cause == Cause::Run    ? Json("run")
                                                     : Json(nullptr);
    line["why"] = record->why;
    line["source"] = {{"name", record->sourceName},
                      {"size", record->source.size},
                      {"sha256", record->source.sha256}};
    line["files"] = record->files.size();
  } else {
    for (const char* key : {"outcome", "cause", "why", "source", "files"}) line[key] = nullptr;
  }
  return line;
}

}  // namespace

int RunVerify(const Options& options) {
  bool complete = true;
  for (const std::string& argument : options.inputs) {
    const Target target = TargetOf(argument);
    for (const Check& check : CheckFolder(options, target)) {
      // Once any check has a problem, the exit status stays 1.
      complete = complete && check.problems.empty();
      // JSON lines go to standard output for every check, complete or not, whatever the verbosity.
      if (options.json) {
        WriteAll(1,
                 JsonOf(target, check).dump(-1, ' ', false, Json::error_handler_t::replace) + "\n");
        continue;
      }
      // In plain form, Quiet hides complete checks. Complete ones go to standard output and
      // incomplete ones to standard error.
      if (check.problems.empty() && options.verbosity == Verbosity::Quiet) continue;
      std::string label = target.folder;
      if (check.contents && !check.contents->prefix.empty()) {
        label += " (prefix '" + check.contents->prefix + "')";
      }
      WriteAll(check.problems.empty() ? 1 : 2, Plain(label, check) + "\n");
    }
  }
  return complete ? 0 : 1;
}

}  // namespace fvc
