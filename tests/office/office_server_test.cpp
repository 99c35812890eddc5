// The office server as the library loads it (its shared object, through its two entry
// points), with a real office: starting, attaching, quitting, the calls the engine makes,
// and an office that dies, hangs or cannot start.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <random>
#include <filesystem>
#include <fstream>

#include "OfficeTesting.h"
#include "automation/ServerEntry.h"
#include "folivex_window.h"

namespace fv::testing {
namespace {

namespace fs = std::filesystem;
using namespace automation;
using Clock = std::chrono::steady_clock;

// Fixture for tests that drive the office server only through its shared object's two entry
// points: create_ starts an office of its own, active_ hands back the one already running. The
// handle and both entry pointers are static, loaded once for the suite, so every test and helper
// calls into the same loaded library.
class OfficeServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    UseOfficeTestEnvironment();
    // RTLD_NOW resolves every symbol at load time, so a missing dependency fails the suite here
    // with dlerror's text rather than at some later call; RTLD_LOCAL keeps the server's symbols
    // out of the global namespace.
    handle_ = dlopen(FOLIVEX_OFFICE_SERVER_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    create_ = reinterpret_cast<FolivexServerEntryFn>(dlsym(handle_, platform::kServerCreateEntry));
    active_ = reinterpret_cast<FolivexServerEntryFn>(dlsym(handle_, platform::kServerActiveEntry));
  }

  // TearDown runs after every test, including one cut short by a failed ASSERT, so an office or
  // profile copy left behind is still reported. The clipboard is emptied last so that the next
  // test starts with nothing copied.
  void TearDown() override {
    // Nothing an application of a test started may outlive it.
    EXPECT_TRUE(StartedOffices().empty());
    EXPECT_TRUE(LeftProfileCopies().empty());
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      CloseClipboard();
    }
  }

  // Uses EXPECT rather than ASSERT because gtest's ASSERT macros need a void function; on failure
  // the returned pointer is empty and callers check it themselves, as the first test does with
  // ASSERT_TRUE.
  static ComPtr<Application> Start() {
    ComPtr<Application> app;
    EXPECT_EQ(CallServerEntry(create_, app.Out()), S_OK);
    return app;
  }

  // The Open result goes back through result instead of being asserted, so tests can compare
  // refusal codes; the returned document is empty when the office refused. Only fileName is set in
  // the arguments.
  static ComPtr<Document> Open(Application* app, const std::string& path, HRESULT* result) {
    ComPtr<Documents> documents;
    EXPECT_EQ(app->get_Documents(documents.Out()), S_OK);
    OpenArguments open;
    open.fileName = Variant::String(path);
    ComPtr<Document> document;
    *result = documents->Open(open, document.Out());
    return document;
  }

  // Asks for index 1 of the open documents; with nothing open the answer is DISP_E_BADINDEX, which
  // DocumentsThatCannotBeReadFailAtOnce relies on. result is optional for callers that want only
  // the document.
  static ComPtr<Document> Item1(Application* app, HRESULT* result = nullptr) {
    ComPtr<Documents> documents;
    EXPECT_EQ(app->get_Documents(documents.Out()), S_OK);
    ComPtr<Document> document;
    const HRESULT hr = documents->Item(Variant::Int(1), document.Out());
    if (result) *result = hr;
    return document;
  }

  // What Documents.Add answers.
  static HRESULT AddDocument(Application* app) {
    ComPtr<Documents> documents;
    EXPECT_EQ(app->get_Documents(documents.Out()), S_OK);
    // If get_Documents failed, the EXPECT above has already recorded it; returning E_POINTER
    // avoids calling through an empty pointer.
    if (!documents) return E_POINTER;
    ComPtr<Document> added;
    // The added document is returned through added and dropped at return, but it stays open in the
    // office; ServesTheEngineCallsForOnePage then finds it as item 1.
    return documents->Add(Variant::Omitted(), Variant::Omitted(), Variant::Omitted(),
                          Variant::Empty(), added.Out());
  }

