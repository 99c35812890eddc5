// The command as a person and a script run it: its options, what it prints, its exit
// status, its batches and their workers, against the scripted word processor.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "Command.h"
#include "TestHost.h"
#include "registration.h"
#include "output_lock.h"

namespace fv::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterScripted({"scripted"}); }
  void TearDown() override { UnregisterForTest(); }

  void RegisterScripted(Registration registration) {
    if (registration.serverPath == "scripted")
      registration.serverPath = FOLIVEX_SCRIPTED_SERVER_PATH;
    RegisterForTest(temp_ / "registry", registration);
  }

  // A document of the scripted word processor: pages separated by form feeds.
  std::string Document(const std::string& name, const std::vector<std::string>& pages) {
    std::string text;
    for (std::size_t i = 0; i < pages.size(); ++i) text += (i ? "\f" : "") + pages[i];
    fs::create_directories(fs::path(temp_ / name).parent_path());
    return temp_.Write(name, text);
  }

  // Runs the command in the test's folder. The scripted server needs no office, so none is
  // started for a batch unless a test asks for that.
  CommandResult Convert(std::vector<std::string> arguments, CommandOptions options = {}) {
    arguments.insert(arguments.begin(), {FOLIVEX_CONVERT_PATH, "--office=per-file"});
    if (options.folder.empty()) options.folder = temp_.Path();
    options.unset.insert(options.unset.end(), {"FOLIVEX_OFFICE_PIPE", "FOLIVEX_LIBRARY"});
    return RunCommand(arguments, WithTempFolder(options));
  }

  // The user's private folder in a temporary folder of the test's own, so that what a run
  // leaves in it shows.
  CommandOptions WithTempFolder(CommandOptions options) {
    fs::create_directories(temp_ / "tmp");
    options.env["TMPDIR"] = temp_ / "tmp";
    options.unset.push_back("XDG_RUNTIME_DIR");
    return options;
  }
  std::string PrivateFolder() { return temp_ / ("tmp/folivex-" + std::to_string(getuid())); }
  // The run folders in the private folder, which hold the links to inputs.
  std::vector<std::string> RunFolders() {
    std::vector<std::string> found;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(PrivateFolder(), ignored)) {
      found.push_back(entry.path().filename().string());
    }
    return found;
  }

  std::vector<json> JsonLines(const CommandResult& result) {
    std::vector<json> objects;
    for (const auto& line : result.OutLines()) {
      objects.push_back(json::parse(line));  // throws, failing the test, on anything else
    }
    return objects;
  }

  TempFolder temp_;
};

