// The command with the real word processor: the README's command on the sample document,
// documents of other forms and names, and a batch on offices of its own. Skipped where the
// office server is not built.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <thread>

#include "Command.h"
#include "TestHost.h"
#include "automation/office/process/PipeSocket.h"
#include "registration.h"

namespace fv::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSample = FOLIVEX_SOURCE_DIR "/examples/sample/sample.docx";

class OfficeCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef FOLIVEX_OFFICE_SERVER_PATH
    GTEST_SKIP() << "the office server is not built";
#else
    if (!fs::exists(FOLIVEX_OFFICE_SERVER_PATH)) GTEST_SKIP() << "the office server is not built";
    RegisterForTest(temp_ / "registry", {FOLIVEX_OFFICE_SERVER_PATH});
#endif
  }
  void TearDown() override {
    UnregisterForTest();
  }

  // Runs the command with a temporary folder of the test's own, which also holds the
  // private folder for the offices' working files.
  CommandResult Convert(std::vector<std::string> arguments, CommandOptions options = {}) {
    arguments.insert(arguments.begin(), FOLIVEX_CONVERT_PATH);
    fs::create_directories(TempDir());
    options.folder = temp_.Path();
    options.env["TMPDIR"] = TempDir();
    options.unset = {"FOLIVEX_OFFICE_PIPE", "FOLIVEX_LIBRARY", "XDG_RUNTIME_DIR"};
    options.timeoutSeconds = 500;
    auto result = RunCommand(arguments, options);
    EXPECT_FALSE(result.timedOut);
    return result;
  }

  // Copies of the sample named 1.docx, 2.docx, ... as arguments after `options`.
  std::vector<std::string> Batch(int documents, std::vector<std::string> options) {
    for (int i = 1; i <= documents; ++i) {
      const std::string name = std::to_string(i) + ".docx";
      fs::copy_file(kSample, temp_ / name, fs::copy_options::overwrite_existing);
      options.push_back(name);
    }
    return options;
  }

  std::string TempDir() {
    return temp_ / "tmp";
  }
  std::string PrivateFolder() {
    return TempDir() + "/folivex-" + std::to_string(getuid());
  }

  TempFolder temp_;
};

// The processes whose command line holds `text`.
std::vector<pid_t> ProcessesWith(const std::string& text) {
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream file(entry.path() / "cmdline");
    std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (line.find(text) != std::string::npos) found.push_back(std::stoi(name));
  }
  return found;
}

TEST_F(OfficeCommandTest, ReadmeCommandConvertsTheSamplePerPage) {
  const auto result = Convert({"-o", "out", kSample});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  const std::string folder = fs::canonical(temp_.Path()).string() + "/out";
  EXPECT_EQ(result.OutLines(),
            (std::vector<std::string>{folder + "/000001.htm", folder + "/000002.htm",
                                      folder + "/000003.htm", folder + "/index.json"}));
  // What came out is what the record says, and the record is of the sample.
  const auto verified = RunCommand({FOLIVEX_CONVERT_PATH, "--verify", folder + "=" + kSample});
  EXPECT_EQ(verified.exitStatus, 0) << verified.err;
  // Each page's file holds that page's heading and none of the next page's (the office wraps
  // the lines of the HTML it writes).
  const char* headings[] = {"Folivex sample document", "Page two: a table", "Page three: a list"};
  for (int page = 0; page < 3; ++page) {
    const std::string html = std::regex_replace(
        ReadFile(folder + "/00000" + std::to_string(page + 1) + ".htm"), std::regex("\\s+"), " ");
    EXPECT_NE(html.find(headings[page]), std::string::npos) << page + 1;
    if (page < 2) {
      EXPECT_EQ(html.find(headings[page + 1]), std::string::npos) << page + 1;
    }
  }
  EXPECT_NE(result.err.find("sample.docx: 3 files, pages 1-3"), std::string::npos) << result.err;
}

// A save the office refuses shows no check box; the command still tells why it failed.
TEST_F(OfficeCommandTest, ARefusedSaveTellsWhy) {
  const std::string prefix(300, 'p');  // no file system takes a name this long
  const auto result = Convert({"-p", prefix, "-o", "out", kSample});
  EXPECT_NE(result.exitStatus, 0);
  EXPECT_NE(result.err.find("SaveAs(save)': The filename or extension is too long."),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("error 105"), std::string::npos) << result.err;
}

// The batch offices the command reported (-v): job, pipe and process, in the order started.
struct StartedOffice {
  int job;
  std::string pipe;
  pid_t pid;
};
std::vector<StartedOffice> OfficesOf(const std::string& err) {
  static const std::regex line(
      "job (\\d+): an office answers on the pipe (\\S+) \\(process (\\d+)");
  std::vector<StartedOffice> offices;
  for (std::sregex_iterator it(err.begin(), err.end(), line), end; it != end; ++it) {
    offices.push_back({std::stoi((*it)[1]), (*it)[2], std::stoi((*it)[3])});
  }
  return offices;
}