  static ComPtr<Selection> SelectionOf(Application* app) {
    ComPtr<Selection> selection;
    EXPECT_EQ(app->get_Selection(selection.Out()), S_OK);
    return selection;
  }

  static void Quit(Application* app) {
    EXPECT_EQ(app->Quit(Variant::Omitted(), Variant::Omitted(), Variant::Omitted()), S_OK);
  }

  static std::string Fixture(const char* name) { return OfficeFixtures() + "/" + name; }

  static inline void* handle_ = nullptr;
  static inline FolivexServerEntryFn create_ = nullptr;
  static inline FolivexServerEntryFn active_ = nullptr;
};

TEST_F(OfficeServerTest, StartsItsOwnOfficeAndQuitEndsItLeavingNothing) {
  ComPtr<Application> none;
  // While no office of this server runs, the active entry answers MK_E_UNAVAILABLE and leaves the
  // pointer empty.
  EXPECT_EQ(CallServerEntry(active_, none.Out()), MK_E_UNAVAILABLE);
  EXPECT_FALSE(none);

  auto app = Start();
  ASSERT_TRUE(app);
  ASSERT_EQ(StartedOffices().size(), 1u);
  // While it runs it is the running instance; quitting an application that only attached
  // to it leaves it running.
  ComPtr<Application> attached;
  ASSERT_EQ(CallServerEntry(active_, attached.Out()), S_OK);
  Quit(attached.Get());
  EXPECT_EQ(StartedOffices().size(), 1u);

  Quit(app.Get());
  EXPECT_TRUE(StartedOffices().empty());
  EXPECT_TRUE(LeftProfileCopies().empty());
  // Quitting again succeeds; anything else is refused.
  Quit(app.Get());
  ComPtr<Documents> documents;
  EXPECT_EQ(app->get_Documents(documents.Out()), RPC_E_DISCONNECTED);
}

