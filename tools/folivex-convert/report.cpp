/*
 * Formats each event of an input's conversion for the Sink, either as one JSON object a line
 * headed by type, index and input, or as plain lines: file paths on standard output, everything
 * else on standard error, filtered by verbosity. AddRecord folds each library message into an
 * InputResult. When the input ends, Finished summarises that result's files, pages and errors, and
 * MissingPages adds the pages that got no file, worked out from the range and the pages recorded.
 * Finished therefore belongs after every message of an input has been added.
 */
#include "report.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "explain.h"
#include "folivex_codes.h"

namespace fvc {
namespace {

// Ordered: the fields stay in the order a reader meets them.
using Json = nlohmann::ordered_json;

// Two decimals: 1.234 prints as "1.23 s"; snprintf truncates rather than writing past the 32
// bytes.
std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", seconds);
  return text;
}

// Only a count of exactly one drops the s: "1 file", but "0 files" and "3 files".
std::string Plural(std::size_t count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// The fields every JSON line begins with.
Json JsonHead(const char* type, const InputPlan& plan) {
  return Json{{"type", type}, {"index", plan.index}, {"input", plan.input}};
}

// One JSON object a line. Text that is no UTF-8 (a file name in another encoding) is written
// with replacement characters rather than not at all.
std::string JsonLine(const Json& object) {
  // An indent of -1 keeps the object on one line; false leaves non-ASCII text as UTF-8 instead of
  // escaping it.
  return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Codes not named here still get a meaning, so every notify line carries one.
std::string NotifyMeaning(uint32_t code) {
  switch (code) {
    case FV_NOTIFY_FILE_WRITTEN:
      return "a file was written";
    case FV_NOTIFY_FINISHED:
      return "the conversion finished";
    case FV_NOTIFY_NOTHING:
      return "the conversion produced nothing";
    default:
      return "a notification the library does not document";
  }
}

// Both bounds 0 stand for every page, and a toPage of INT32_MAX stands for an open end: fromPage 3
// with toPage INT32_MAX prints "pages 3-end".
std::string ModeText(const Options& options) {
  if (!options.perPage) return "the whole document";
  if (options.fromPage == 0 && options.toPage == 0) return "every page";
  return "pages " + std::to_string(options.fromPage) + "-" +
         (options.toPage == INT32_MAX ? std::string("end") : std::to_string(options.toPage));
}

}  // namespace

const char* OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::Converted:
      return "converted";
    case Outcome::Skipped:
      return "skipped";
    case Outcome::Failed:
      return "failed";
    case Outcome::Missing:
      return "missing";
  }
  // Reached only by a value outside the four enumerators, which is then named as failed.
  return "failed";
}

// Grows runs of consecutive numbers: j advances while the next page is one more, so {1,2,3,5}
// gives "1-3, 5". A duplicate or out-of-order page ends a run instead of joining it.
std::string PageList(const std::vector<int32_t>& pages) {
  std::string out;
  for (std::size_t i = 0; i < pages.size();) {
    std::size_t j = i;
    while (j + 1 < pages.size() && pages[j + 1] == pages[j] + 1) ++j;
    if (!out.empty()) out += ", ";
    out += std::to_string(pages[i]);
    if (j > i) out += "-" + std::to_string(pages[j]);
    i = j + 1;
  }
  return out;
}

void AddRecord(InputResult& result, const MessageRecord& record) {
  if (record.message == WM_CONVERT_ERROR) {
    result.errors.push_back(record.code);
  } else if (record.message == WM_CONVERT_NOTIFY && record.code == 0 && !record.path.empty()) {
    // A file announced but not there goes to missingFiles without its page, so pages lists only
    // pages whose file was written.
    if (!record.written) {
      result.missingFiles.push_back(record.path);
      return;
    }
    result.files.push_back(record.path);
    if (record.page) result.pages.push_back(*record.page);
  }
}

