// The failure sequences a host can receive, played against a real office: the office server
// wrapped so that one chosen call fails, the rest forwarded to it. What the host is sent, the
// result, the page files on disk, and no office process or profile copy left afterwards.
#include <gtest/gtest.h>

#include <tuple>

#include "FaultWrapper.h"
#include "OfficeTesting.h"
#include "TestHost.h"
#include "registration.h"

namespace fv::testing {
namespace {

constexpr int32_t kFail = static_cast<int32_t>(0x80004005);
constexpr uint32_t kMinus1 = 0xFFFFFFFFu;
constexpr int kPages = 3;  // the pages converted: 1 to 3 of the test document

// The notifications of the page files `numbers`, then (when `finished`) the end.
std::vector<Message> Written(const std::string& out, const std::vector<int>& numbers,
                             bool finished = true) {
  std::vector<Message> messages;
  for (int n : numbers) {
    char name[16];
    std::snprintf(name, sizeof name, "%06d.htm", n);
    messages.push_back(Notify(0, 0, JoinPath(out, name)));
  }
  if (finished) messages.push_back(Notify(1, 1));
  return messages;
}

std::vector<Message> Join(std::vector<Message> head, const std::vector<Message>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

struct Sequence {
  const char* name;
  int perPage;
  // The faults: member, on which call, null interface instead of a failure.
  std::vector<std::tuple<std::string, int, bool>> faults;
  std::vector<Message> (*expected)(const std::string& out);
  int result;
  std::vector<int> files;  // the page files on disk afterwards
};

void PrintTo(const Sequence& s, std::ostream* os) {
  *os << s.name;
}

const Sequence kSequences[] = {
    {"WordCannotBeStarted",
     1,
     {{"Server.CreateInstance", 1, false}, {"Server.CreateInstance", 2, false}},
     [](const std::string&) {
       return std::vector<Message>{Error(100), Error(101)};
     },
     0,
     {}},
    {"HidingWordFails",
     1,
     {{"Application.Options", 1, true}},
     [](const std::string& out) {
       return Join({Error(101)}, Written(out, {1, 2, 3}));
     },
     1,
     {1, 2, 3}},
    {"PageCountUnavailable",
     1,
     {{"Range.Information", 1, false}},
     [](const std::string&) { return std::vector<Message>{Error(107)}; },
     0,
     {}},
    {"PageCountAndReleaseFail",
     1,
     {{"Range.Information", 1, false}, {"Application.Quit", 1, false}},
     [](const std::string&) {
       return std::vector<Message>{Error(107), Error(109)};
     },
     0,
     {}},
    {"SavingFailsWholeDocument",
     0,
     {{"Document.SaveAs", 1, false}},
     [](const std::string&) {
       return std::vector<Message>{Error(105), Error(kMinus1)};
     },
     0,
     {}},
    {"SavingFailsAtPage2",
     1,
     {{"Document.SaveAs", 2, false}},
     [](const std::string& out) { return Join(Written(out, {1}, false), {Error(105)}); },
     0,
     {1}},
    {"ClosingFailsWholeDocument",
     0,
     {{"Document.Close", 1, false}},
     [](const std::string&) {
       return std::vector<Message>{Error(108), Error(kMinus1)};
     },
     0,
     {1}},
    {"ClosingFailsAtPage2",
     1,
     {{"Document.Close", 2, false}},
     [](const std::string& out) { return Join(Written(out, {1}, false), {Error(108)}); },
     0,
     {1, 2}},
    {"PastingFailsAtPage2",
     1,
     {{"Selection.Paste", 2, false}},
     [](const std::string& out) {
       return Join(Join(Written(out, {1}, false), {Error(106)}), Written(out, {3}));
     },
     1,
     {1, 3}},
    // The copy is never made: the emptied transfer slot gives nothing to paste, so page 2 is
    // not written from what page 1 left there.
    {"CopyingFailsAtPage2",
     1,
     {{"Range.Copy", 2, false}},
     [](const std::string& out) {
       return Join(Join(Written(out, {1}, false), {Error(106)}), Written(out, {3}));
     },
     1,
     {1, 3}},
    {"PastingFailsWholeDocument",
     0,
     {{"Selection.Paste", 1, false}},
     [](const std::string&) {
       return std::vector<Message>{Error(106), Notify(kMinus1)};
     },
     0,
     {}},
    {"DocumentCannotBeConnected",
     1,
     {{"Documents.Item", 1, false}},
     [](const std::string&) { return std::vector<Message>{Error(103)}; },
     1,
     {}},
    {"DocumentCannotBeConnectedNorReleased",
     1,
     {{"Documents.Item", 1, true}, {"Application.Quit", 1, false}},
     [](const std::string&) {
       return std::vector<Message>{Error(103), Error(109)};
     },
     0,
     {}},
    {"QuittingFailsOnRelease",
     1,
     {{"Application.Quit", 1, false}},
     [](const std::string& out) {
       return Join(Written(out, {1, 2, 3}), {Error(102)});
     },
     1,
     {1, 2, 3}},
    {"WordRefusesTheSource",
     1,
     {{"Documents.Open", 1, false}},
     [](const std::string&) { return std::vector<Message>{}; },
     0,
     {}},
    {"FailedCallOutsideTheProtectedSteps",
     1,
     {{"Selection.GoTo", 3, false}},
     [](const std::string& out) { return Written(out, {1}, false); },
     0,
     {1}},
};

class OfficeFaults : public ::testing::TestWithParam<Sequence> {
 protected:
  static void SetUpTestSuite() { UseOfficeTestEnvironment(); }

  void SetUp() override {
    faults::Reset(FOLIVEX_OFFICE_SERVER_PATH);
    RegisterForTest(temp_ / "registry", {FOLIVEX_FAULT_WRAPPER_PATH});
    host_.Initialization(host_.Window());
    ASSERT_EQ(host_.SetSavePath(Out().c_str()), 1);
    host_.SetStartPageNumber(1);
  }

  void TearDown() override {
    UnregisterForTest();
    // Whatever failed, the office is gone: asked to quit, or ended when the last reference
    // to it went where quitting was refused.
    EXPECT_TRUE(StartedOffices().empty());
    EXPECT_TRUE(LeftProfileCopies().empty());
  }

  std::string Out() const { return temp_ / "out"; }
  std::vector<std::string> PageFiles() const { return PageFilesIn(Out()); }

  TempFolder temp_;
  TestHost host_;
};

TEST_P(OfficeFaults, MessagesResultAndFiles) {
  const Sequence& s = GetParam();
  for (const auto& [member, k, null] : s.faults) {
    if (null) {
      faults::NullResult(member, k);
    } else {
      faults::FailCall(member, k, kFail);
    }
  }
  TConvertRange range{s.perPage, 1, kPages};
  const std::string source = OfficeFixtures() + "/chapters.docx";
  const int result = host_.LoadFile(source.c_str(), &range);
  EXPECT_EQ(Describe(host_.Sequence()), Describe(s.expected(Out())));
  EXPECT_EQ(result, s.result);
  std::vector<std::string> expected;
  for (int n : s.files) {
    char name[16];
    std::snprintf(name, sizeof name, "%06d.htm", n);
    expected.push_back(name);
  }
  EXPECT_EQ(PageFiles(), expected);
  // A page file that is there holds its page, written whole by the office.
  for (const auto& name : PageFiles()) {
    EXPECT_NE(ReadFile(JoinPath(Out(), name)).find("</html>"), std::string::npos) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, OfficeFaults, ::testing::ValuesIn(kSequences),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace fv::testing
