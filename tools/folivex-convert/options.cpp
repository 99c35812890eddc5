/*
 * Parses the command line into Options with getopt_long, checking every value and every
 * combination of options before anything runs, and returns each problem as a one-line usage error
 * instead of exiting. ParseCommandLine reads the options in order and passes numbers to
 * ParseInteger, page ranges to ParsePages and colours to ParseColor. It then takes the remaining
 * arguments as inputs and applies the rules for --verify and for option combinations. Last,
 * CheckOutputsDistinct expands --output and --prefix through ExpandPattern for each input and
 * refuses two inputs that would land on one folder and prefix. HelpText and VersionText return
 * fixed texts.
 */
#include "options.h"

#include <getopt.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#ifndef FOLIVEX_VERSION
// Used when the build defines no version; it must stay a string literal, because VersionText joins
// it to the literals around it.
#define FOLIVEX_VERSION "unknown"
#endif

namespace fvc {
namespace {

// A whole decimal number within [low, high]; nothing else in the text.
bool ParseInteger(const std::string& text, long long low, long long high, long long& value) {
  // Refused here because strtoll on "" leaves `end` at the terminating null, so an empty value
  // would otherwise pass as 0.
  if (text.empty()) return false;
  // strtoll sets errno only on overflow and never clears it, so a leftover value from an earlier
  // call must not be read as a failure.
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(text.c_str(), &end, 10);
  // For example, "12x" stops `end` at 'x', and "99999999999999999999" sets ERANGE; both are
  // refused.
  if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

// Always yields one more item than there are separators: "" gives one empty item, and "a,,b,"
// gives four, the last of them empty.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> items(1);
  for (char c : text) {
    if (c == separator) {
      items.emplace_back();
    } else {
      items.back() += c;
    }
  }
  return items;
}

bool ParsePage(const std::string& text, int32_t& page) {
  // Digits only, so "+5", "-5" and " 5", which strtoll would take, are refused; an empty text
  // passes this check, but ParseInteger refuses it.
  if (text.find_first_not_of("0123456789") != std::string::npos) return false;
  long long value = 0;
  if (!ParseInteger(text, 1, INT32_MAX, value)) return false;
  page = static_cast<int32_t>(value);
  return true;
}

// Whether `pattern` (checked by ExpandPattern) holds a %n.
bool UsesInputName(const std::string& pattern) {
  // Skips the character after each '%', so "%%n" is a per cent sign followed by a plain 'n' and
  // returns false. A lone trailing '%' is never examined, because ExpandPattern refuses it first.
  for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    if (pattern[++i] == 'n') return true;
  }
  return false;
}

// A name that %n can stand for in a path: one that names a file or folder of its own in the
// folder it lands in. "..", "." and "" would put the pages above or into another folder.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The key under which an input's files land: its folder and its prefix.
std::string OutputKey(const Options& options, const std::string& input, std::string& error) {
  // Returns an empty key on every failure and sets `error`; on success the key is never empty,
  // since the folder part is not.
  std::string folder, prefix;
  if (!ExpandPattern(options.outputFolder, input, folder)) {
    error = "--output: use %n for the input's name and %% for a per cent sign";
    return "";
  }
  if (!ExpandPattern(options.prefix, input, prefix)) {
    error = "--prefix: use %n for the input's name and %% for a per cent sign";
    return "";
  }
  // The last extension is dropped: "in/Report.v2.docx" gives "Report.v2". An input of ".." keeps
  // ".." as its stem and is refused below.
  const std::string name = std::filesystem::path(input).stem().string();
  // The name is checked only when %n actually appears, so a batch with fixed folders and prefixes
  // accepts any input name.
  if ((UsesInputName(options.outputFolder) || UsesInputName(options.prefix)) &&
      !IsPlainName(name)) {
    error = "'" + input + "': %n would be '" + name +
            "', which names no file or folder of its own; rename the input or leave %n out";
    return "";
  }
  if (prefix.find('/') != std::string::npos) {
    error = "--prefix may not hold a '/'; name the folder with --output";
    return "";
  }
  if (folder.empty()) {
    error = "--output names no folder";
    return "";
  }
  // Made absolute and normalised so that "out" and "./out" give one key and are caught as one
  // folder.
  const auto absolute = std::filesystem::absolute(folder).lexically_normal();
  // A '\0' cannot occur in either part, so it keeps the two parts apart: without it, folder
  // "/x/ab" with prefix "" and folder "/x/a" with prefix "b" would give one key.
  return absolute.string() + '\0' + prefix;
}

// Two inputs that would write the same file names into the same folder would overwrite each
// other's pages: refuse before anything is converted.
bool CheckOutputsDistinct(const Options& options, std::string& error) {
  // Maps each key to the first input that claimed it. The pointers point into options.inputs,
  // which this loop does not change, so they stay valid. An input given twice collides with
  // itself.
  std::map<std::string, const std::string*> owners;
  for (const std::string& input : options.inputs) {
    const std::string key = OutputKey(options, input, error);
    if (key.empty()) return false;
    auto [it, inserted] = owners.emplace(key, &input);
    if (!inserted) {
      error = "'" + *it->second + "' and '" + input +
              "' would write the same files; put %n in --output or --prefix "
              "(for example -p '%n-' or -o 'out/%n')";
      return false;
    }
  }
  return true;
}

// Each long option returns the letter in its fourth field. Letters missing from the short option
// string (P, W, c, J, O, T, N, Y, t, m, x, B) can be reached only by their long names. The null
// entry ends the table, and LongName relies on it.
const option kLongOptions[] = {
    {"output", required_argument, nullptr, 'o'},  {"prefix", required_argument, nullptr, 'p'},
    {"start", required_argument, nullptr, 'n'},   {"per-page", no_argument, nullptr, 'P'},
    {"whole", no_argument, nullptr, 'W'},         {"pages", required_argument, nullptr, 'r'},
    {"colors", required_argument, nullptr, 'c'},  {"jobs", required_argument, nullptr, 'j'},
    {"json", no_argument, nullptr, 'J'},          {"quiet", no_argument, nullptr, 'q'},
    {"verbose", no_argument, nullptr, 'v'},       {"office", required_argument, nullptr, 'O'},
    {"timeout", required_argument, nullptr, 'T'}, {"no-wait", no_argument, nullptr, 'N'},
    {"verify", no_argument, nullptr, 'Y'},        {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},       {"text", no_argument, nullptr, 't'},
    {"markdown", no_argument, nullptr, 'm'},      {"index", no_argument, nullptr, 'x'},
    {"browse", no_argument, nullptr, 'B'},        {nullptr, 0, nullptr, 0},
};

// "--output" for 'o': how the help names the option.
std::string LongName(int c) {
  // Every letter ParseCommandLine passes in has an entry, so the "-c" fallback below is not
  // reached from there.
  for (const option* o = kLongOptions; o->name; ++o) {
    if (o->val == c) return std::string("--") + o->name;
  }
  return std::string("-") + static_cast<char>(c);
}

}  // namespace

