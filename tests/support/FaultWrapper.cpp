// Each wrapper holds the wrapped server's object and forwards to it; objects handed back are
// wrapped in turn, and objects passed in (a range for Tables.Add) are unwrapped first.
#include "FaultWrapper.h"

#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <stdexcept>

#include "automation/RefCounted.h"
#include "automation/ServerEntry.h"
#include "automation/WordObjects.h"

namespace fv::faults {
namespace {

using namespace fv::automation;

// How one call is scheduled to end. A failing hr is returned without forwarding. Setting null
// while hr stays S_OK makes a member that hands back an object succeed with a null result and
// forward nothing. The defaults forward the call. Pass looks only at hr, so a null mark on a
// member that hands nothing back has no effect.
struct Fault {
  HRESULT hr = S_OK;
  bool null = false;
};

// Process-wide state behind the exported functions: the path given to Reset, the handle of the
// loaded server, scheduled outcomes keyed by member name and then by call number, and call counts
// per member.
struct Wrapper {
  std::string serverPath;
  void* server = nullptr;  // the wrapped server's shared object, kept loaded
  // Outer key is a member name such as "Documents.Open". Inner key is the 1-based call number
  // since Reset.
  std::map<std::string, std::map<int, Fault>> faults;
  std::map<std::string, int> counts;
};

// A function-local static, so the state is built on first use, whichever exported function runs
// first.
Wrapper& W() {
  static Wrapper wrapper;
  return wrapper;
}

// Counts a call and says how it ends.
Fault Enter(const std::string& member) {
  Wrapper& w = W();
  // The count is raised before the lookup, so numbering starts at 1. After FailCall("Range.Copy",
  // 2, hr), the first Range.Copy gets k = 1 and is forwarded; the second gets k = 2 and returns
  // hr. Failed calls are counted too.
  const int k = ++w.counts[member];
  const auto m = w.faults.find(member);
  // A member with nothing scheduled, or a call number with no entry, gets the default Fault and is
  // forwarded.
  if (m == w.faults.end()) return {};
  const auto f = m->second.find(k);
  return f == m->second.end() ? Fault{} : f->second;
}

template <class I>
class Wrap;

// Base of every wrapper. It holds the server's object and the two ways of forwarding to it. Each
// Wrap specialisation overrides only the members it forwards.
template <class I>
class Wrapped : public RefCounted<I> {
 public:
  // Attach takes over the reference that the inner call handed back instead of adding another one.
  explicit Wrapped(I* inner) : inner_(ComPtr<I>::Attach(inner)) {}
  I* Inner() const { return inner_.Get(); }

 protected:
  // A call that hands nothing back: forwarded unless it is to fail.
  template <class Call>
  HRESULT Pass(const char* member, Call call) {
    const Fault f = Enter(member);
    // A scheduled failure returns without touching the inner object. Otherwise the inner result
    // comes back unchanged, failures included.
    return Failed(f.hr) ? f.hr : call(inner_.Get());
  }
  // A call that hands back an object: forwarded unless it is to fail or to give null, and
  // what comes back is wrapped.
  template <class R, class Call>
  HRESULT Hand(const char* member, R** out, Call call) {
    *out = nullptr;
    // Enter runs after *out is cleared, so a failed or nulled call always leaves the caller
    // holding null.
    const Fault f = Enter(member);
    // When null is set and hr is S_OK, this returns success with a null object. When hr is
    // failing, the null flag does not matter.
    if (Failed(f.hr) || f.null) return f.hr;
    R* got = nullptr;
    const HRESULT hr = call(inner_.Get(), &got);
    // Whatever the inner call handed back is wrapped, even when hr is a failure. The inner hr is
    // returned as it is.
    if (got) *out = new Wrap<R>(got);
    return hr;
  }

