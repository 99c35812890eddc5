// The scripted server: documents are text files whose pages are separated by form feeds;
// a character position is an index into the concatenated pages, and a range [Start, End)
// is the text between two positions.
#include "ScriptedServer.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "ScriptedPlatform.h"
#include "automation/RefCounted.h"
#include "automation/ServerEntry.h"
#include "automation/WordObjects.h"

namespace fv::scripted {
namespace {

using namespace fv::automation;

// Returned when the scripted server cannot carry out a command: a file that cannot be opened or
// written, no active document, or a paste with no copy or no table.
constexpr HRESULT kWordCommandFailed = static_cast<HRESULT>(0x800A1066);

// One table of a page document. It has a single cell holding the pasted text, a row alignment, and
// the line style set for each border index.
struct TableState {
  std::string cell;
  int32_t alignment = 0;
  // Border index maps to the last line style stored by Border.LineStyle.
  std::map<int32_t, int32_t> borders;
};

struct DocState {
  std::string name;
  std::vector<std::string> pages;  // for a source document
  std::vector<TableState> tables;  // for a page document
  // Selection as character positions into Text(). When both are equal, the selection is collapsed
  // to a point.
  int32_t selStart = 0, selEnd = 0;
  int selectionTable = 0;  // 1-based table the selection lies in, 0 for none