// "5" gives 5..5, "3-" gives 3..INT32_MAX, "-7" gives 1..7, and "7-3" is kept as 7..3. "0-5" is
// refused because pages start at 1.
bool ParsePages(const std::string& text, int32_t& fromPage, int32_t& toPage) {
  // Only the first dash splits, so in "3-7-9" the second part "7-9" fails the digits-only check in
  // ParsePage.
  const auto dash = text.find('-');
  if (dash == std::string::npos) {
    if (!ParsePage(text, fromPage)) return false;
    toPage = fromPage;
    return true;
  }
  const std::string first = text.substr(0, dash), second = text.substr(dash + 1);
  // A lone "-" names no page at all and is refused.
  if (first.empty() && second.empty()) return false;
  // An open start is page 1; an open end is any page beyond the last, which the library
  // cuts to the page count. (A 0 would not do: the library reads "3-0" as pages 1 to 3.)
  fromPage = 1;
  toPage = INT32_MAX;
  if (!first.empty() && !ParsePage(first, fromPage)) return false;
  if (!second.empty() && !ParsePage(second, toPage)) return false;
  return true;
}

// Worked example: "#ff8000" reads as 0xFF8000, so red is 0xFF, green 0x80 and blue 0x00, and the
// result is 0x0080FF in the 0x00BBGGRR layout.
bool ParseColor(const std::string& text, int32_t& color) {
  if (text.size() == 7 && text[0] == '#') {
    char* end = nullptr;
    const unsigned long rgb = std::strtoul(text.c_str() + 1, &end, 16);
    // strtoul accepts a leading sign, which a colour must not have, so a sign right after '#' is
    // refused explicitly.
    if (*end != '\0' || text[1] == '-' || text[1] == '+') return false;
    const uint32_t red = (rgb >> 16) & 0xFF, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
    color = static_cast<int32_t>(blue << 16 | green << 8 | red);
    return true;
  }
  // Same reason as in ParseInteger: an empty text would otherwise read as 0.
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  // Base 0 takes "0x" as hexadecimal and other text as decimal, and also reads a leading "0" as
  // octal, so "010" is 8.
  const long long value = std::strtoll(text.c_str(), &end, 0);
  // Negative values down to INT32_MIN pass as system colours; positive values stop at 0x00FFFFFF,
  // so their top byte stays zero.
  if (errno != 0 || *end != '\0' || value < INT32_MIN || value > 0x00FFFFFF) return false;
  color = static_cast<int32_t>(value);
  return true;
}