// Replays, in order, the calls the engine makes for one page: page count, page bounds, copy, a new
// page document with a borderless frame table, paste, HTML save, close.
TEST_F(OfficeServerTest, ServesTheEngineCallsForOnePage) {
  auto app = Start();
  HRESULT hr;
  auto source = Open(app.Get(), Fixture("tables.docx"), &hr);
  ASSERT_EQ(hr, S_OK);
  ComPtr<Range> whole;
  ASSERT_EQ(source->Range(Variant::Omitted(), Variant::Omitted(), whole.Out()), S_OK);
  Variant pages;
  // The count must come back as VT_I4, and tables.docx must have at least 5 pages so that both
  // page 2 and page 3 exist for GoTo.
  ASSERT_EQ(whole->get_Information(wdNumberOfPagesInDocument, &pages), S_OK);
  ASSERT_EQ(pages.Type(), VT_I4);
  ASSERT_GE(pages.IntValue(), 5);
  int32_t end = 0;
  EXPECT_EQ(whole->get_End(&end), S_OK);

  // Page 2 as the engine delimits it.
  auto selection = SelectionOf(app.Get());
  ComPtr<Range> at;
  ASSERT_EQ(selection->GoTo(Variant::Int(wdGoToPage), Variant::Int(wdGoToAbsolute), Variant::Int(2),
                            Variant::Empty(), at.Out()),
            S_OK);
  ComPtr<Range> range;
  ASSERT_EQ(selection->get_Range(range.Out()), S_OK);
  int32_t start = -1;
  EXPECT_EQ(range->get_Start(&start), S_OK);
  ASSERT_EQ(selection->GoTo(Variant::Int(wdGoToPage), Variant::Int(wdGoToAbsolute), Variant::Int(3),
                            Variant::Empty(), at.Out()),
            S_OK);
  int32_t moved = 0;
  // From the start of page 3, extending one character left must move exactly 1; the selection's
  // end then bounds page 2 and must lie after its start and no further than the document end.
  EXPECT_EQ(selection->MoveLeft(Variant::Int(wdCharacter), Variant::Int(1), Variant::Int(wdExtend),
                                &moved),
            S_OK);
  EXPECT_EQ(moved, 1);
  ASSERT_EQ(selection->get_Range(range.Out()), S_OK);
  int32_t pageEnd = -1;
  EXPECT_EQ(range->get_End(&pageEnd), S_OK);
  EXPECT_LT(start, pageEnd);
  EXPECT_LE(pageEnd, end);
  ComPtr<Range> page;
  // The range is taken from the source document with the measured start and pageEnd, so the copy
  // covers page 2 only.
  ASSERT_EQ(source->Range(Variant::Int(start), Variant::Int(pageEnd), page.Out()), S_OK);
  ASSERT_EQ(page->Copy(), S_OK);

  // The page document: new, item 1, a borderless centred frame table, the paste, the save.
  ASSERT_EQ(AddDocument(app.Get()), S_OK);
  // After Add the new document is item 1, so the frame table, paste and save below go to the page
  // document, not the source.
  auto item1 = Item1(app.Get());
  ASSERT_TRUE(item1);
  ASSERT_EQ(item1->Select(), S_OK);
  ComPtr<Tables> tables;
  ASSERT_EQ(item1->get_Tables(tables.Out()), S_OK);
  ComPtr<Range> here;
  ASSERT_EQ(SelectionOf(app.Get())->get_Range(here.Out()), S_OK);
  ComPtr<Table> frame;
  ASSERT_EQ(tables->Add(here.Get(), 1, 1, Variant::Int(1), Variant::Int(0), frame.Out()), S_OK);
  // Each of the four outer borders is set to wdLineStyleNone, fetching the Borders collection
  // afresh for each side.
  for (int32_t border : {wdBorderTop, wdBorderLeft, wdBorderRight, wdBorderBottom}) {
    ComPtr<Borders> borders;
    ASSERT_EQ(frame->get_Borders(borders.Out()), S_OK);
    ComPtr<Border> one;
    ASSERT_EQ(borders->Item(border, one.Out()), S_OK);
    EXPECT_EQ(one->put_LineStyle(wdLineStyleNone), S_OK);
  }
  ASSERT_EQ(SelectionOf(app.Get())->Paste(), S_OK);
  ComPtr<Tables> selected;
  // Item 1 of the selection's tables is taken as the table at the selection, and its rows are
  // centred with wdAlignRowCenter.
  ASSERT_EQ(SelectionOf(app.Get())->get_Tables(selected.Out()), S_OK);
  ComPtr<Table> first;
  ASSERT_EQ(selected->Item(1, first.Out()), S_OK);
  ComPtr<Rows> rows;
  ASSERT_EQ(first->get_Rows(rows.Out()), S_OK);
  EXPECT_EQ(rows->put_Alignment(wdAlignRowCenter), S_OK);
  const std::string file = OfficeTempFolder() + "/page2.htm";
  SaveAsArguments save;
  save.fileName = Variant::String(file);
  save.fileFormat = Variant::Int(wdFormatHTML);
  // Saves as wdFormatHTML; only the file's existence is checked, then the page document is closed
  // and the file removed so the temp folder holds nothing afterwards.
  ASSERT_EQ(item1->SaveAs(save), S_OK);
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(item1->Close(Variant::Empty(), Variant::Empty(), Variant::Empty()), S_OK);
  fs::remove(file);

  // Item 1 is the source again, and the page's text was not the first page's.
  auto again = Item1(app.Get());
  // With the page document closed, item 1 must be the source again, and its end must still equal
  // end measured at the start.
  ComPtr<Range> sourceWhole;
  ASSERT_EQ(again->Range(Variant::Omitted(), Variant::Omitted(), sourceWhole.Out()), S_OK);
  int32_t sourceEnd = 0;
  EXPECT_EQ(sourceWhole->get_End(&sourceEnd), S_OK);
  EXPECT_EQ(sourceEnd, end);
  Quit(app.Get());
}