// The entries of `folder` whose names start with `prefix`.
std::vector<std::string> EntriesStartingWith(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> found;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    const std::string name = entry.path().filename();
    if (name.rfind(prefix, 0) == 0) found.push_back(name);
  }
  return found;
}

// Waits up to a minute until no process has `text` in its command line; those left.
std::vector<pid_t> WaitForNoProcessWith(const std::string& text) {
  for (int i = 0; i < 600 && !ProcessesWith(text).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return ProcessesWith(text);
}

TEST_F(OfficeCommandTest, ABatchRunsOneOfficePerJobAndEndsIt) {
  const auto result = Convert(Batch(3, {"-v", "-j", "2", "-o", "out/%n"}));
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.OutLines().size(), 12u) << result.out;  // three pages and a record each
  for (const char* name : {"1", "2", "3"}) {
    EXPECT_EQ(ListFiles(temp_ / ("out/" + std::string(name))).size(), 4u) << name;
  }
  // Started for the batch, one per job, on pipes no one could have guessed.
  const auto offices = OfficesOf(result.err);
  ASSERT_EQ(offices.size(), 2u) << result.err;
  EXPECT_NE(offices[0].pipe, offices[1].pipe);
  for (const auto& office : offices) {
    EXPECT_EQ(office.pipe.find(std::to_string(result.pid)), std::string::npos) << office.pipe;
    // Nothing of it is left: no process, no pipe.
    EXPECT_EQ(ProcessesWith(office.pipe), std::vector<pid_t>{});
    const std::string socket = office::OfficePipeSocketPath(office.pipe);
    EXPECT_FALSE(fs::exists(fs::symlink_status(socket))) << socket;
  }
  // Its working files were in the private folder, and its temporary files in its own folder:
  // none are left, also not the office's lu*.tmp.
  EXPECT_EQ(EntriesStartingWith(TempDir(), "lu"), std::vector<std::string>{});
  EXPECT_EQ(EntriesStartingWith(PrivateFolder(), "folivex-convert-"), std::vector<std::string>{});
}

// Killed, the command takes its offices with it, and the next run removes what it left.
TEST_F(OfficeCommandTest, AKilledBatchLeavesNoOfficeAndTheNextRunSweepsItsFolder) {
  CommandOptions options;
  bool killed = false;
  options.onOutput = [&](const CommandResult& sofar) {
    // Converting: its office answered and the first document is done.
    if (!killed && !OfficesOf(sofar.err).empty() && !sofar.out.empty()) {
      kill(sofar.pid, SIGKILL);
      killed = true;
    }
  };
  const auto killedRun = Convert(Batch(6, {"-v", "-j", "1", "-o", "out/%n"}), options);
  ASSERT_EQ(killedRun.signal, SIGKILL) << killedRun.err;
  const auto offices = OfficesOf(killedRun.err);
  ASSERT_EQ(offices.size(), 1u) << killedRun.err;
  const std::string socket = office::OfficePipeSocketPath(offices[0].pipe);
  EXPECT_EQ(WaitForNoProcessWith(offices[0].pipe), std::vector<pid_t>{});
  // Left behind: its folder and the socket file of its office's pipe.
  const std::string leftover = "folivex-convert-" + std::to_string(killedRun.pid) + "-";
  ASSERT_EQ(EntriesStartingWith(PrivateFolder(), leftover).size(), 1u);
  ASSERT_TRUE(fs::exists(fs::symlink_status(socket))) << socket;

  const auto next = Convert(Batch(2, {"-v", "-o", "out/%n"}));
  EXPECT_EQ(next.exitStatus, 0) << next.err;
  EXPECT_EQ(EntriesStartingWith(PrivateFolder(), leftover), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(fs::symlink_status(socket))) << socket;
  for (const auto& office : OfficesOf(next.err)) EXPECT_NE(office.pipe, offices[0].pipe);
}

// A job's office is started afresh between two documents, after its number of documents or
// past its memory bound, and every document is converted.
TEST_F(OfficeCommandTest, ABatchOfficeIsStartedAfreshAfterItsDocumentsOrPastItsMemory) {
  const struct {
    std::string variable, value;
    std::size_t offices;  // for 5 documents
  } cases[] = {
      {"FOLIVEX_BATCH_OFFICE_DOCUMENTS", "2", 3},  // documents 1-2, 3-4, 5
      {"FOLIVEX_BATCH_OFFICE_MEMORY_MB", "1", 5},  // every office holds more than 1 MB
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable);
    CommandOptions options;
    options.env[c.variable] = c.value;
    const auto result = Convert(Batch(5, {"-v", "-j", "1", "-o", "out/%n"}), options);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.OutLines().size(), 20u) << result.out;  // three pages and a record each
    const auto offices = OfficesOf(result.err);
    ASSERT_EQ(offices.size(), c.offices) << result.err;
    for (std::size_t i = 0; i < offices.size(); ++i) {
      if (i > 0) {
        EXPECT_NE(offices[i].pid, offices[i - 1].pid);
      }
      EXPECT_EQ(ProcessesWith(offices[i].pipe), std::vector<pid_t>{}) << offices[i].pipe;
    }
  }
}