// Example: "100%%-%n" with input "a.doc" expands to "100%-a". `expanded` is cleared first, so on
// failure it holds only a partial result.
bool ExpandPattern(const std::string& pattern, const std::string& input, std::string& expanded) {
  expanded.clear();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      expanded += pattern[i];
      continue;
    }
    // A '%' at the very end has no letter after it and is refused.
    if (i + 1 >= pattern.size()) return false;
    const char next = pattern[++i];
    if (next == '%') {
      expanded += '%';
    } else if (next == 'n') {
      expanded += std::filesystem::path(input).stem().string();
    } else {
      return false;
    }
  }
  return true;
}

// Returns at the first problem it meets. Help and Version also return at once, ignoring any later
// arguments, even invalid ones.
ParsedCommandLine ParseCommandLine(int argc, char** argv) {
  ParsedCommandLine parsed;
  Options& options = parsed.options;
  // Returns a copy of `parsed` with its kind and message set, so each error path can be a single
  // return statement.
  auto usage = [&parsed](std::string message) {
    parsed.kind = ParsedCommandLine::Kind::UsageError;
    parsed.error = std::move(message);
    return parsed;
  };
  // --per-page clears wholeGiven, so of --whole and --per-page the later one wins. --pages then
  // conflicts only when the final mode is whole: "--whole --per-page --pages 3" is accepted,
  // "--pages 3 --whole" is not.
  bool pagesGiven = false, wholeGiven = false;
  // The first option that says which files a conversion writes: it does not go with --verify,
  // which reads what the records say.
  std::string conversionOption;

  optind = 0;  // a fresh scan (and GNU's full reinitialisation) on every call
  opterr = 0;  // the errors are ours to word
  int c;
  // The leading ':' makes getopt_long return ':' for an option missing its value, kept apart from
  // '?' for an unknown option.
  while ((c = getopt_long(argc, argv, ":o:p:n:r:j:qvhV", kLongOptions, nullptr)) != -1) {
    // Options without a value see an empty text here.
    const std::string value = optarg ? optarg : "";
    long long number = 0;
    if (conversionOption.empty() && std::strchr("onPWrtmxB", c)) conversionOption = LongName(c);
    switch (c) {
      case 'o':
        options.outputFolder = value;
        break;
      case 'p':
        options.prefix = value;
        // Set even for an empty value, so an explicitly empty prefix can be told apart from none.
        options.prefixGiven = true;
        break;
      case 'n':
        if (!ParseInteger(value, INT32_MIN, INT32_MAX, number)) {
          return usage("--start wants a whole number, not '" + value + "'");
        }
        // Any int32 is accepted, negative numbers included.
        options.startNumber = static_cast<int32_t>(number);
        break;
      case 'P':
        options.perPage = true;
        wholeGiven = false;
        break;
      case 'W':
        options.perPage = false;
        wholeGiven = true;
        break;
      case 'r':
        // On failure the range may already be half written into options, but the parse ends with a
        // usage error, so that is never used.
        if (!ParsePages(value, options.fromPage, options.toPage)) {
          return usage(
              "--pages wants a page or a range such as 5, 3-7, 3- or -7 (pages count "
              "from 1), not '" +
              value + "'");
        }
        pagesGiven = true;
        break;
      case 'c': {
        const std::vector<std::string> items = Split(value, ',');
        std::array<int32_t, 4> colors{};
        // Exactly four items, each of which must be a valid colour; the loop stops at the first
        // bad one.
        bool good = items.size() == colors.size();
        for (std::size_t i = 0; good && i < colors.size(); ++i) {
          good = ParseColor(items[i], colors[i]);
        }
        if (!good) {
          return usage(
              "--colors wants four colours FORM,GAUGE-BACK,GAUGE-FORE,LABEL, each "
              "#rrggbb or a number 0x00BBGGRR, not '" +
              value + "'");
        }
        options.colors = colors;
        break;
      }
      case 'j':
        if (!ParseInteger(value, 1, 64, number)) {
          return usage("--jobs wants a number from 1 to 64, not '" + value + "'");
        }
        options.jobs = static_cast<int>(number);
        break;
      case 'J':
        options.json = true;
        break;
      case 'q':
        options.verbosity = Verbosity::Quiet;
        break;
      case 'v':
        options.verbosity = Verbosity::Verbose;
        break;
      case 'O':
        if (value == "batch") {
          options.office = OfficeMode::Batch;
        } else if (value == "per-file") {
          options.office = OfficeMode::PerFile;
        } else {
          return usage("--office wants 'batch' or 'per-file', not '" + value + "'");
        }
        break;
      case 'T':
        if (!ParseInteger(value, 0, 86400, number)) {
          return usage("--timeout wants seconds from 0 (no limit) to 86400, not '" + value + "'");
        }
        options.timeoutSeconds = static_cast<int>(number);
        break;
      case 'N':
        options.waitForOthers = false;
        break;
      case 't':
        options.text = true;
        break;
      case 'm':
        options.markdown = true;
        break;
      case 'x':
        options.index = true;
        break;
      case 'B':
        // --browse turns on --index and --text, and no option turns them off again, whatever order
        // the options come in.
        options.browse = options.index = options.text = true;
        break;
      case 'Y':
        options.verify = true;
        break;
      case 'h':
        parsed.kind = ParsedCommandLine::Kind::Help;
        return parsed;
      case 'V':
        parsed.kind = ParsedCommandLine::Kind::Version;
        return parsed;
      case ':':
        return usage(std::string("option '") + argv[optind - 1] + "' needs a value");
      default:
        return usage(std::string("unknown option '") + argv[optind - 1] + "'");
    }
  }
  // Whatever getopt_long left after the options are the inputs (for --verify, the folders). GNU
  // getopt_long permutes argv, so options may also come after file names.
  for (int i = optind; i < argc; ++i) options.inputs.emplace_back(argv[i]);

  // Checked before the conversion rules, because with --verify the inputs are folders, which
  // OutputKey cannot apply to.
  if (options.verify) {
    if (options.inputs.empty()) return usage("--verify: no folder to check");
    if (!conversionOption.empty()) {
      return usage("--verify checks folders and converts nothing: '" + conversionOption +
                   "' does not go with it");
    }
    return parsed;
  }
  if (options.inputs.empty()) return usage("no input file");
  if (pagesGiven && wholeGiven) {
    return usage("--pages selects pages of a per-page conversion; --whole converts every page");
  }
  if (options.browse && !options.perPage) {
    return usage("--browse shows the pages of a per-page conversion; --whole makes one file");
  }
  std::string error;
  // Runs last because it needs the final --output and --prefix, and only once every other rule has
  // passed.
  if (!CheckOutputsDistinct(options, error)) return usage(error);
  return parsed;
}