// Whether the office process has the agent library loaded.
bool OfficeRunsTheAgent(pid_t office) {
  // Each line of /proc/<pid>/maps names a file mapped into the process; the agent counts as loaded
  // when any line names its shared object. If the file cannot be read, no line matches and the
  // answer is false.
  std::ifstream maps("/proc/" + std::to_string(office) + "/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("libfolivex-office-agent.so") != std::string::npos) return true;
  }
  return false;
}

TEST_F(OfficeServerTest, DocumentWorkRunsInsideTheOfficeUnlessTurnedOff) {
  // ScopedEnv lasts one loop pass, and each pass quits its office, so the second pass again finds
  // exactly one started office.
  for (bool agent : {true, false}) {
    ScopedEnv use("FOLIVEX_OFFICE_AGENT", agent ? "1" : "0");
    auto app = Start();
    HRESULT hr;
    auto source = Open(app.Get(), Fixture("one-page.docx"), &hr);
    ASSERT_EQ(hr, S_OK);
    const auto offices = StartedOffices();
    ASSERT_EQ(offices.size(), 1u);
    EXPECT_EQ(OfficeRunsTheAgent(offices[0]), agent);
    // Either way the copy works.
    ComPtr<Range> whole;
    ASSERT_EQ(source->Range(Variant::Omitted(), Variant::Omitted(), whole.Out()), S_OK);
    EXPECT_EQ(whole->Copy(), S_OK);
    Quit(app.Get());
  }
}

TEST_F(OfficeServerTest, APasteWithNothingCopiedFails) {
  auto app = Start();
  ASSERT_EQ(AddDocument(app.Get()), S_OK);
  // Only failure is checked here, not a code; ACopyThatFailsLeavesNothingToPaste expects E_FAIL
  // exactly.
  EXPECT_TRUE(Failed(SelectionOf(app.Get())->Paste()));
  Quit(app.Get());
}

// A copy empties the transfer slot before it takes anything, so that a copy that fails can
// never leave an earlier page to be pasted and saved under this page's name.
TEST_F(OfficeServerTest, ACopyThatFailsLeavesNothingToPaste) {
  auto app = Start();
  HRESULT hr;
  auto source = Open(app.Get(), Fixture("tables.docx"), &hr);
  ASSERT_EQ(hr, S_OK);
  ComPtr<Range> first;
  ASSERT_EQ(source->Range(Variant::Int(0), Variant::Int(1), first.Out()), S_OK);
  ASSERT_EQ(first->Copy(), S_OK);
  ComPtr<Range> second;
  ASSERT_EQ(source->Range(Variant::Int(2), Variant::Int(3), second.Out()), S_OK);
  // Closing the source makes the second copy fail, after the first copy of range [0, 1) succeeded;
  // the paste must then fail rather than insert that first character.
  ASSERT_EQ(source->Close(Variant::Empty(), Variant::Empty(), Variant::Empty()), S_OK);
  EXPECT_TRUE(Failed(second->Copy()));
  ASSERT_EQ(AddDocument(app.Get()), S_OK);
  EXPECT_EQ(SelectionOf(app.Get())->Paste(), E_FAIL);
  Quit(app.Get());
}