std::vector<int32_t> MissingPages(const Options& options, const InputResult& result) {
  // Missing pages are told only for a failed per-page input.
  if (!options.perPage || result.outcome != Outcome::Failed) return {};
  // After 104 the pages asked for lie beyond the document's end: none of them exists.
  if (std::find(result.errors.begin(), result.errors.end(), uint32_t{FV_ERROR_RANGE}) !=
      result.errors.end())
    return {};
  // Once FV_LoadFile was called the library's normalised record is used; before that, the range
  // asked for is rebuilt from the options.
  const TConvertRange asked =
      result.result ? result.range : TConvertRange{1, options.fromPage, options.toPage};
  // Bounds in either order are sorted and the low one is clamped to 1: FromPage 5, ToPage 2 checks
  // pages 2 to 5; FromPage 0, ToPage 4 checks 1 to 4.
  const int32_t low = std::max(std::min(asked.FromPage, asked.ToPage), 1);
  const int32_t high = std::max(asked.FromPage, asked.ToPage);
  // Every page (0) or an open end: the page count is the library's to know. A range wider
  // than any document is an open end all the same.
  constexpr int32_t kMostPages = 100000;
  // A high of 0 means every page; the width cap makes FromPage 1 with ToPage INT32_MAX return
  // empty instead of listing billions of pages.
  if (high <= 0 || high - low >= kMostPages) return {};
  std::vector<int32_t> missing;
  for (int32_t page = low; page <= high; ++page) {
    if (std::find(result.pages.begin(), result.pages.end(), page) == result.pages.end()) {
      missing.push_back(page);
    }
  }
  return missing;
}

void Report::Started(const InputPlan& plan) {
  // Nothing in JSON mode or below verbose; the prefix clause appears only when a prefix is set.
  if (options_.json || !Verbose()) return;
  Line(Stream::Err, plan.input + ": converting " + ModeText(options_) + " into " + plan.folder +
                        ", the first file numbered " + std::to_string(options_.startNumber) +
                        (plan.prefix.empty() ? "" : " behind '" + plan.prefix + "'"));
}

void Report::Message(const InputPlan& plan, const MessageRecord& record) {
  const bool notify = record.message == WM_CONVERT_NOTIFY;
  // In JSON mode this line carries everything and returns before the plain output.
  if (options_.json) {
    Json line = JsonHead("message", plan);
    line["message"] = notify ? "WM_CONVERT_NOTIFY" : "WM_CONVERT_ERROR";
    line["number"] = record.message;
    // Written as signed 32-bit, the same form as the errors array in the input's JSON line.
    line["code"] = static_cast<int32_t>(record.code);
    if (notify) {
      line["meaning"] = NotifyMeaning(record.code);
      // Path, written and page belong only to a file notification, code 0.
      if (record.code == 0) {
        line["path"] = record.path;
        line["written"] = record.written;
        if (record.page) line["page"] = *record.page;
      }
    } else {
      const Explanation explanation = ExplainError(record.code);
      line["meaning"] = explanation.meaning;
      line["advice"] = explanation.advice;
    }
    Line(Stream::Out, JsonLine(line));
    return;
  }

  // Verbose mode echoes every raw message first; the lines below still follow, so an error appears
  // in both forms.
  if (Verbose()) {
    std::string text = plan.input + ": " + (notify ? "WM_CONVERT_NOTIFY " : "WM_CONVERT_ERROR ") +
                       CodeText(record.code);
    if (notify && record.code == 0) text += " " + record.path;
    Line(Stream::Err, text);
  }
  // Errors print at every verbosity, and so does a file announced but not written; only the paths
  // of written files are silenced by quiet.
  if (!notify) {
    const Explanation explanation = ExplainError(record.code);
    Line(Stream::Err, "folivex-convert: " + plan.input + ": error " + CodeText(record.code) + ": " +
                          explanation.meaning + "; " + explanation.advice);
  } else if (record.code == 0 && record.written) {
    if (!Quiet()) Line(Stream::Out, record.path);
  } else if (record.code == 0) {
    Line(Stream::Err,
         "folivex-convert: " + plan.input + ": " + record.path + " was announced but not written");
  }
}

void Report::Failure(const InputPlan& plan, const std::string& text) {
  if (options_.json) {
    Json line = JsonHead("failure", plan);
    line["text"] = text;
    Line(Stream::Out, JsonLine(line));
    return;
  }
  // Only the text's first line goes into the plain message; with no line break, npos keeps the
  // whole text.
  Line(Stream::Err, "folivex-convert: " + plan.input + ": the word processor refused a step (" +
                        text.substr(0, text.find_first_of("\r\n")) + ")");
}

void Report::Check(const InputPlan& plan, const std::string& caption, const std::string& text) {
  if (options_.json) {
    Json line = JsonHead("check", plan);
    line["caption"] = caption;
    line["text"] = text;
    // The box was answered Yes, so the answer reported is always yes.
    line["answer"] = "yes";
    Line(Stream::Out, JsonLine(line));
    return;
  }
  // The box's last line asks for an answer that the command gives itself.
  const std::string failure = text.substr(0, text.find('\n'));
  // With no newline in the text, npos keeps the whole of it.
  Line(Stream::Err, "folivex-convert: " + plan.input + ": a call to the word processor failed (" +
                        caption + failure + "); its step is ended");
}