TEST_F(CommandTest, HelpAndVersion) {
  const auto help = Convert({"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_EQ(help.out.rfind("Usage: folivex-convert", 0), 0u) << help.out;
  for (const char* option : {"--output", "--prefix", "--start", "--per-page", "--whole", "--pages",
                             "--colors", "--jobs", "--json", "--quiet", "--verbose"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  for (const char* asked : {"--version", "-V"}) {
    const auto version = Convert({asked});
    EXPECT_EQ(version.exitStatus, 0) << asked;
    EXPECT_EQ(version.out, "folivex-convert (Folivex) " FOLIVEX_VERSION "\n") << asked;
  }
  EXPECT_EQ(Convert({"-h"}).out, help.out);
}

TEST_F(CommandTest, UsageErrorsExitTwoBeforeConvertingAnything) {
  Document("a.doc", {"one"});
  Document("sub/a.doc", {"one"});
  struct Case {
    std::vector<std::string> arguments;
    std::string says;
  };
  const Case cases[] = {
      {{}, "no input file"},
      {{"-o"}, "needs a value"},
      {{"--bogus", "a.doc"}, "unknown option '--bogus'"},
      {{"--pages", "0", "a.doc"}, "--pages"},
      {{"--pages", "2-x", "a.doc"}, "--pages"},
      {{"--whole", "--pages", "2", "a.doc"}, "--pages"},
      {{"--start", "1e3", "a.doc"}, "--start"},
      {{"--jobs", "0", "a.doc"}, "--jobs"},
      {{"--colors", "1,2,3", "a.doc"}, "--colors"},
      {{"--colors", "#12345g,1,2,3", "a.doc"}, "--colors"},
      {{"--office", "shared", "a.doc"}, "--office"},
      {{"-p", "x/y", "a.doc"}, "may not hold a '/'"},
      {{"-o", "out/%q", "a.doc"}, "--output"},
      // %n would be "..": the pages would land beside out/, not in it.
      {{"-o", "out/%n", "a.doc", "...docx"}, "'...docx': %n would be '..'"},
      // Both would write out/000001.htm: the second would overwrite the first.
      {{"-o", "out", "a.doc", "sub/a.doc"}, "would write the same files"},
      {{"-o", "out/%n", "a.doc", "sub/a.doc"}, "would write the same files"},
      {{"--verify"}, "no folder to check"},
      {{"--verify", "-o", "x", "out"}, "'--output' does not go with it"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.arguments) shown += a + " ";
    const auto result = Convert(c.arguments);
    EXPECT_EQ(result.exitStatus, 2) << shown;
    EXPECT_EQ(result.out, "") << shown;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << shown << "\n" << result.err;
    EXPECT_NE(result.err.find("Try 'folivex-convert --help'"), std::string::npos) << shown;
    EXPECT_FALSE(fs::exists(temp_ / "out")) << shown;
  }
  // One office cannot serve several jobs.
  CommandOptions shared;
  shared.env["FOLIVEX_OFFICE_PIPE"] = "someone-elses";
  auto arguments = std::vector<std::string>{FOLIVEX_CONVERT_PATH, "-j", "2", "a.doc"};
  shared.folder = temp_.Path();
  const auto result = RunCommand(arguments, shared);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_NE(result.err.find("FOLIVEX_OFFICE_PIPE"), std::string::npos) << result.err;
}

TEST_F(CommandTest, PrintsEveryFileAsWrittenThenASummary) {
  Document("report.doc", {"first page", "second page", "third page"});
  const auto result = Convert({"-o", "out", "report.doc"});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  const std::string out = fs::canonical(temp_.Path()).string() + "/out/";
  // The run's record comes last, once every page is written.
  EXPECT_EQ(result.OutLines(), (std::vector<std::string>{out + "000001.htm", out + "000002.htm",
                                                         out + "000003.htm", out + "index.json"}));
  EXPECT_EQ(ListFiles(temp_ / "out"),
            (std::vector<std::string>{"000001.htm", "000002.htm", "000003.htm", "index.json"}));
  EXPECT_NE(ReadFile(out + "000002.htm").find("second page"), std::string::npos);
  ASSERT_EQ(result.ErrLines().size(), 1u) << result.err;
  EXPECT_EQ(result.ErrLines()[0].rfind("report.doc: 3 files, pages 1-3, ", 0), 0u) << result.err;

  const auto quiet = Convert({"-q", "-o", "quiet", "report.doc"});
  EXPECT_EQ(quiet.exitStatus, 0);
  EXPECT_EQ(quiet.out + quiet.err, "");
  EXPECT_EQ(ListFiles(temp_ / "quiet").size(), 4u);

  const auto verbose = Convert({"-v", "-o", "verbose", "--whole", "report.doc"});
  EXPECT_EQ(verbose.exitStatus, 0);
  EXPECT_EQ(verbose.OutLines().size(), 2u) << verbose.out;
  EXPECT_NE(verbose.err.find("report.doc: WM_CONVERT_NOTIFY 1\n"), std::string::npos)
      << verbose.err;
  EXPECT_NE(verbose.err.find("1 file (the whole document)"), std::string::npos) << verbose.err;
  EXPECT_EQ(ListFiles(temp_ / "verbose"), (std::vector<std::string>{"000001.htm", "index.json"}));
}

TEST_F(CommandTest, JsonObjectsMatchTheMessagesAndTheFiles) {
  Document("report.doc", {"one", "two", "three", "four"});
  // The bounds in either order: the library puts them in order and the record says so.
  const auto result =
      Convert({"--json", "-o", "out", "-p", "p", "-n", "10", "--pages", "3-2", "report.doc"});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const auto objects = JsonLines(result);
  ASSERT_EQ(objects.size(), 5u) << result.out;
  const std::string folder = fs::canonical(temp_.Path()).string() + "/out";
  const std::string pages[] = {"two", "three"};
  for (int i = 0; i < 2; ++i) {
    const json& m = objects[i];
    EXPECT_EQ(m["type"], "message");
    EXPECT_EQ(m["input"], "report.doc");
    EXPECT_EQ(m["message"], "WM_CONVERT_NOTIFY");
    EXPECT_EQ(m["number"], 2025);
    EXPECT_EQ(m["code"], 0);
    EXPECT_EQ(m["page"], i + 2);
    EXPECT_EQ(m["written"], true);
    // Page i is numbered start + i - 1.
    EXPECT_EQ(m["path"], folder + "/p0000" + std::to_string(11 + i) + ".htm");
    EXPECT_NE(ReadFile(m["path"]).find(pages[i]), std::string::npos);
  }
  EXPECT_EQ(objects[2]["message"], "WM_CONVERT_NOTIFY");
  EXPECT_EQ(objects[2]["code"], 1);
  EXPECT_EQ(objects[3], json({{"type", "file"},
                              {"index", 0},
                              {"input", "report.doc"},
                              {"kind", "index"},
                              {"path", folder + "/pindex.json"}}));
  const json& input = objects[4];
  EXPECT_EQ(input["type"], "input");
  EXPECT_EQ(input["outcome"], "converted");
  EXPECT_EQ(input["result"], 1);
  EXPECT_EQ(input["range"], json({{"PerPage", 1}, {"FromPage", 2}, {"ToPage", 3}}));
  EXPECT_EQ(input["files"], json({objects[0]["path"], objects[1]["path"]}));
  EXPECT_EQ(input["pages"], json({2, 3}));
  EXPECT_EQ(input["record"], folder + "/pindex.json");
  EXPECT_EQ(ListFiles(folder),
            (std::vector<std::string>{"p000011.htm", "p000012.htm", "pindex.json"}));
}

TEST_F(CommandTest, JsonReportsAFailureWithItsCodeAndMeaning) {
  Document("short.doc", {"one", "two"});
  const auto result = Convert({"--json", "-o", "out", "--pages", "5-9", "short.doc"});
  EXPECT_EQ(result.exitStatus, 1);
  const auto objects = JsonLines(result);
  ASSERT_EQ(objects.size(), 4u) << result.out;
  EXPECT_EQ(objects[0]["message"], "WM_CONVERT_ERROR");
  EXPECT_EQ(objects[0]["number"], 2026);
  EXPECT_EQ(objects[0]["code"], 104);
  EXPECT_NE(objects[0]["meaning"].get<std::string>().find("beyond"), std::string::npos);
  EXPECT_NE(objects[0]["advice"].get<std::string>().find("--pages"), std::string::npos);
  EXPECT_EQ(objects[1]["message"], "WM_CONVERT_NOTIFY");
  EXPECT_EQ(objects[1]["code"], -1);
  EXPECT_EQ(objects[2]["type"], "file");
  EXPECT_EQ(objects[3]["outcome"], "failed");
  EXPECT_EQ(objects[3]["result"], 0);
  EXPECT_EQ(objects[3]["errors"], json({104}));
  // The range record as the library left it: the lower bound beyond the end, not cut.
  EXPECT_EQ(objects[3]["range"], json({{"PerPage", 1}, {"FromPage", 5}, {"ToPage", 9}}));
  EXPECT_EQ(ListFiles(temp_ / "out"), std::vector<std::string>{"index.json"});
}

TEST_F(CommandTest, EveryErrorCodeIsExplainedWithWhatToDo) {
  Document("report.doc", {"one"});
  struct Case {
    Registration registration;
    std::vector<std::string> codes;
    std::string advice;
  };
  const Case cases[] = {
      // No word processor registered for ".doc" at all.
      {{"scripted", false, true}, {"100"}, "register-office.sh"},
      // ".doc" is registered but its server is not: it cannot be started.
      {{"", true, true}, {"100", "101"}, "register-office.sh"},
      {{"scripted", true, false}, {"110"}, "register-office.sh"},
  };
  for (const Case& c : cases) {
    RegisterScripted(c.registration);
    const auto result = Convert({"-q", "-o", "out", "report.doc"});
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_EQ(result.out, "");
    for (const auto& code : c.codes) {
      EXPECT_NE(result.err.find("report.doc: error " + code + ": "), std::string::npos)
          << result.err;
    }
    EXPECT_NE(result.err.find(c.advice), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("report.doc: failed: error " + c.codes[0]), std::string::npos)
        << result.err;
  }
}

TEST_F(CommandTest, MissingAndPdfInputsAreReportedByName) {
  Document("report.doc", {"one", "two"});
  temp_.Write("scan.pdf", "%PDF-1.4 not a Word document");
  fs::create_directories(temp_ / "folder.doc");
  const auto result =
      Convert({"-o", "out/%n", "missing.doc", "scan.pdf", "folder.doc", "report.doc"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_NE(result.err.find("folivex-convert: missing.doc: no such file"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("folivex-convert: folder.doc: a folder, not a file"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("scan.pdf: a PDF file"), std::string::npos) << result.err;
  // report.doc's pages and record, scan.pdf's record; no folder for what could not be read
  EXPECT_EQ(result.OutLines().size(), 4u) << result.out;
  EXPECT_EQ(ListFiles(temp_ / "out/scan"), std::vector<std::string>{"index.json"});
  EXPECT_FALSE(fs::exists(temp_ / "out/missing"));

  // A PDF alone converts as far as the library goes: accepted, nothing written, status 0.
  const auto pdf = Convert({"--json", "-o", "pdf", "scan.pdf"});
  EXPECT_EQ(pdf.exitStatus, 0);
  const auto objects = JsonLines(pdf);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[1]["outcome"], "skipped");
  EXPECT_EQ(objects[1]["result"], 1);
  EXPECT_EQ(objects[1]["files"], json::array());
}

// A name that is no UTF-8 (a file named in another encoding) still gives valid JSON, with a
// replacement character where the bytes make no text.
TEST_F(CommandTest, JsonOfANameThatIsNoUtf8IsStillJson) {
  const auto result = Convert({"--json", "-o", "out", "caf\xe9.doc"});
  const auto objects = JsonLines(result);
  ASSERT_EQ(objects.size(), 1u) << result.out;
  EXPECT_EQ(objects[0]["outcome"], "missing");
  EXPECT_EQ(objects[0]["input"], "caf\xef\xbf\xbd.doc");
}

// Every input but a PDF converts as a Word document does, whatever its name and whatever came
// before it. A loaded library that took a Word document takes any later file for one, a PDF
// too; one that took a PDF takes any later file not named like a Word document for a PDF.
TEST_F(CommandTest, EveryInputButAPdfConvertsWhateverItsNameAndWhateverCameBefore) {
  struct Case {
    std::string input;
    std::string name;  // %n
    bool pdf;
  };
  const Case cases[] = {
      {"report.doc", "report", false},
      {"scan.pdf", "scan", true},     // after a Word document
      {"notes.rtf", "notes", false},  // after a PDF
      {"letter.dot", "letter", false},
      {"form.dotx", "form", false},
      {"macros.dotm", "macros", false},
      {"draft.odt", "draft", false},
      {"OLD.PDF", "OLD", true},
      {"README", "README", false},
      {"old.docs/readme.txt", "readme", false},  // named like a Word document by its folder
  };
  std::vector<std::string> arguments = {"--json", "-o", "out/%n"};
  for (const Case& c : cases) {
    if (c.pdf) {
      temp_.Write(c.input, "%PDF-1.4");
    } else {
      Document(c.input, {c.input + " page one", c.input + " page two"});
    }
    arguments.push_back(c.input);
  }
  const auto result = Convert(arguments);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  std::vector<json> inputs;
  for (const json& object : JsonLines(result)) {
    if (object["type"] == "input") inputs.push_back(object);
  }
  ASSERT_EQ(inputs.size(), std::size(cases)) << result.out;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.input);
    EXPECT_EQ(inputs[i]["input"], c.input);
    EXPECT_EQ(inputs[i]["outcome"], c.pdf ? "skipped" : "converted") << inputs[i];
    EXPECT_EQ(inputs[i]["why"],
              c.pdf ? "a PDF file, which the library accepts and does not convert" : "");
    const std::string folder = temp_ / ("out/" + c.name);
    if (c.pdf) {
      EXPECT_EQ(ListFiles(folder), std::vector<std::string>{"index.json"});
      continue;
    }
    ASSERT_EQ(ListFiles(folder),
              (std::vector<std::string>{"000001.htm", "000002.htm", "index.json"}));
    EXPECT_NE(ReadFile(folder + "/000002.htm").find(c.input + " page two"), std::string::npos);
  }
  EXPECT_EQ(RunFolders(), std::vector<std::string>{});
}

// Every file below `folder`, by its path below it, with its contents.
std::map<std::string, std::string> Tree(const fs::path& folder) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      tree[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path().string());
    }
  }
  return tree;
}

TEST_F(CommandTest, TwoJobsReportInInputOrderAndWriteWhatOneJobWrites) {
  std::vector<std::string> inputs;
  for (int i = 0; i < 8; ++i) {
    std::vector<std::string> pages;
    for (int p = 0; p <= i % 4; ++p)
      pages.push_back("doc " + std::to_string(i) + " page " + std::to_string(p + 1));
    inputs.push_back("doc" + std::to_string(i) + ".doc");
    Document(inputs.back(), pages);
  }
  inputs.insert(inputs.begin() + 3, "missing.doc");
  temp_.Write("scan.pdf", "%PDF");
  inputs.insert(inputs.begin() + 6, "scan.pdf");

  auto run = [&](const std::string& jobs, const std::string& folder, bool asJson) {
    std::vector<std::string> arguments = {"-j", jobs, "-o", folder + "/%n"};
    if (asJson) arguments.push_back("--json");
    arguments.insert(arguments.end(), inputs.begin(), inputs.end());
    return Convert(arguments);
  };
  const auto one = run("1", "one", false), two = run("2", "two", false);
  EXPECT_EQ(one.exitStatus, 1);  // the missing input
  EXPECT_EQ(two.exitStatus, 1);
  EXPECT_EQ(std::regex_replace(two.out, std::regex("/two/"), "/one/"), one.out);
  const std::regex seconds("[0-9]+\\.[0-9]+ s");
  EXPECT_EQ(std::regex_replace(two.err, seconds, "T"), std::regex_replace(one.err, seconds, "T"));
  EXPECT_EQ(Tree(temp_ / "two"), Tree(temp_ / "one"));
  // 1+2+3+4+1+2+3+4 pages, and a record for each input but the missing one
  EXPECT_EQ(Tree(temp_ / "one").size(), 29u);

  const auto jsonOne = run("1", "json-one", true), jsonTwo = run("3", "json-two", true);
  auto normalised = [](const CommandResult& result, const std::string& folder) {
    std::vector<json> objects;
    for (const auto& line : result.OutLines()) {
      json object = json::parse(std::regex_replace(line, std::regex("/" + folder + "/"), "/X/"));
      object.erase("seconds");
      objects.push_back(object);
    }
    return objects;
  };
  const auto a = normalised(jsonOne, "json-one"), b = normalised(jsonTwo, "json-two");
  EXPECT_EQ(a, b);
  std::vector<int> order;
  for (const json& object : b) {
    if (object["type"] == "input") order.push_back(object["index"]);
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// On a terminal a progress line names the inputs being converted; it is erased before anything
// else is printed and at the end, so that what stays on the screen is what a pipe gets.
TEST_F(CommandTest, TheProgressLineOnATerminalLeavesNothingBehind) {
  std::vector<std::string> inputs;
  for (int i = 0; i < 4; ++i) {
    inputs.push_back("doc" + std::to_string(i) + ".doc");
    Document(inputs.back(), {"doc " + std::to_string(i) + " page 1", "page 2"});
  }
  auto run = [&](const std::string& folder, bool terminal) {
    std::vector<std::string> arguments = {"-j", "2", "-o", folder + "/%n"};
    arguments.insert(arguments.end(), inputs.begin(), inputs.end());
    CommandOptions options;
    options.errOnTerminal = terminal;
    return Convert(arguments, options);
  };
  const auto onTerminal = run("terminal", true), onPipe = run("pipe", false);
  EXPECT_EQ(onTerminal.exitStatus, 0) << onTerminal.err;
  EXPECT_NE(onTerminal.err.find("[0/4] doc0.doc"), std::string::npos) << onTerminal.err;
  EXPECT_EQ(onPipe.err.find('['), std::string::npos) << onPipe.err;

  // Each progress line up to the erasure that follows it.
  const std::string left =
      std::regex_replace(onTerminal.err, std::regex("\\[[0-9]+/4\\][^\r]*\r\x1b\\[K"), "");
  EXPECT_EQ(left.find('\x1b'), std::string::npos) << left;
  const std::regex seconds("[0-9]+\\.[0-9]+ s");
  EXPECT_EQ(std::regex_replace(std::regex_replace(left, std::regex("/terminal/"), "/pipe/"),
                               seconds, "T"),
            std::regex_replace(onPipe.err, seconds, "T"));
  EXPECT_EQ(std::regex_replace(onTerminal.out, std::regex("/terminal/"), "/pipe/"), onPipe.out);
}

// The command with the stand-in library of fake_library.cpp; each source is its script.
class FaultyHostTest : public CommandTest {
 protected:
  CommandResult ConvertWithFake(std::vector<std::string> arguments, CommandOptions options = {}) {
    arguments.insert(arguments.begin(), {FOLIVEX_CONVERT_PATH, "--office=per-file"});
    options.folder = temp_.Path();
    options.env["FOLIVEX_LIBRARY"] = FOLIVEX_FAKE_LIBRARY_PATH;
    options.timeoutSeconds = 60;
    return RunCommand(arguments, WithTempFolder(options));
  }
};

TEST_F(FaultyHostTest, AWorkerThatDiesFailsItsInputAndTheBatchGoesOn) {
  temp_.Write("first.doc", "page finished");
  temp_.Write("crash.doc", "kill");
  temp_.Write("last.doc", "page finished");
  const auto result =
      ConvertWithFake({"-j", "1", "-o", "out/%n", "first.doc", "crash.doc", "last.doc"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_NE(result.err.find("crash.doc: failed: the worker converting it ended by signal 9"),
            std::string::npos)
      << result.err;
  for (const char* folder : {"out/first", "out/last"}) {
    EXPECT_EQ(ListFiles(temp_ / folder), (std::vector<std::string>{"000001.htm", "index.json"}));
  }
  EXPECT_EQ(ListFiles(temp_ / "out/crash"), std::vector<std::string>{"index.json"});
  ASSERT_EQ(result.OutLines().size(), 5u) << result.out;
  EXPECT_NE(result.OutLines()[3].find("/out/last/"), std::string::npos);
}

TEST_F(FaultyHostTest, AnInputThatTakesTooLongIsStoppedAndTheBatchGoesOn) {
  temp_.Write("hang.doc", "hang");
  temp_.Write("next.doc", "page finished");
  const auto result = ConvertWithFake({"--timeout", "1", "-o", "out/%n", "hang.doc", "next.doc"});
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_NE(result.err.find("hang.doc: failed: took longer than 1 s (--timeout)"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(ListFiles(temp_ / "out/next"), (std::vector<std::string>{"000001.htm", "index.json"}));
}

// Whatever the library tells, an input it did not convert fails the run; only a PDF, which it
// passes over, does not.
TEST_F(FaultyHostTest, AnInputThatIsNotConvertedMakesTheExitStatusOne) {
  struct Case {
    const char* name;
    const char* script;
    int exitStatus;
    const char* says;
  };
  const Case cases[] = {
      {"report.doc", "page page finished", 0, "report.doc: 2 files, pages 1-2"},
      // Only letting go of the word processor failed, after every file was written.
      {"report.doc", "page finished error:102", 0, "report.doc: 1 file, page 1"},
      {"scan.pdf", "", 0, "scan.pdf: a PDF file"},
      // Any other name is handed over as a Word document, and fails as one.
      {"notes.txt", "page finished", 0, "notes.txt: 1 file, page 1"},
      {"notes.txt", "return:1", 1, "notes.txt: failed: the library returned without"},
      {"notes.txt", "error:103", 1, "notes.txt: failed: the document could not be opened"},
      // The word processor could not be started: no office registered, or none answers.
      {"report.doc", "error:100 return:0", 1, "report.doc: failed: error 100"},
      {"report.doc", "error:100 error:101 return:0", 1, "report.doc: failed: error 100"},
      {"report.doc", "error:101 return:0", 1, "report.doc: failed: error 101"},
      {"report.doc", "error:103", 1, "report.doc: failed: the document could not be opened"},
      {"report.doc", "return:0", 1, "report.doc: failed: the library gave up without a message"},
      // A Word document the library returns from without a word is no PDF to pass over.
      {"report.doc", "return:1", 1, "report.doc: failed: the library returned without"},
      // Finished, but a page was lost on the way.
      {"report.doc", "page error:106 page finished", 1, "report.doc: failed: error 106"},
      {"report.doc", "page lost finished", 1, "report.doc: failed: 1 announced file was not"},
      // Given up after some pages (an office that stopped answering): not "nothing".
      {"report.doc", "page page return:0", 1, "report.doc: failed: the conversion stopped"},
      {"report.doc", "nothing return:0", 1, "report.doc: failed: the conversion produced nothing"},
  };
  int run = 0;
  for (const Case& c : cases) {
    const std::string folder = "case" + std::to_string(++run);
    temp_.Write(folder + "-" + c.name, c.script);
    const auto result = ConvertWithFake({"-o", folder, folder + "-" + c.name});
    const std::string shown = std::string(c.name) + " '" + c.script + "'";
    EXPECT_EQ(result.exitStatus, c.exitStatus) << shown << "\n" << result.err;
    EXPECT_NE(result.err.find(folder + "-" + c.says), std::string::npos) << shown << "\n"
                                                                         << result.err;
  }
}

// An input stopped by --timeout, or whose worker died, wrote some pages before: its summary
// names them and the pages asked for that have no file.
TEST_F(FaultyHostTest, AStoppedInputListsTheFilesItWroteAndThePagesItMissed) {
  temp_.Write("hang.doc", "page page hang");
  temp_.Write("crash.doc", "page kill");
  const auto result = ConvertWithFake(
      {"--json", "--timeout", "1", "--pages", "2-5", "-o", "out/%n", "hang.doc", "crash.doc"});
  EXPECT_EQ(result.exitStatus, 1);
  std::vector<json> inputs;
  for (const json& object : JsonLines(result)) {
    if (object["type"] == "input") inputs.push_back(object);
  }
  ASSERT_EQ(inputs.size(), 2u) << result.out;
  const std::string out = fs::canonical(temp_.Path()).string() + "/out/";
  struct Expected {
    const char* why;
    json files, pages, missingPages;
  };
  const Expected expected[] = {
      {"took longer than 1 s (--timeout)",
       {out + "hang/000002.htm", out + "hang/000003.htm"},
       {2, 3},
       {4, 5}},
      {"ended by signal 9", {out + "crash/000002.htm"}, {2}, {3, 4, 5}},
  };
  for (int i = 0; i < 2; ++i) {
    const json& input = inputs[i];
    EXPECT_EQ(input["outcome"], "failed") << input;
    EXPECT_NE(input["why"].get<std::string>().find(expected[i].why), std::string::npos) << input;
    EXPECT_EQ(input["files"], expected[i].files) << input;
    EXPECT_EQ(input["pages"], expected[i].pages) << input;
    EXPECT_EQ(input["missing_pages"], expected[i].missingPages) << input;
    for (const json& file : input["files"]) EXPECT_TRUE(fs::exists(file.get<std::string>()));
  }

  // For people; without a closed range the pages missing are the library's to know.
  const auto plain =
      ConvertWithFake({"--timeout", "1", "--pages", "2-5", "-o", "plain", "hang.doc"});
  EXPECT_NE(plain.err.find("hang.doc: failed: took longer than 1 s (--timeout) and was stopped "
                           "(2 files, pages 2-3, pages 4-5 missing, "),
            std::string::npos)
      << plain.err;
  const auto open = ConvertWithFake({"--timeout", "1", "-o", "open", "hang.doc"});
  EXPECT_NE(open.err.find("and was stopped (2 files, pages 1-2, "), std::string::npos) << open.err;
  EXPECT_EQ(open.err.find("missing"), std::string::npos) << open.err;
}

// Polls `done` until it holds, for at most a minute.
bool WaitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Two runs that write the same files into one folder take turns: the second waits until the
// first is done, or with --no-wait fails at once and names the first.
TEST_F(FaultyHostTest, ASecondRunIntoTheSameFilesWaitsForTheFirst) {
  const std::string hold = temp_ / "hold";
  temp_.Write("first.doc", "hold:" + hold + " page finished");
  temp_.Write("second.doc", "page finished");
  CommandResult first, second;
  std::thread firstRun([&] { first = ConvertWithFake({"-o", "out", "first.doc"}); });
  // The first run is in the middle of its conversion once its script wrote its pid.
  std::string holder;
  const bool holding = WaitFor([&] {
    holder = fs::exists(hold) ? ReadFile(hold) : "";
    return !holder.empty();
  });
  EXPECT_TRUE(holding);

  const auto refused = ConvertWithFake({"--no-wait", "-o", "out", "second.doc"});
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_NE(refused.err.find("second.doc: failed: folivex-convert (process " + holder +
                             ") is writing the same files into "),
            std::string::npos)
      << refused.err;
  // Another prefix, or another folder, is not held up.
  EXPECT_EQ(ConvertWithFake({"--no-wait", "-o", "out", "-p", "b", "second.doc"}).exitStatus, 0);
  EXPECT_EQ(ConvertWithFake({"--no-wait", "-o", "elsewhere", "second.doc"}).exitStatus, 0);

  std::atomic<bool> waiting = false;
  CommandOptions watched;
  watched.onOutput = [&](const CommandResult& sofar) {
    if (sofar.err.find("waiting for") != std::string::npos) waiting = true;
  };
  std::thread secondRun([&] { second = ConvertWithFake({"-o", "out", "second.doc"}, watched); });
  EXPECT_TRUE(WaitFor([&] { return waiting.load(); }));
  EXPECT_FALSE(fs::exists(temp_ / "out/000001.htm"));  // neither has written its page yet
  fs::remove(hold);                                    // the first run goes on
  firstRun.join();
  secondRun.join();

  EXPECT_EQ(first.exitStatus, 0) << first.err;
  EXPECT_EQ(std::to_string(first.pid), holder);
  EXPECT_EQ(second.exitStatus, 0) << second.err;
  EXPECT_NE(second.err.find("second.doc: waiting for folivex-convert (process " + holder + ")"),
            std::string::npos)
      << second.err;
  // The page is the second run's: it was written after the first run's.
  EXPECT_NE(ReadFile(temp_ / "out/000001.htm").find("second.doc"), std::string::npos);
  // The lock files are gone with the runs.
  EXPECT_EQ(ListFiles(temp_ / "out"),
            (std::vector<std::string>{"000001.htm", "b000001.htm", "bindex.json", "index.json"}));
}

// A run that is killed leaves its lock file behind; the kernel has let go of the lock, and
// the next run uses the file again instead of waiting for a run that is gone.
TEST_F(FaultyHostTest, ALockLeftByAKilledRunHoldsNothingUp) {
  const std::string hold = temp_ / "hold";
  temp_.Write("held.doc", "page hold:" + hold + " finished");
  temp_.Write("report.doc", "page finished");
  CommandResult killed;
  std::thread run([&] { killed = ConvertWithFake({"-o", "out", "held.doc"}); });
  std::string pid;
  EXPECT_TRUE(WaitFor([&] {
    pid = fs::exists(hold) ? ReadFile(hold) : "";
    return !pid.empty();
  }));
  kill(std::stoi(pid), SIGKILL);  // its worker goes with it
  run.join();
  EXPECT_EQ(killed.signal, SIGKILL);
  EXPECT_EQ(ListFiles(temp_ / "out").size(), 2u);  // its page and its lock file, no record
  const auto result = ConvertWithFake({"--no-wait", "-o", "out", "report.doc"});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(ListFiles(temp_ / "out"), (std::vector<std::string>{"000001.htm", "index.json"}));
}

// A link planted at the lock file's name is not written through: the input fails, and what
// the link points at keeps its text.
TEST_F(FaultyHostTest, ALinkAtTheLockFilesNameIsNotFollowed) {
  temp_.Write("report.doc", "page finished");
  const std::string victim = temp_.Write("victim.txt", "the victim's own text");
  fs::create_directories(temp_ / "out");
  fs::create_symlink(victim, temp_ / ("out/" + fvc::LockFileName("")));
  const auto result = ConvertWithFake({"--no-wait", "-o", "out", "report.doc"});
  EXPECT_EQ(result.exitStatus, 1) << result.err;
  EXPECT_EQ(ReadFile(victim), "the victim's own text");
}

// An input not named like a Word document reaches the library through a link named like it,
// in a folder that only the user may enter, and the link goes with the input, also when its
// worker dies on it; a Word document is handed over as it is.
TEST_F(FaultyHostTest, OtherInputsGoThroughAPrivateLinkThatGoesWithThem) {
  const std::string hold = temp_ / "hold";
  const std::string notes = temp_.Write("notes.txt", "page hold:" + hold + " finished");
  temp_.Write("crash.txt", "kill");
  const std::string report = temp_.Write("report.doc", "page finished");
  CommandResult result;
  std::thread run([&] {
    result = ConvertWithFake({"-o", "out/%n", "notes.txt", "crash.txt", "report.doc"});
  });
  // The fake library writes the path it was handed into the page, then holds.
  EXPECT_TRUE(WaitFor([&] { return fs::exists(hold); }));
  const std::string handed = ReadFile(temp_ / "out/notes/000001.htm");
  std::error_code failed;
  EXPECT_EQ(fs::path(handed).filename(), "notes.txt");
  EXPECT_TRUE(fs::is_symlink(handed, failed)) << handed;
  EXPECT_TRUE(fs::equivalent(fs::read_symlink(handed, failed), notes, failed)) << handed;
  const fs::path folder = fs::path(handed).parent_path();
  EXPECT_TRUE(std::regex_match(folder.filename().string(), std::regex("[0-9]+\\.doc"))) << handed;
  EXPECT_EQ(folder.parent_path().parent_path(), PrivateFolder()) << handed;
  for (const fs::path& own : {folder, folder.parent_path()}) {
    const fs::file_status status = fs::symlink_status(own);
    EXPECT_TRUE(fs::is_directory(status)) << own;
    EXPECT_EQ(status.permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none)
        << own;
  }
  fs::remove(hold);
  run.join();

  EXPECT_EQ(result.exitStatus, 1) << result.err;
  EXPECT_NE(result.err.find("crash.txt: failed: the worker converting it ended by signal 9"),
            std::string::npos)
      << result.err;
  const std::string handedReport = ReadFile(temp_ / "out/report/000001.htm");
  EXPECT_FALSE(fs::is_symlink(handedReport)) << handedReport;
  EXPECT_TRUE(fs::equivalent(handedReport, report, failed)) << handedReport;
  EXPECT_FALSE(fs::exists(fs::symlink_status(handed))) << handed;
  EXPECT_EQ(RunFolders(), std::vector<std::string>{});
}

// The SHA-256 of a file as coreutils computes it.
std::string Sha256(const fs::path& path) {
  const auto result = RunCommand({"/usr/bin/sha256sum", "--", path.string()});
  return result.out.substr(0, result.out.find(' '));
}

json ReadJson(const fs::path& path) {
  return json::parse(ReadFile(path.string()));
}

// Every run leaves in each input's folder, last, the record of what it wrote there: the
// source, the outcome and why, and every file with its size and SHA-256, a page's pictures
// too. A folder that a stopped or dead worker leaves gets one from the command.
TEST_F(FaultyHostTest, EveryRunLeavesARecordOfItsOutcomeAndItsFiles) {
  struct Case {
    const char* script;
    const char* outcome;
    json cause, result, codes;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {"page picture page finished",
       "converted",
       nullptr,
       1,
       json::array(),
       {"000001.htm", "000002.htm", "000002_html_1.png"}},
      // The word processor failed on the document: it would fail anywhere.
      {"page error:106 page finished",
       "failed",
       "document",
       1,
       {106},
       {"000001.htm", "000002.htm"}},
      {"error:103", "failed", "document", 1, {103}, {}},
      {"failed:'Documents.Open':_The_document_is_damaged._@_WordOpen.cpp/9 return:0",
       "failed",
       "document",
       0,
       json::array(),
       {}},
      // The word processor went away under the document (killed, or ended when it stopped
      // answering), as Windows words it: the document may convert elsewhere.
      {"page failed:'Documents.Open':_The_callee_(server_[not_server_application])_is_not_"
       "available_and_disappeared;_all_connections_are_invalid._The_call_may_have_executed._@_"
       "WordOpen.cpp/9 return:0",
       "failed",
       "run",
       0,
       json::array(),
       {"000001.htm"}},
      {"failed:'Range.Copy':_This_operation_returned_because_the_timeout_period_expired._@_"
       "WordPages.cpp/7 return:0",
       "failed",
       "run",
       0,
       json::array(),
       {}},
      // No word processor here: another machine may do better.
      {"error:100 error:101 return:0", "failed", "run", 0, {100, 101}, {}},
      {"page kill", "failed", "run", nullptr, json::array(), {"000001.htm"}},
      {"page hang", "failed", "run", nullptr, json::array(), {"000001.htm"}},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const std::string name = "case" + std::to_string(++run);
    const std::string source = temp_.Write(name + ".doc", c.script);
    // A picture of an earlier run that no page of this one shows is not this run's.
    temp_.Write(name + "/000002_html_0.png", "stale");
    const auto result = ConvertWithFake({"--timeout", "1", "-o", name, name + ".doc"});
    EXPECT_EQ(result.exitStatus, std::string(c.outcome) == "converted" ? 0 : 1) << result.err;
    const fs::path folder = temp_ / name;
    ASSERT_TRUE(fs::exists(folder / "index.json")) << result.err;
    const json record = ReadJson(folder / "index.json");
    EXPECT_EQ(record["format"], "folivex-index");
    EXPECT_EQ(record["source"], json({{"name", name + ".doc"},
                                      {"size", fs::file_size(source)},
                                      {"sha256", Sha256(source)}}));
    EXPECT_EQ(record["outcome"], c.outcome);
    EXPECT_EQ(record["cause"], c.cause);
    EXPECT_EQ(record["result"], c.result);
    EXPECT_EQ(record["exit_status"], result.exitStatus);
    json codes = json::array();
    for (const json& failure : record["failures"]) {
      if (!failure["code"].is_null()) codes.push_back(failure["code"]);
      EXPECT_FALSE(failure["reason"].get<std::string>().empty()) << failure;
    }
    EXPECT_EQ(codes, c.codes);
    std::vector<std::string> names;
    for (const json& file : record["files"]) {
      names.push_back(file["name"]);
      EXPECT_EQ(file["size"], fs::file_size(folder / names.back())) << file;
      EXPECT_EQ(file["sha256"], Sha256(folder / names.back())) << file;
    }
    EXPECT_EQ(names, c.files);
    EXPECT_EQ(ConvertWithFake({"--verify", name + "=" + name + ".doc"}).exitStatus, 0);
  }
}

// --verify passes a folder only when every file its record lists is there, whole, and (when
// one is named beside it) the record is of that source.
TEST_F(FaultyHostTest, VerifyFailsAFolderWithoutEveryFileWholeOrWithoutItsRecord) {
  temp_.Write("report.doc", "page picture page finished");
  temp_.Write("other.doc", "page finished");
  ASSERT_EQ(ConvertWithFake({"-q", "-o", "good/%n", "report.doc", "other.doc"}).exitStatus, 0);
  const fs::path good = temp_ / "good/report";  // NOLINT
  struct Case {
    const char* damage;
    std::function<void(const fs::path&)> apply;
    const char* says;
  };
  const Case cases[] = {
      {"none", [](const fs::path&) {}, "complete, 3 files, converted"},
      {"a page removed", [](const fs::path& f) { fs::remove(f / "000001.htm"); },
       "000001.htm is missing"},
      {"a picture removed", [](const fs::path& f) { fs::remove(f / "000002_html_1.png"); },
       "000002_html_1.png is missing"},
      {"a page cut short", [](const fs::path& f) { fs::resize_file(f / "000002.htm", 3); },
       "000002.htm has 3 bytes, the record says "},
      {"a page changed, not its size",
       [](const fs::path& f) {
         std::string text = ReadFile((f / "000001.htm").string());
         text[0] ^= 1;
         std::ofstream(f / "000001.htm", std::ios::binary) << text;
       },
       "000001.htm differs from the record (SHA-256)"},
      {"a page replaced by a link to a copy",
       [](const fs::path& f) {
         fs::copy_file(f / "000001.htm", f.parent_path() / "copy.htm");
         fs::remove(f / "000001.htm");
         fs::create_symlink(f.parent_path() / "copy.htm", f / "000001.htm");
       },
       "000001.htm cannot be read: a link, not a file"},
      {"the record removed", [](const fs::path& f) { fs::remove(f / "index.json"); },
       "no record of a run"},
      {"the record cut short", [](const fs::path& f) { fs::resize_file(f / "index.json", 40); },
       "the record index.json is damaged"},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    const fs::path folder = fs::path(temp_ / ("case" + std::to_string(++run))) / "report";
    fs::create_directories(folder);
    fs::copy(good, folder);
    c.apply(folder);
    const auto result = ConvertWithFake({"--verify", folder.string()});
    EXPECT_EQ(result.exitStatus, std::string(c.damage) == "none" ? 0 : 1);
    EXPECT_NE((result.out + result.err).find(folder.string() + ": "), std::string::npos);
    EXPECT_NE((result.out + result.err).find(c.says), std::string::npos)
        << result.out << result.err;
  }

  // The source beside the folder, and several folders at once: one line for each. Either
  // name may hold '='.
  EXPECT_EQ(ConvertWithFake({"--verify", "good/report=report.doc"}).exitStatus, 0);
  fs::copy_file(temp_ / "report.doc", temp_ / "a=b.doc");
  fs::copy(good, temp_ / "x=y");
  EXPECT_EQ(ConvertWithFake({"--verify", "good/report=a=b.doc", "x=y=report.doc"}).exitStatus, 0);
  const auto other = ConvertWithFake({"--verify", "good/other", "good/report=other.doc", "none"});
  EXPECT_EQ(other.exitStatus, 1);
  EXPECT_EQ(other.OutLines(), std::vector<std::string>{"good/other: complete, 1 file, converted"});
  EXPECT_EQ(other.ErrLines(),
            (std::vector<std::string>{
                "good/report: incomplete: the record is of another source (report.doc), not "
                "other.doc",
                "none: incomplete: no such folder"}));

  const auto objects = JsonLines(ConvertWithFake({"--verify", "--json", "good/report", "none"}));
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0]["complete"], true);
  EXPECT_EQ(objects[0]["record"], fs::canonical(good / "index.json").string());
  EXPECT_EQ(objects[0]["outcome"], "converted");
  EXPECT_EQ(objects[0]["source"]["sha256"], Sha256(temp_ / "report.doc"));
  EXPECT_EQ(objects[0]["files"], 3);
  EXPECT_EQ(objects[1]["complete"], false);
  EXPECT_EQ(objects[1]["record"], nullptr);
  EXPECT_EQ(objects[1]["problems"], json({"no such folder"}));
}

}  // namespace
}  // namespace fv::testing