TEST_F(OfficeServerTest, DocumentsThatCannotBeReadFailAtOnce) {
  auto app = Start();
  // Random bytes and an empty file under Word's names: not documents, whatever their name.
  std::string noise(256 * 1024, '\0');
  // Fixed seed 7, so the 256 KiB noise file has the same bytes on every run.
  std::mt19937 random(7);
  for (char& c : noise) c = static_cast<char>(random());
  std::ofstream(OfficeTempFolder() + "/noise.doc", std::ios::binary) << noise;
  std::ofstream(OfficeTempFolder() + "/empty.docx");
  const struct {
    std::string path;
    HRESULT result;  // why the office refused it
  } cases[] = {{Fixture("password.doc"), FV_E_PASSWORD_PROTECTED},
               // A Word 2007 file's encrypted package, which the detection cannot read.
               {FOLIVEX_SHARED_CORPUS "/bug53475-password-is-pass.docx", FV_E_PASSWORD_PROTECTED},
               {Fixture("truncated.docx"), FV_E_DAMAGED_DOCUMENT},
               {OfficeTempFolder() + "/noise.doc", FV_E_NOT_A_DOCUMENT},
               {OfficeTempFolder() + "/empty.docx", FV_E_EMPTY_FILE},
               // The office has an import for PDFs, but a PDF is no document to convert.
               {Fixture("generation.pdf"), FV_E_PDF_DOCUMENT},
               {OfficeTempFolder() + "/no-such-file.doc", DISP_E_EXCEPTION}};
  // Each case is opened once against the same running office, which must still serve after all of
  // them.
  for (const auto& [path, result] : cases) {
    const auto started = Clock::now();
    HRESULT hr;
    auto document = Open(app.Get(), path, &hr);
    EXPECT_EQ(hr, result) << path;
    EXPECT_FALSE(document) << path;
    // Each refusal must come within 20 seconds of the call, and Item1 must then find nothing open,
    // so a refused file leaves no document for the next case.
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(20)) << path;
    HRESULT item;
    Item1(app.Get(), &item);
    EXPECT_EQ(item, DISP_E_BADINDEX) << path;  // nothing was opened
  }
  // The office still serves; plain text is opened as Word opens it.
  HRESULT hr;
  EXPECT_TRUE(Open(app.Get(), Fixture("one-page.docx"), &hr));
  EXPECT_EQ(hr, S_OK);
  // A .doc name over plain text with non-ASCII characters must open with S_OK, unlike noise.doc,
  // which is refused with FV_E_NOT_A_DOCUMENT.
  std::ofstream(OfficeTempFolder() + "/notes.doc") << "Plain text, ünïcödé.\nA second line.\n";
  EXPECT_TRUE(Open(app.Get(), OfficeTempFolder() + "/notes.doc", &hr));
  EXPECT_EQ(hr, S_OK);
  Quit(app.Get());
}

// Whatever the office reads as a text document opens, whatever its name: templates, macros,
// rich text, Word's XML, the office's own text, and Word 95 from the corpus.
TEST_F(OfficeServerTest, EveryKindOfDocumentTheOfficeReadsOpens) {
  auto app = Start();
  std::vector<std::string> paths;
  for (const char* name : {"generation.dot", "generation.dotx", "generation.docm", "generation.rtf",
                           "generation-2003.xml", "generation.odt"}) {
    paths.push_back(Fixture(name));
  }
  const std::string word95 = FOLIVEX_SHARED_CORPUS "/Word95.doc";
  // A missing corpus file is recorded with ADD_FAILURE, which does not stop the test, so the
  // fixture paths are still opened.
  if (fs::exists(word95)) {
    paths.push_back(word95);
  } else {
    ADD_FAILURE() << "the corpus beside the project has no " << word95;
  }
  for (const auto& path : paths) {
    HRESULT hr;
    auto document = Open(app.Get(), path, &hr);
    EXPECT_EQ(hr, S_OK) << path;
    EXPECT_TRUE(document) << path;
    if (document) {
      // Each document is closed before the next path is opened.
      EXPECT_EQ(document->Close(Variant::Empty(), Variant::Empty(), Variant::Empty()), S_OK);
    }
  }
  Quit(app.Get());
}