void Report::Written(const InputPlan& plan, const char* kind, const std::string& path) {
  if (options_.json) {
    Json line = JsonHead("file", plan);
    line["kind"] = kind;
    line["path"] = path;
    Line(Stream::Out, JsonLine(line));
  } else if (!Quiet()) {
    Line(Stream::Out, path);
  }
}

void Report::Waiting(const InputPlan& plan, const std::string& holder) {
  // Silent in JSON and quiet modes alike.
  if (options_.json || Quiet()) return;
  Line(Stream::Err, "folivex-convert: " + plan.input + ": waiting for " + holder +
                        ", which writes the same files into " + plan.folder);
}

void Report::Finished(const InputPlan& plan, const InputResult& result) {
  // Computed once, for both the JSON line and the plain summary.
  const std::vector<int32_t> missingPages = MissingPages(options_, result);
  if (options_.json) {
    Json line = JsonHead("input", plan);
    line["outcome"] = OutcomeName(result.outcome);
    line["why"] = result.why;
    // Null result and range mark an input for which FV_LoadFile was never called, apart from one
    // where it returned a value.
    line["result"] = result.result ? Json(*result.result) : Json(nullptr);
    line["range"] = result.result ? Json{{"PerPage", result.range.PerPage},
                                         {"FromPage", result.range.FromPage},
                                         {"ToPage", result.range.ToPage}}
                                  : Json(nullptr);
    line["folder"] = plan.folder;
    line["prefix"] = plan.prefix;
    line["files"] = result.files;
    line["pages"] = result.pages;
    line["missing_files"] = result.missingFiles;
    line["missing_pages"] = missingPages;
    std::vector<int32_t> errors;
    // The codes are cast to signed to match each message line's code.
    for (uint32_t code : result.errors) errors.push_back(static_cast<int32_t>(code));
    line["errors"] = errors;
    line["record"] = result.record.empty() ? Json(nullptr) : Json(result.record);
    // Milliseconds are what a timing of a whole conversion can tell.
    line["seconds"] = std::round(result.seconds * 1000) / 1000;
    Line(Stream::Out, JsonLine(line));
    return;
  }

  // The raw return value and range are shown only when the call happened.
  if (Verbose() && result.result) {
    Line(Stream::Err, plan.input + ": FV_LoadFile returned " + std::to_string(*result.result) +
                          "; the range record reads PerPage " +
                          std::to_string(result.range.PerPage) + ", FromPage " +
                          std::to_string(result.range.FromPage) + ", ToPage " +
                          std::to_string(result.range.ToPage));
  }
  std::string written = Plural(result.files.size(), "file");
  // Files for pages 1, 2 and 3 give "3 files, pages 1-3"; a whole-document run gives "1 file (the
  // whole document)".
  if (!result.pages.empty()) {
    written +=
        ", " + std::string(result.pages.size() == 1 ? "page " : "pages ") + PageList(result.pages);
  } else if (!options_.perPage && !result.files.empty()) {
    written += " (the whole document)";
  }
  // A failed run asked for pages 1-4 that wrote 1 and 2 reads "2 files, pages 1-2, pages 3-4
  // missing".
  if (!missingPages.empty()) {
    written += ", " + std::string(missingPages.size() == 1 ? "page " : "pages ") +
               PageList(missingPages) + " missing";
  }
  // Missing and failed inputs print even in quiet mode; converted and skipped summaries do not.
  switch (result.outcome) {
    case Outcome::Converted:
      if (!Quiet()) Line(Stream::Err, plan.input + ": " + written + ", " + Seconds(result.seconds));
      break;
    case Outcome::Skipped:
      if (!Quiet()) Line(Stream::Err, plan.input + ": " + result.why + "; nothing written");
      break;
    case Outcome::Missing:
      Line(Stream::Err, "folivex-convert: " + plan.input + ": " + result.why);
      break;
    case Outcome::Failed:
      Line(Stream::Err, "folivex-convert: " + plan.input + ": failed: " + result.why + " (" +
                            written + ", " + Seconds(result.seconds) + ")");
      break;
  }
}

}  // namespace fvc