// The <title> of an HTML file.
std::string TitleOf(const std::string& html) {
  std::smatch title;
  return std::regex_search(html, title, std::regex("<title>([^<]*)</title>")) ? title[1].str() : "";
}

// Whatever its name, a document the office reads converts, by its own name in the page
// titles, the output folders and the JSON; a PDF is passed over, and bytes the office cannot
// read and an empty file fail with its reason. The links they went through leave nothing.
TEST_F(OfficeCommandTest, EveryDocumentTheOfficeReadsConvertsUnderItsOwnName) {
  // Documents the office writes itself, two pages each: notes.rtf, letter.dot, draft.odt.
  CommandOptions making;
  making.timeoutSeconds = 300;
  const auto made =
      RunCommand({FOLIVEX_SOURCE_DIR "/tests/cli/make_inputs.py", temp_.Path()}, making);
  ASSERT_EQ(made.exitStatus, 0) << made.err;
  std::mt19937 random(7);
  std::string junk(4096, '\0');
  for (char& c : junk) c = static_cast<char>(random());
  temp_.Write("junk.bin", junk);
  temp_.Write("empty.txt", "");
  temp_.Write("scan.pdf", "%PDF-1.4\n");
  const struct {
    std::string input, name, outcome;
    std::size_t pages;
    std::string why;  // what the reason says
  } cases[] = {
      {"notes.rtf", "notes", "converted", 2, ""},
      {"letter.dot", "letter", "converted", 2, ""},
      {"draft.odt", "draft", "converted", 2, ""},
      {"junk.bin", "junk", "failed", 0, "not a document the word processor can read"},
      {"empty.txt", "empty", "failed", 0, "empty"},
      {"scan.pdf", "scan", "skipped", 0, "a PDF file"},
  };
  std::vector<std::string> arguments = {"--json", "-o", "out/%n"};
  for (const auto& c : cases) arguments.push_back(c.input);
  const auto result = Convert(arguments);
  EXPECT_EQ(result.exitStatus, 1) << result.err;  // the junk and the empty file
  std::vector<nlohmann::json> inputs;
  for (const auto& line : result.OutLines()) {
    const auto object = nlohmann::json::parse(line);
    if (object["type"] == "input") inputs.push_back(object);
  }
  ASSERT_EQ(inputs.size(), std::size(cases)) << result.out;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.input);
    EXPECT_EQ(inputs[i]["input"], c.input);
    EXPECT_EQ(inputs[i]["outcome"], c.outcome) << inputs[i];
    const std::string why = inputs[i]["why"];
    EXPECT_EQ(why.empty(), c.why.empty()) << why;
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    const std::string folder = temp_ / ("out/" + c.name);
    EXPECT_EQ(ListFiles(folder).size(), c.pages + 1);  // and the record
    // What the office cannot read fails for the document's sake: no other machine would do
    // better with it.
    const auto record = nlohmann::json::parse(ReadFile(folder + "/index.json"));
    EXPECT_EQ(record["outcome"], c.outcome);
    EXPECT_EQ(record["cause"], c.outcome == "failed" ? nlohmann::json("document") : nullptr);
    for (std::size_t page = 1; page <= c.pages; ++page) {
      // The office wraps the lines of the HTML it writes.
      const std::string html = std::regex_replace(
          ReadFile(folder + "/00000" + std::to_string(page) + ".htm"), std::regex("\\s+"), " ");
      EXPECT_EQ(TitleOf(html), c.input + " (" + std::to_string(page) + ")");
      EXPECT_NE(html.find(c.input + (page == 1 ? " page one" : " page two")), std::string::npos);
    }
  }
  // No word of the links: every text names the input itself.
  EXPECT_EQ((result.out + result.err).find(".doc/"), std::string::npos) << result.out;
  EXPECT_EQ(EntriesStartingWith(PrivateFolder(), "folivex-convert-"), std::vector<std::string>{});

  // A batch of them has offices of its own, as one of Word documents has.
  const auto batch = Convert({"-v", "-o", "batch/%n", "notes.rtf", "letter.dot"});
  EXPECT_EQ(batch.exitStatus, 0) << batch.err;
  EXPECT_EQ(OfficesOf(batch.err).size(), 1u) << batch.err;
  EXPECT_EQ(EntriesStartingWith(PrivateFolder(), "folivex-convert-"), std::vector<std::string>{});
}

}  // namespace
}  // namespace fv::testing
