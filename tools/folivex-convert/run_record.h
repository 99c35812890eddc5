// The record of a run: written last into each input's output folder, it names the source,
// tells the outcome and lists every file the run wrote there with its size and SHA-256, so
// that a folder copied back from another machine can be checked for what is missing or
// damaged (--verify) without the run's own output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "file_digest.h"
#include "page_data.h"
#include "options.h"
#include "report.h"

namespace fvc {

// Why an input was not converted, for whoever decides whether to convert it again.
enum class Cause {
  None,      // it was converted, or skipped
  Document,  // the library ran to its end and the word processor failed on the document:
             // converting it again anywhere fails the same way
  Run,       // the conversion did not get to its end for reasons of this run or machine: no
             // word processor, a page that could not be saved, a worker stopped or dead
};

struct RecordedFile {
  std::string name;  // relative to the record's folder
  FileDigest digest;
};

struct RecordedFailure {
  std::optional<uint32_t> code;  // an error the library sent; none for a failed call's text
  std::string reason;
};

struct RunRecord {
  std::string sourceName;  // the input's file name, without its folder
  FileDigest source;
  bool perPage = true;
  int32_t fromPage = 0, toPage = 0, startNumber = 1;
  std::string prefix;
  bool text = false, markdown = false, index = false, browse = false;
  Outcome outcome = Outcome::Failed;
  Cause cause = Cause::None;
  int exitStatus = 1;
  std::string why;
  std::optional<int> result;  // what FV_LoadFile returned
  std::vector<RecordedFailure> failures;
  std::vector<RecordedFile> files;
  nlohmann::ordered_json pageIndex;  // with --index: the index's fields (PageData::index)
};

// "PREFIXindex.json": the record's name in the output folder.
std::string RecordName(const std::string& prefix);

Cause CauseOf(const InputResult& result);

// The record of the input of `plan` converted from `source` with `result`: its source's
// digest and that of every file written into the folder, each page file followed by the
// pictures it shows and the files made of it (`data`, when there is any). None, with `error`
// set, when a file of the run cannot be read.
std::optional<RunRecord> RecordRun(const Options& options, const InputPlan& plan,
                                   const std::string& source, const InputResult& result,
                                   const PageData* data, std::string& error);

// Writes the record into the plan's folder, whole or not at all; its path, or empty with
// `error` set.
std::string WriteRecord(const RunRecord& record, const std::string& folder, std::string& error);

// Makes and writes the record of the input of `plan` and reports it as a file written. When it
// cannot, the input fails with the reason and its folder has no record.
void RecordInput(const Options& options, const InputPlan& plan, const std::string& source,
                 InputResult& result, Report& report, const PageData* data = nullptr);

// The record at `path`; none, with `error` set, when it cannot be read or is no record.
std::optional<RunRecord> ReadRecord(const std::string& path, std::string& error);

}  // namespace fvc