// A raw string literal, so the text prints exactly as laid out; the options it lists must match
// kLongOptions.
std::string HelpText() {
  return R"(Usage: folivex-convert [OPTION]... FILE...
  or:  folivex-convert --verify [-p PREFIX] [--json] [-q] FOLDER[=FILE]...
Convert Word documents to HTML files with the Folivex library: one file per page
(PREFIX000001.htm, PREFIX000002.htm, ...) or one file for the whole document.
Each input's folder also gets PREFIXindex.json, the record of the run: its source,
its outcome and every file written, with sizes and SHA-256.

  -o, --output=DIR      write into DIR, made when missing (default: the current folder)
  -p, --prefix=TEXT     put TEXT before the number of every file name (default: none)
  -n, --start=N         number the first file N (default: 1); page i gets N+i-1
      --per-page        one file per page (the default)
      --whole           one file for the whole document
      --pages=RANGE     convert only these pages: 5, 3-7, 3- (to the end), -7
      --colors=F,B,G,L  progress window colours: form, gauge background, gauge
                        foreground, labels; each #rrggbb or a number 0x00BBGGRR
  -j, --jobs=N          convert with N worker processes, each with its own office
                        (default: 1); results still come in input order
      --office=MODE     batch: one office per job for the whole batch (default);
                        per-file: the server starts and quits one for every file
      --timeout=SECONDS stop an input that takes longer (default: 600; 0: no limit)
      --no-wait         fail an input at once when another run is writing the same
                        files, instead of waiting for it
      --text            also write each page's text beside it (PREFIX000001.txt)
      --markdown        also write each page's Markdown beside it (PREFIX000001.md)
      --index           list the pages in PREFIXindex.json: printed numbers,
                        headings, files, counts (docs/pages-as-data.md)
      --browse          also write PREFIXindex.html, a page to read, search and
                        move through the pages (implies --index and --text)
      --json            print one JSON object per message and per input instead
      --verify          check each FOLDER against the records in it: every file
                        there, whole; with =FILE, the record's source is FILE
  -q, --quiet           print nothing but failures
  -v, --verbose         also print every message as it arrives, and the settings
  -h, --help            print this help and exit
  -V, --version         print the version and exit

In --output and --prefix, %n stands for the input's name without its extension and
%% for a per cent sign; several inputs need it unless they write into different
folders, so that no input overwrites another's files. An input whose name would make
%n empty, '.' or '..' is refused.

Two runs writing into one folder with one prefix take turns: the second waits until
the first is done with it (or, with --no-wait, fails that input).

Every file written is printed on standard output, one path a line, as it is written;
a summary per input, failures and their explanations go to standard error.

Any file the word processor reads converts as a Word document does (RTF, templates,
ODT, ...); a PDF is accepted and writes nothing.

Exit status: 0 when every input converted (or was a PDF), 1 when any input failed
or is missing, 2 for a usage error. With --verify: 0 when every folder is complete,
1 when one is not (no record, a file missing or changed, another source).

The library is loaded from FOLIVEX_LIBRARY when set, else from beside the program.
The word processor is the one registered for Word.Application (scripts/register-office.sh).
)";
}

// Adjacent string literals join at compile time, so FOLIVEX_VERSION has to be a literal.
std::string VersionText() {
  return "folivex-convert (Folivex) " FOLIVEX_VERSION "\n";
}

}  // namespace fvc