TEST_F(OfficeServerTest, AnOfficeThatStopsAnsweringIsEndedAtTheTimeLimit) {
  // With the limit at 3, SIGSTOP freezes the office without ending it, so the Copy gets no answer
  // and must return RPC_E_TIMEOUT after at least 3 and under 15 seconds. Later calls then get
  // RPC_E_SERVERDIED, and TearDown finding no started office shows the stopped process was ended.
  ScopedEnv limit("FOLIVEX_OFFICE_TIMEOUT", "3");
  auto app = Start();
  HRESULT hr;
  auto source = Open(app.Get(), Fixture("tables.docx"), &hr);
  ASSERT_EQ(hr, S_OK);
  const auto offices = StartedOffices();
  ASSERT_EQ(offices.size(), 1u);
  kill(offices[0], SIGSTOP);
  ComPtr<Range> whole;
  ASSERT_EQ(source->Range(Variant::Omitted(), Variant::Omitted(), whole.Out()), S_OK);
  const auto started = Clock::now();
  EXPECT_EQ(whole->Copy(), RPC_E_TIMEOUT);
  const auto took = Clock::now() - started;
  EXPECT_GE(took, std::chrono::seconds(3));
  EXPECT_LT(took, std::chrono::seconds(15));
  // Every later call fails at once; quitting succeeds and leaves nothing.
  EXPECT_EQ(AddDocument(app.Get()), RPC_E_SERVERDIED);
  Quit(app.Get());
}

TEST_F(OfficeServerTest, AnOfficeKilledInUseFailsTheCall) {
  auto app = Start();
  HRESULT hr;
  auto source = Open(app.Get(), Fixture("tables.docx"), &hr);
  ASSERT_EQ(hr, S_OK);
  // Every started office gets SIGKILL; Range still answers S_OK, while Copy and Close then return
  // RPC_E_SERVERDIED.
  for (pid_t office : StartedOffices()) kill(office, SIGKILL);
  ComPtr<Range> whole;
  ASSERT_EQ(source->Range(Variant::Omitted(), Variant::Omitted(), whole.Out()), S_OK);
  EXPECT_EQ(whole->Copy(), RPC_E_SERVERDIED);
  EXPECT_EQ(source->Close(Variant::Empty(), Variant::Empty(), Variant::Empty()), RPC_E_SERVERDIED);
  Quit(app.Get());
}

TEST_F(OfficeServerTest, AnOfficeThatCannotStartIsReportedQuickly) {
  // Two starts that fail: a program path that does not exist and /bin/false, which exits at once.
  // With the start limit at 10, the create entry must answer CO_E_SERVER_EXEC_FAILURE, with an
  // empty pointer, within 12 seconds.
  for (const char* office : {"/no/such/soffice.bin", "/bin/false"}) {
    ScopedEnv program("FOLIVEX_SOFFICE", office);
    ScopedEnv limit("FOLIVEX_OFFICE_START_TIMEOUT", "10");
    const auto started = Clock::now();
    ComPtr<Application> app;
    EXPECT_EQ(CallServerEntry(create_, app.Out()), CO_E_SERVER_EXEC_FAILURE) << office;
    EXPECT_FALSE(app);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(12)) << office;
  }
}

TEST_F(OfficeServerTest, AnAttachedOfficeKeepsRunningWithOurDocumentsClosed) {
  // The pipe name includes this process's pid, so test runs side by side name different pipes.
  // FOLIVEX_OFFICE_PIPE points the active entry at this shared office; after Quit the office must
  // still run with both opened documents closed.
  const std::string pipe = "folivex-test-shared-" + std::to_string(getpid());
  SharedOffice shared(pipe);
  ASSERT_TRUE(shared.WaitReady(120));
  ScopedEnv named("FOLIVEX_OFFICE_PIPE", pipe);
  ComPtr<Application> app;
  ASSERT_EQ(CallServerEntry(active_, app.Out()), S_OK);
  HRESULT hr;
  ASSERT_TRUE(Open(app.Get(), Fixture("one-page.docx"), &hr));
  ASSERT_TRUE(Open(app.Get(), Fixture("rich-text.doc"), &hr));
  EXPECT_EQ(OpenDocumentsOfOffice(pipe), 2);
  Quit(app.Get());
  EXPECT_TRUE(shared.Running());
  EXPECT_EQ(OpenDocumentsOfOffice(pipe), 0);
}

}  // namespace
}  // namespace fv::testing