  // Pages come first, then table cells in order, so a position past the pages falls inside table
  // text. The string is rebuilt on each call.
  std::string Text() const {
    std::string text;
    for (const auto& p : pages) text += p;
    for (const auto& t : tables) text += t.cell;
    return text;
  }
  int32_t Length() const { return static_cast<int32_t>(Text().size()); }
  // Sum of the lengths of the pages before `page`. With pages "ab" and "cde": PageStart(1) = 0,
  // PageStart(2) = 2, and PageStart(3) = PageStart(9) = 5. Page numbers below 2 give 0.
  int32_t PageStart(int32_t page) const {
    int32_t start = 0;
    for (int32_t k = 1; k < page && k <= static_cast<int32_t>(pages.size()); ++k) {
      start += static_cast<int32_t>(pages[k - 1].size());
    }
    return start;
  }
};

struct AppState {
  InstanceState public_;
  // New and opened documents are inserted at the front, so the newest one becomes item 1 and is
  // the one Selection works on.
  std::vector<std::shared_ptr<DocState>> documents;  // item 1 first; item 1 is active
};

struct Fault {
  HRESULT hr = S_OK;
  bool null = false;
};

struct Server {
  // Every instance created, whether started as running or made by CreateInstance, so Instances()
  // can report them all.
  std::vector<std::shared_ptr<AppState>> instances;
  // The instance that GetActiveObject hands out. It is null when none is running or after that
  // instance quits.
  std::shared_ptr<AppState> running;
  std::map<std::string, std::map<int, Fault>> faults;
  std::map<std::string, int> counts;
  // One entry per call, formatted as "Member(args)", failed calls included.
  std::vector<std::string> log;
};

Server& S() {
  static Server server;
  return server;
}

// Logs a call and says how it ends.
Fault Enter(const std::string& member, const std::string& args = "") {
  Server& s = S();
  // The call is logged and counted before its outcome is decided, so a scheduled failure still
  // shows in CallLog and Calls.
  s.log.push_back(member + "(" + args + ")");
  const int k = ++s.counts[member];
  auto m = s.faults.find(member);
  if (m == s.faults.end()) return {};
  auto f = m->second.find(k);
  return f == m->second.end() ? Fault{} : f->second;
}

std::string Join(std::initializer_list<std::string> parts) {
  std::string out;
  // Parts are separated by ", ": Join({"1", "2"}) gives "1, 2".
  for (const auto& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out;
}

// Hands a new object out through an out-parameter, or null when the call is scripted so.
template <class I, class T>
HRESULT Give(const Fault& f, T* object, I** out) {
  // Give owns the freshly made object. On a failure or a scheduled null it releases the object,
  // and the caller's already-cleared out-parameter stays null. A null with S_OK therefore succeeds
  // with nothing handed out.
  if (f.null || Failed(f.hr)) {
    object->Release();
    return f.hr;
  }
  *out = object;
  return f.hr;
}

HRESULT Disconnected(const AppState& app) {
  // Once an instance has quit, every object bound to its state reports a lost connection on the
  // members that check this.
  return app.public_.quit ? RPC_E_DISCONNECTED : S_OK;
}

class RangeImpl : public RefCounted<Range> {
 public:
  RangeImpl(std::shared_ptr<DocState> doc, int32_t start, int32_t end)
      : doc_(std::move(doc)), start_(start), end_(end) {}
  HRESULT get_Start(int32_t* start) override {
    const Fault f = Enter("Range.Start");
    if (Failed(f.hr)) return f.hr;
    *start = start_;
    return f.hr;
  }
  HRESULT get_End(int32_t* end) override {
    const Fault f = Enter("Range.End");
    if (Failed(f.hr)) return f.hr;
    *end = end_;
    return f.hr;
  }
  HRESULT get_Information(int32_t type, Variant* value) override {
    const Fault f = Enter("Range.Information", std::to_string(type));
    if (Failed(f.hr)) return f.hr;
    // Only the page count is answered. Any other information type is rejected, but only after a
    // scheduled failure has had its chance.
    if (type != wdNumberOfPagesInDocument) return E_INVALIDARG;
    *value = Variant::Int(static_cast<int32_t>(doc_->pages.size()));
    return f.hr;
  }
  HRESULT Copy() override {
    const Fault f = Enter("Range.Copy");
    if (Failed(f.hr)) return f.hr;
    // Copies the text in [start, end) of the document as it is now, table cells included.
    PutOnClipboard(doc_->Text().substr(start_, end_ - start_));
    return f.hr;
  }
  std::string Describe() const {
    return "range[" + std::to_string(start_) + "," + std::to_string(end_) + ")";
  }
  static void PutOnClipboard(const std::string& text) { os::PutCopyOnClipboard(text); }

 private:
  std::shared_ptr<DocState> doc_;
  int32_t start_, end_;
};

class BorderImpl : public RefCounted<Border> {
 public:
  BorderImpl(std::shared_ptr<DocState> doc, int table, int32_t index)
      : doc_(std::move(doc)), table_(table), index_(index) {}
  HRESULT put_LineStyle(int32_t style) override {
    const Fault f =
        Enter("Border.LineStyle", Join({std::to_string(index_), std::to_string(style)}));
    // The style is recorded only when the call succeeds. The log argument is "index, style".
    if (Succeeded(f.hr)) doc_->tables[table_].borders[index_] = style;
    return f.hr;
  }

 private:
  std::shared_ptr<DocState> doc_;
  int table_;
  int32_t index_;
};

class BordersImpl : public RefCounted<Borders> {
 public:
  BordersImpl(std::shared_ptr<DocState> doc, int table) : doc_(std::move(doc)), table_(table) {}
  HRESULT Item(int32_t index, Border** border) override {
    *border = nullptr;
    return Give(Enter("Borders.Item", std::to_string(index)), new BorderImpl(doc_, table_, index),
                border);
  }

 private:
  std::shared_ptr<DocState> doc_;
  int table_;
};

class RowsImpl : public RefCounted<Rows> {
 public:
  RowsImpl(std::shared_ptr<DocState> doc, int table) : doc_(std::move(doc)), table_(table) {}
  HRESULT put_Alignment(int32_t alignment) override {
    const Fault f = Enter("Rows.Alignment", std::to_string(alignment));
    // The alignment stored here decides the align attribute SaveAs writes for this table.
    if (Succeeded(f.hr)) doc_->tables[table_].alignment = alignment;
    return f.hr;
  }

 private:
  std::shared_ptr<DocState> doc_;
  int table_;
};

class TableImpl : public RefCounted<Table> {
 public:
  TableImpl(std::shared_ptr<DocState> doc, int table) : doc_(std::move(doc)), table_(table) {}
  HRESULT get_Rows(automation::Rows** rows) override {
    *rows = nullptr;
    return Give(Enter("Table.Rows"), new RowsImpl(doc_, table_), rows);
  }
  HRESULT get_Borders(automation::Borders** borders) override {
    *borders = nullptr;
    return Give(Enter("Table.Borders"), new BordersImpl(doc_, table_), borders);
  }

 private:
  std::shared_ptr<DocState> doc_;
  int table_;
};

// The tables of a document, or (for a selection) the tables the selection lies in.
class TablesImpl : public RefCounted<Tables> {
 public:
  TablesImpl(std::shared_ptr<DocState> doc, bool ofSelection)
      : doc_(std::move(doc)), ofSelection_(ofSelection) {}
  HRESULT Add(automation::Range* range, int32_t numRows, int32_t numColumns,
              const Variant& defaultTableBehavior, const Variant& autoFitBehavior,
              Table** table) override {
    *table = nullptr;
    // The range is logged through Describe, which assumes it is a RangeImpl from this server. The
    // range does not affect where the table goes.
    const Fault f =
        Enter("Tables.Add", Join({range ? static_cast<RangeImpl*>(range)->Describe() : "null",
                                  std::to_string(numRows), std::to_string(numColumns),
                                  defaultTableBehavior.Describe(), autoFitBehavior.Describe()}));
    if (f.null || Failed(f.hr)) return f.hr;
    // A successful Add appends an empty table and makes it the selection's table. TableImpl takes
    // the 0-based index, which is one less than selectionTable.
    doc_->tables.push_back({});
    doc_->selectionTable = static_cast<int>(doc_->tables.size());
    *table = new TableImpl(doc_, doc_->selectionTable - 1);
    return f.hr;
  }
  HRESULT Item(int32_t index, Table** table) override {
    *table = nullptr;
    const Fault f =
        Enter(ofSelection_ ? "Selection.Tables.Item" : "Tables.Item", std::to_string(index));
    // For the selection's tables, only index 1 exists and it means the table the selection lies
    // in. Any other index, or no selected table, maps to 0 and fails. For a document's tables, the
    // index is used directly, 1-based.
    const int which = ofSelection_ ? (index == 1 ? doc_->selectionTable : 0) : index;
    // The index is checked only when the scheduled outcome succeeds. A scheduled failure reaches
    // Give, which releases the object and returns that failure.
    if (Succeeded(f.hr) && (which < 1 || which > static_cast<int>(doc_->tables.size()))) {
      return DISP_E_BADINDEX;
    }
    return Give(f, new TableImpl(doc_, which - 1), table);
  }

 private:
  std::shared_ptr<DocState> doc_;
  bool ofSelection_;
};

class DocumentImpl : public RefCounted<Document> {
 public:
  DocumentImpl(std::shared_ptr<AppState> app, std::shared_ptr<DocState> doc)
      : app_(std::move(app)), doc_(std::move(doc)) {}
  HRESULT Range(const Variant& start, const Variant& end, automation::Range** range) override {
    *range = nullptr;
    // The call is logged before the arguments are read, so a type mismatch is still logged. A
    // mismatch is returned even when a failure is scheduled.
    const Fault f = Enter("Document.Range", Join({start.Describe(), end.Describe()}));
    const int32_t length = doc_->Length();
    int32_t s = 0, e = length;
    if (!start.IsOmitted() && !start.ToInt32(s)) return DISP_E_TYPEMISMATCH;
    if (!end.IsOmitted() && !end.ToInt32(e)) return DISP_E_TYPEMISMATCH;
    // An omitted start means 0 and an omitted end means the length. Start is clamped into [0,
    // length] and end into [start, length]. With length 10: (4, 2) gives [4, 4), and (-3, 99)
    // gives [0, 10).
    s = std::clamp(s, 0, length);
    e = std::clamp(e, s, length);
    return Give(f, new RangeImpl(doc_, s, e), range);
  }
  HRESULT Select() override {
    const Fault f = Enter("Document.Select");
    if (Succeeded(f.hr)) {
      doc_->selStart = 0;
      doc_->selEnd = doc_->Length();
    }
    return f.hr;
  }
  HRESULT get_Tables(automation::Tables** tables) override {
    *tables = nullptr;
    return Give(Enter("Document.Tables"), new TablesImpl(doc_, false), tables);
  }
  HRESULT SaveAs(const SaveAsArguments& a) override {
    const Fault f =
        Enter("Document.SaveAs",
              Join({a.fileName.Describe(), a.fileFormat.Describe(), a.lockComments.Describe(),
                    a.password.Describe(), a.addToRecentFiles.Describe(),
                    a.writePassword.Describe(), a.readOnlyRecommended.Describe(),
                    a.embedTrueTypeFonts.Describe(), a.saveNativePictureFormat.Describe(),
                    a.saveFormsData.Describe(), a.saveAsAOCELetter.Describe()}));
    if (Failed(f.hr)) return f.hr;
    // Truncates any existing file. If it cannot be opened, the command fails after the call has
    // been logged.
    std::ofstream out(a.fileName.StringValue().ToNarrow(), std::ios::binary | std::ios::trunc);
    if (!out) return kWordCommandFailed;
    out << "<html><body>";
    // Only the tables are written, each as a one-cell HTML table centred when its alignment is
    // wdAlignRowCenter and left otherwise. Page text is not written.
    for (const auto& t : doc_->tables) {
      out << "<table align=\"" << (t.alignment == wdAlignRowCenter ? "center" : "left")
          << "\"><tr><td>" << t.cell << "</td></tr></table>";
    }
    out << "</body></html>\n";
    // good() after all the writes catches a write that failed midway.
    return out.good() ? f.hr : kWordCommandFailed;
  }
  HRESULT Close(const Variant& saveChanges, const Variant& originalFormat,
                const Variant& routeDocument) override {
    const Fault f =
        Enter("Document.Close",
              Join({saveChanges.Describe(), originalFormat.Describe(), routeDocument.Describe()}));
    if (Failed(f.hr)) return f.hr;
    // Removes the document from the instance by pointer identity. Closing a document that is
    // already gone changes nothing.
    std::erase(app_->documents, doc_);
    return f.hr;
  }

 private:
  std::shared_ptr<AppState> app_;
  std::shared_ptr<DocState> doc_;
};

class SelectionImpl : public RefCounted<Selection> {
 public:
  // Bound to the document that was active when the selection was fetched. It does not follow later
  // changes to item 1.
  explicit SelectionImpl(std::shared_ptr<DocState> doc) : doc_(std::move(doc)) {}
  HRESULT WholeStory() override {
    const Fault f = Enter("Selection.WholeStory");
    if (Succeeded(f.hr)) {
      doc_->selStart = 0;
      doc_->selEnd = doc_->Length();
    }
    return f.hr;
  }
  HRESULT Copy() override {
    const Fault f = Enter("Selection.Copy");
    if (Succeeded(f.hr)) {
      // Copies the selected span, [selStart, selEnd), of the current text.
      RangeImpl::PutOnClipboard(doc_->Text().substr(doc_->selStart, doc_->selEnd - doc_->selStart));
    }
    return f.hr;
  }
  HRESULT GoTo(const Variant& what, const Variant& which, const Variant& count, const Variant& name,
               automation::Range** range) override {
    *range = nullptr;
    const Fault f =
        Enter("Selection.GoTo",
              Join({what.Describe(), which.Describe(), count.Describe(), name.Describe()}));
    if (Failed(f.hr)) return f.hr;
    int32_t w = 0, n = 0;
    // What must convert to wdGoToPage. Which is then read into the same variable and picks how the
    // page is chosen.
    if (!what.ToInt32(w) || w != wdGoToPage || !which.ToInt32(w)) return E_INVALIDARG;
    const auto pages = static_cast<int32_t>(doc_->pages.size());
    if (w == wdGoToLast) {
      n = pages;
    } else if (w == wdGoToAbsolute && count.ToInt32(n)) {
      // Count is clamped to an existing page: with 3 pages, 7 becomes 3 and 0 becomes 1. A
      // document with no pages clamps to page 1.
      n = std::clamp(n, 1, std::max(pages, 1));
    } else {
      return E_INVALIDARG;
    }
    // The selection collapses to the start of the target page. With no pages, wdGoToLast gives
    // page 0, whose start is 0.
    doc_->selStart = doc_->selEnd = doc_->PageStart(n);
    return Give(f, new RangeImpl(doc_, doc_->selStart, doc_->selEnd), range);
  }
  HRESULT MoveLeft(const Variant& unit, const Variant& count, const Variant& extend,
                   int32_t* moved) override {
    const Fault f =
        Enter("Selection.MoveLeft", Join({unit.Describe(), count.Describe(), extend.Describe()}));
    if (Failed(f.hr)) return f.hr;
    int32_t n = 0, e = 0;
    if (!count.ToInt32(n) || !extend.ToInt32(e)) return E_INVALIDARG;
    *moved = std::min(n, doc_->selStart);
    doc_->selStart -= *moved;
    // Without wdExtend the selection collapses to its new start. With wdExtend the end stays,
    // which widens the selection leftward.
    if (e != wdExtend) doc_->selEnd = doc_->selStart;
    return f.hr;
  }
  HRESULT get_Range(automation::Range** range) override {
    *range = nullptr;
    return Give(Enter("Selection.Range"), new RangeImpl(doc_, doc_->selStart, doc_->selEnd), range);
  }
  HRESULT get_Tables(automation::Tables** tables) override {
    *tables = nullptr;
    return Give(Enter("Selection.Tables"), new TablesImpl(doc_, true), tables);
  }
  HRESULT Paste() override {
    const Fault f = Enter("Selection.Paste");
    if (Failed(f.hr)) return f.hr;
    const auto text = os::CopyOnClipboard();
    // Pasting needs both a copy on the clipboard and a table holding the selection. The text is
    // appended to that table's single cell.
    if (!text || doc_->selectionTable == 0) return kWordCommandFailed;
    doc_->tables[doc_->selectionTable - 1].cell += *text;
    return f.hr;
  }

 private:
  std::shared_ptr<DocState> doc_;
};

class DocumentsImpl : public RefCounted<Documents> {
 public:
  explicit DocumentsImpl(std::shared_ptr<AppState> app) : app_(std::move(app)) {}
  HRESULT Open(const OpenArguments& a, Document** document) override {
    *document = nullptr;
    std::string args = a.fileName.Describe();
    for (const Variant* v :
         {&a.confirmConversions, &a.readOnly, &a.addToRecentFiles, &a.passwordDocument,
          &a.passwordTemplate, &a.revert, &a.writePasswordDocument, &a.writePasswordTemplate,
          &a.format, &a.encoding, &a.visible}) {
      args += ", " + v->Describe();
    }
    // The log line lists the file name followed by every other argument in the order shown.
    const Fault f = Enter("Documents.Open", args);
    if (Failed(f.hr)) return f.hr;
    auto doc = LoadDocument(a.fileName.StringValue().ToNarrow());
    if (!doc) return kWordCommandFailed;
    // Even when the result is scheduled to be null, the document is still opened and becomes item
    // 1; only the returned object is dropped.
    app_->documents.insert(app_->documents.begin(), doc);
    return Give(f, new DocumentImpl(app_, doc), document);
  }
  HRESULT Add(const Variant& templateName, const Variant& newTemplate, const Variant& documentType,
              const Variant& visible, Document** document) override {
    *document = nullptr;
    const Fault f = Enter("Documents.Add", Join({templateName.Describe(), newTemplate.Describe(),
                                                 documentType.Describe(), visible.Describe()}));
    if (Failed(f.hr)) return f.hr;
    auto doc = std::make_shared<DocState>();
    // Names count up per DocumentsImpl object: Document1, Document2, and so on.
    doc->name = "Document" + std::to_string(++added_);
    app_->documents.insert(app_->documents.begin(), doc);
    return Give(f, new DocumentImpl(app_, doc), document);
  }
  HRESULT Item(const Variant& index, Document** document) override {
    *document = nullptr;
    const Fault f = Enter("Documents.Item", index.Describe());
    int32_t i = 0;
    if (Succeeded(f.hr) &&
        (!index.ToInt32(i) || i < 1 || i > static_cast<int32_t>(app_->documents.size()))) {
      return DISP_E_BADINDEX;
    }
    // When a failure is scheduled, the index is never read, and the object built around a null
    // document is released by Give.
    return Give(f, new DocumentImpl(app_, Succeeded(f.hr) ? app_->documents[i - 1] : nullptr),
                document);
  }

  static std::shared_ptr<DocState> LoadDocument(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::stringstream content;
    content << in.rdbuf();
    auto doc = std::make_shared<DocState>();
    doc->name = path;
    std::string page;
    // Form feeds split the pages. Text after the last form feed becomes a page only if it is
    // non-empty: "a\fb" gives two pages, "a\f" gives one page, and "\f" gives one empty page.
    for (char c : content.str()) {
      if (c == '\f') {
        doc->pages.push_back(page);
        page.clear();
      } else {
        page += c;
      }
    }
    if (!page.empty() || doc->pages.empty()) doc->pages.push_back(page);
    // An empty file ends with no pages, not with one empty page.
    if (content.str().empty()) doc->pages.clear();
    return doc;
  }

 private:
  std::shared_ptr<AppState> app_;
  int added_ = 0;
};

class OptionsImpl : public RefCounted<Options> {
 public:
  explicit OptionsImpl(std::shared_ptr<AppState> app) : app_(std::move(app)) {}
  HRESULT put_CheckSpellingAsYouType(bool on) override {
    const Fault f = Enter("Options.CheckSpellingAsYouType", on ? "true" : "false");
    if (Succeeded(f.hr)) app_->public_.checkSpelling = on;
    return f.hr;
  }
  HRESULT put_CheckGrammarAsYouType(bool on) override {
    const Fault f = Enter("Options.CheckGrammarAsYouType", on ? "true" : "false");
    if (Succeeded(f.hr)) app_->public_.checkGrammar = on;
    return f.hr;
  }

 private:
  std::shared_ptr<AppState> app_;
};

class ApplicationImpl : public RefCounted<Application> {
 public:
  explicit ApplicationImpl(std::shared_ptr<AppState> app) : app_(std::move(app)) {}
  HRESULT put_Visible(bool visible) override {
    const Fault f = Enter("Application.Visible", visible ? "true" : "false");
    // A scheduled failure takes precedence. Otherwise a quit instance reports a lost connection
    // and visibility is not recorded.
    if (Failed(f.hr) || Failed(Disconnected(*app_)))
      return Failed(f.hr) ? f.hr : RPC_E_DISCONNECTED;
    app_->public_.visible = visible;
    return f.hr;
  }
  HRESULT get_Options(Options** options) override {
    *options = nullptr;
    const Fault f = Enter("Application.Options");
    // The disconnect check comes after the call is logged and overrides any scheduled outcome.
    if (Failed(Disconnected(*app_))) return RPC_E_DISCONNECTED;
    return Give(f, new OptionsImpl(app_), options);
  }
  HRESULT get_Documents(automation::Documents** documents) override {
    *documents = nullptr;
    const Fault f = Enter("Application.Documents");
    if (Failed(Disconnected(*app_))) return RPC_E_DISCONNECTED;
    // One Documents object per Application object, made on first use even when this call fails, so
    // its Add numbering carries across calls on the same Application.
    if (!documents_) documents_ = ComPtr<DocumentsImpl>::Attach(new DocumentsImpl(app_));
    if (f.null || Failed(f.hr)) return f.hr;
    // The cached object keeps its own reference, so the caller gets an extra one.
    documents_->AddRef();
    *documents = documents_.Get();
    return f.hr;
  }
  HRESULT get_Selection(Selection** selection) override {
    *selection = nullptr;
    const Fault f = Enter("Application.Selection");
    if (Failed(Disconnected(*app_))) return RPC_E_DISCONNECTED;
    // With no open document there is nothing to select, so the command fails.
    if (Succeeded(f.hr) && app_->documents.empty()) return kWordCommandFailed;
    return Give(f, new SelectionImpl(Succeeded(f.hr) ? app_->documents.front() : nullptr),
                selection);
  }
  HRESULT Quit(const Variant& saveChanges, const Variant& originalFormat,
               const Variant& routeDocument) override {
    const Fault f =
        Enter("Application.Quit",
              Join({saveChanges.Describe(), originalFormat.Describe(), routeDocument.Describe()}));
    if (Failed(f.hr)) return f.hr;
    app_->public_.quit = true;
    // Quitting drops every open document. Any other Application object on the same state now
    // reports a lost connection.
    app_->documents.clear();
    // Only the running instance is withdrawn; after that, GetActiveObject returns MK_E_UNAVAILABLE
    // until another instance is started.
    if (S().running == app_) {
      S().running.reset();
      os::WithdrawRunningInstance();
    }
    return f.hr;
  }

 private:
  std::shared_ptr<AppState> app_;
  ComPtr<DocumentsImpl> documents_;
};

}  // namespace

void Reset() {
  os::ForgetClipboard();
  os::WithdrawRunningInstance();
  // Replaces all server state: instances, the running instance, schedules, counts and log.
  S() = Server{};
}

void FailCall(const std::string& member, int k, int32_t hr) {
  // Sets only hr, so a NullResult for the same member and call is kept.
  S().faults[member][k].hr = hr;
}

void NullResult(const std::string& member, int k) {
  S().faults[member][k].null = true;
}

void StartRunningInstance(const std::vector<std::string>& openFiles) {
  auto app = std::make_shared<AppState>();
  for (const auto& file : openFiles) {
    // Files are inserted at the front in turn, so the last file listed ends up as item 1. Files
    // that cannot be read are skipped.
    if (auto doc = DocumentsImpl::LoadDocument(file)) {
      app->documents.insert(app->documents.begin(), doc);
    }
  }
  S().instances.push_back(app);
  // The new instance becomes the one GetActiveObject hands out, replacing any earlier one.
  S().running = app;
  ComPtr<Application> running = ComPtr<Application>::Attach(new ApplicationImpl(app));
  os::AnnounceRunningInstance(running.Get());
}

bool ClipboardHoldsCopy() {
  return os::CopyOnClipboard().has_value();
}

std::vector<std::string> CallLog() {
  return S().log;
}

std::vector<std::string> Calls(const std::string& member) {
  std::vector<std::string> calls;
  for (const auto& entry : S().log) {
    // Matches the member name followed by "(", so asking for "Selection.Tables" does not also
    // return "Selection.Tables.Item" entries.
    if (entry.compare(0, member.size() + 1, member + "(") == 0) calls.push_back(entry);
  }
  return calls;
}

std::vector<InstanceState> Instances() {
  std::vector<InstanceState> out;
  for (const auto& app : S().instances) {
    InstanceState state = app->public_;
    // Names of the open documents, listed from item 1 onward.
    for (const auto& doc : app->documents) state.openDocuments.push_back(doc->name);
    out.push_back(state);
  }
  return out;
}

}  // namespace fv::scripted

using namespace fv::automation;

extern "C" SCRIPTED_API HRESULT FolivexGetActiveObject(void** app) {
  *app = nullptr;
  const auto f = fv::scripted::Enter("Server.GetActiveObject");
  if (Failed(f.hr)) return f.hr;
  // Each successful call builds a new Application object over the same running state.
  if (!fv::scripted::S().running) return MK_E_UNAVAILABLE;
  return HandOutApplication(new fv::scripted::ApplicationImpl(fv::scripted::S().running), S_OK,
                            app);
}

extern "C" SCRIPTED_API HRESULT FolivexCreateInstance(void** app) {
  *app = nullptr;
  const auto f = fv::scripted::Enter("Server.CreateInstance");
  if (Failed(f.hr)) return f.hr;
  // Each created instance gets its own state and is recorded in instances, but it is not made the
  // running instance.
  auto state = std::make_shared<fv::scripted::AppState>();
  fv::scripted::S().instances.push_back(state);
  return HandOutApplication(new fv::scripted::ApplicationImpl(state), S_OK, app);
}

#ifndef _WIN32
// POSIX: the copies go to the windowing library's transfer slot; the library asks the
// server itself for the running instance (FolivexGetActiveObject), so there is nothing to
// announce.
#include "folivex_window.h"

namespace fv::scripted::os {
namespace {
constexpr const char* kClipboardFormat = "text/x-folivex-scripted";
}  // namespace

void PutCopyOnClipboard(const std::string& text) {
  // The clipboard takes ownership of a heap copy of the text, together with a deleter that frees
  // it.
  fvw_SetClipboardObject(kClipboardFormat, new std::string(text),
                         [](void* p) { delete static_cast<std::string*>(p); });
}

std::optional<std::string> CopyOnClipboard() {
  const auto* text = static_cast<const std::string*>(fvw_GetClipboardObject(kClipboardFormat));
  // Returns a copy, so the clipboard keeps its own string.
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

void ForgetClipboard() {
  // An empty format with no object and no deleter clears whatever copy was stored.
  fvw_SetClipboardObject("", nullptr, nullptr);
}

// Both are no-ops here, because the library gets the running instance from FolivexGetActiveObject.
void AnnounceRunningInstance(automation::Application*) {}
void WithdrawRunningInstance() {}

}  // namespace fv::scripted::os
#endif