  ComPtr<I> inner_;
};

template <>
class Wrap<Border> : public Wrapped<Border> {
 public:
  using Wrapped::Wrapped;
  HRESULT put_LineStyle(int32_t style) override {
    return Pass("Border.LineStyle", [&](Border* b) { return b->put_LineStyle(style); });
  }
};

template <>
class Wrap<Borders> : public Wrapped<Borders> {
 public:
  using Wrapped::Wrapped;
  HRESULT Item(int32_t index, Border** border) override {
    return Hand("Borders.Item", border, [&](Borders* b, Border** o) { return b->Item(index, o); });
  }
};

template <>
class Wrap<Rows> : public Wrapped<Rows> {
 public:
  using Wrapped::Wrapped;
  HRESULT put_Alignment(int32_t alignment) override {
    return Pass("Rows.Alignment", [&](Rows* r) { return r->put_Alignment(alignment); });
  }
};

template <>
class Wrap<Table> : public Wrapped<Table> {
 public:
  using Wrapped::Wrapped;
  HRESULT get_Rows(Rows** rows) override {
    return Hand("Table.Rows", rows, [](Table* t, Rows** o) { return t->get_Rows(o); });
  }
  HRESULT get_Borders(Borders** borders) override {
    return Hand("Table.Borders", borders, [](Table* t, Borders** o) { return t->get_Borders(o); });
  }
};

template <>
class Wrap<Range> : public Wrapped<Range> {
 public:
  using Wrapped::Wrapped;
  HRESULT get_Start(int32_t* start) override {
    return Pass("Range.Start", [&](Range* r) { return r->get_Start(start); });
  }
  HRESULT get_End(int32_t* end) override {
    return Pass("Range.End", [&](Range* r) { return r->get_End(end); });
  }
  HRESULT get_Information(int32_t type, Variant* value) override {
    return Pass("Range.Information", [&](Range* r) { return r->get_Information(type, value); });
  }
  HRESULT Copy() override {
    return Pass("Range.Copy", [](Range* r) { return r->Copy(); });
  }
};

template <>
class Wrap<Tables> : public Wrapped<Tables> {
 public:
  using Wrapped::Wrapped;
  // The range the engine holds is a wrapper, so it is unwrapped before forwarding and the wrapped
  // server sees its own object. A null range stays null.
  HRESULT Add(Range* range, int32_t rows, int32_t columns, const Variant& behavior,
              const Variant& autoFit, Table** table) override {
    // The engine passes ranges it got from this wrapper.
    Range* inner = range ? static_cast<Wrap<Range>*>(range)->Inner() : nullptr;
    // The returned table is wrapped, so the engine keeps talking to wrappers for its rows and
    // borders.
    return Hand("Tables.Add", table, [&](Tables* t, Table** o) {
      return t->Add(inner, rows, columns, behavior, autoFit, o);
    });
  }
  HRESULT Item(int32_t index, Table** table) override {
    return Hand("Tables.Item", table, [&](Tables* t, Table** o) { return t->Item(index, o); });
  }
};

template <>
class Wrap<Selection> : public Wrapped<Selection> {
 public:
  using Wrapped::Wrapped;
  HRESULT WholeStory() override {
    return Pass("Selection.WholeStory", [](Selection* s) { return s->WholeStory(); });
  }
  HRESULT Copy() override {
    return Pass("Selection.Copy", [](Selection* s) { return s->Copy(); });
  }
  HRESULT GoTo(const Variant& what, const Variant& which, const Variant& count, const Variant& name,
               Range** range) override {
    return Hand("Selection.GoTo", range,
                [&](Selection* s, Range** o) { return s->GoTo(what, which, count, name, o); });
  }
  HRESULT MoveLeft(const Variant& unit, const Variant& count, const Variant& extend,
                   int32_t* moved) override {
    return Pass("Selection.MoveLeft",
                [&](Selection* s) { return s->MoveLeft(unit, count, extend, moved); });
  }
  HRESULT get_Range(Range** range) override {
    return Hand("Selection.Range", range, [](Selection* s, Range** o) { return s->get_Range(o); });
  }
  HRESULT get_Tables(Tables** tables) override {
    return Hand("Selection.Tables", tables,
                [](Selection* s, Tables** o) { return s->get_Tables(o); });
  }
  HRESULT Paste() override {
    return Pass("Selection.Paste", [](Selection* s) { return s->Paste(); });
  }
};

template <>
class Wrap<Document> : public Wrapped<Document> {
 public:
  using Wrapped::Wrapped;
  // Inside this class the member named Range hides the interface type, so the parameter and the
  // lambda spell it automation::Range.
  HRESULT Range(const Variant& start, const Variant& end, automation::Range** range) override {
    return Hand("Document.Range", range,
                [&](Document* d, automation::Range** o) { return d->Range(start, end, o); });
  }
  HRESULT Select() override {
    return Pass("Document.Select", [](Document* d) { return d->Select(); });
  }
  HRESULT get_Tables(Tables** tables) override {
    return Hand("Document.Tables", tables,
                [](Document* d, Tables** o) { return d->get_Tables(o); });
  }
  HRESULT SaveAs(const SaveAsArguments& arguments) override {
    return Pass("Document.SaveAs", [&](Document* d) { return d->SaveAs(arguments); });
  }
  HRESULT Close(const Variant& saveChanges, const Variant& originalFormat,
                const Variant& routeDocument) override {
    return Pass("Document.Close",
                [&](Document* d) { return d->Close(saveChanges, originalFormat, routeDocument); });
  }
};

template <>
class Wrap<Documents> : public Wrapped<Documents> {
 public:
  using Wrapped::Wrapped;
  HRESULT Open(const OpenArguments& arguments, Document** document) override {
    return Hand("Documents.Open", document,
                [&](Documents* d, Document** o) { return d->Open(arguments, o); });
  }
  HRESULT Add(const Variant& templateName, const Variant& newTemplate, const Variant& type,
              const Variant& visible, Document** document) override {
    return Hand("Documents.Add", document, [&](Documents* d, Document** o) {
      return d->Add(templateName, newTemplate, type, visible, o);
    });
  }
  HRESULT Item(const Variant& index, Document** document) override {
    return Hand("Documents.Item", document,
                [&](Documents* d, Document** o) { return d->Item(index, o); });
  }
};

template <>
class Wrap<Options> : public Wrapped<Options> {
 public:
  using Wrapped::Wrapped;
  HRESULT put_CheckSpellingAsYouType(bool on) override {
    return Pass("Options.CheckSpellingAsYouType",
                [&](Options* o) { return o->put_CheckSpellingAsYouType(on); });
  }
  HRESULT put_CheckGrammarAsYouType(bool on) override {
    return Pass("Options.CheckGrammarAsYouType",
                [&](Options* o) { return o->put_CheckGrammarAsYouType(on); });
  }
};

template <>
class Wrap<Application> : public Wrapped<Application> {
 public:
  using Wrapped::Wrapped;
  HRESULT put_Visible(bool visible) override {
    return Pass("Application.Visible", [&](Application* a) { return a->put_Visible(visible); });
  }
  HRESULT get_Options(Options** options) override {
    return Hand("Application.Options", options,
                [](Application* a, Options** o) { return a->get_Options(o); });
  }
  HRESULT get_Documents(Documents** documents) override {
    return Hand("Application.Documents", documents,
                [](Application* a, Documents** o) { return a->get_Documents(o); });
  }
  HRESULT get_Selection(Selection** selection) override {
    return Hand("Application.Selection", selection,
                [](Application* a, Selection** o) { return a->get_Selection(o); });
  }
  HRESULT Quit(const Variant& saveChanges, const Variant& originalFormat,
               const Variant& routeDocument) override {
    return Pass("Application.Quit", [&](Application* a) {
      return a->Quit(saveChanges, originalFormat, routeDocument);
    });
  }
};

// One of the wrapped server's two entry points; null (and the reason on stderr, for the
// test's log) when the server cannot be loaded.
FolivexServerEntryFn ServerEntry(const char* name) {
  Wrapper& w = W();
  // dlopen runs only while no handle is held. A failed load leaves the handle null, so the next
  // entry call tries again; a successful load is kept for the life of the process. RTLD_NOW
  // resolves every symbol at load time. RTLD_LOCAL keeps the server's entry points, which have the
  // same names as this library's exports, out of global symbol lookup. dlsym on the handle still
  // finds them.
  if (!w.server) w.server = dlopen(w.serverPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  auto entry = w.server ? reinterpret_cast<FolivexServerEntryFn>(dlsym(w.server, name)) : nullptr;
  // dlerror reports whichever of dlopen or dlsym failed most recently.
  if (!entry) std::fprintf(stderr, "fault wrapper: %s: %s\n", w.serverPath.c_str(), dlerror());
  return entry;
}

// A server entry point, wrapped like a member that hands back an application.
HRESULT EnterServer(const char* member, const char* name, void** object) {
  *object = nullptr;
  // The call is counted under the member name before the server is loaded. A scheduled failure or
  // null result returns before any load is tried, so no server path needs to exist for those
  // cases.
  const Fault f = Enter(member);
  if (Failed(f.hr) || f.null) return f.hr;
  const FolivexServerEntryFn entry = ServerEntry(name);
  // A server that cannot be loaded, or that lacks the entry point, turns into E_FAIL. The reason
  // has already been printed.
  if (!entry) return E_FAIL;
  Application* got = nullptr;
  const HRESULT hr = CallServerEntry(entry, &got);
  // The wrapped application (or null when the server handed back none) is passed on together with
  // the server's own hr.
  return HandOutApplication(got ? new Wrap<Application>(got) : nullptr, hr, object);
}

}  // namespace

void Reset(const std::string& serverPath) {
  Wrapper& w = W();
  // The server handle is never closed, so a different path could not take effect. Resetting with
  // the same path is allowed and keeps the loaded server.
  if (w.server && serverPath != w.serverPath) {
    throw std::logic_error("the wrapper serves one server for the life of the process");
  }
  w.serverPath = serverPath;
  // Schedules and counts are cleared, but the server handle and serverPath stay, so later calls
  // keep using the loaded library.
  w.faults.clear();
  w.counts.clear();
}

void FailCall(const std::string& member, int k, int32_t hr) {
  // Only hr is set in that slot. A NullResult for the same member and k keeps its flag, and
  // scheduling the same k again overwrites the earlier hr.
  W().faults[member][k].hr = hr;
}

void NullResult(const std::string& member, int k) {
  // operator[] creates the slot if needed and leaves any hr already scheduled there in place.
  W().faults[member][k].null = true;
}

int Calls(const std::string& member) {
  // find is used instead of operator[], so asking about a member that was never called returns 0
  // without adding an entry.
  const auto c = W().counts.find(member);
  return c == W().counts.end() ? 0 : c->second;
}

}  // namespace fv::faults

using fv::automation::Application;
using fv::automation::HRESULT;

// Exported under the same names as the server's own entry points, so a process that loads this
// library as the word processor reaches the wrapped server through it. Calls are counted as
// "Server.GetActiveObject".
extern "C" FAULT_WRAPPER_API HRESULT FolivexGetActiveObject(void** app) {
  return fv::faults::EnterServer("Server.GetActiveObject", fv::platform::kServerActiveEntry, app);
}

// Same as above, counted as "Server.CreateInstance". Each call that gets through reaches the
// wrapped server's create entry point.
extern "C" FAULT_WRAPPER_API HRESULT FolivexCreateInstance(void** app) {
  return fv::faults::EnterServer("Server.CreateInstance", fv::platform::kServerCreateEntry, app);
}
