// Each interface of the object model as a thin wrapper over one IDispatch of Word. Every
// member forwards to the member of the same name; objects Word returns are wrapped in
// turn. Failures are Word's HRESULTs (or its exception codes), unchanged.
#include "automation/word/WordClient.h"

#include "automation/RefCounted.h"
#include "automation/word/DispatchCall.h"

namespace fv::automation::word {
namespace {

// Lets a wrapper hand its IDispatch to a call that takes an object (Tables.Add's range).
class DispatchBacked {
 public:
  // Returns the wrapped IDispatch without adding a reference; the wrapper keeps ownership of it.
  virtual IDispatch* Dispatch() const = 0;

 protected:
  // Protected, so a wrapper cannot be deleted through this base.
  ~DispatchBacked() = default;
};

// Recovers the IDispatch behind an object made in this file by cross-casting to DispatchBacked. An
// object made elsewhere gives null, and no reference is added.
IDispatch* DispatchOf(Unknown* object) {
  auto* backed = dynamic_cast<DispatchBacked*>(object);
  return backed ? backed->Dispatch() : nullptr;
}

// Base of every wrapper here: it holds one reference to its IDispatch for its whole life and
// offers helpers that package arguments for CallMember.
template <class I>
class DispatchObject : public RefCounted<I>, public DispatchBacked {
 public:
  // Takes a reference of its own, so the caller may release theirs right after construction, as
  // GetObject and ApplicationOf do.
  explicit DispatchObject(IDispatch* dispatch) : dispatch_(dispatch) { dispatch_->AddRef(); }

  IDispatch* Dispatch() const override { return dispatch_; }

 protected:
  // Gives back the reference taken in the constructor.
  ~DispatchObject() override { dispatch_->Release(); }

  // Every helper below goes through here, handing dispatch_ and the member name to CallMember; a
  // failure comes back as its HRESULT unchanged.
  HRESULT Call(const wchar_t* member, CallKind kind, DispatchArguments& arguments,
               VARIANT* result = nullptr) {
    return CallMember(dispatch_, member, kind, arguments, result);
  }
  // A member with no arguments whose result is not read; only its HRESULT is reported.
  HRESULT Method(const wchar_t* member) {
    DispatchArguments none;
    return Call(member, CallKind::kMethod, none);
  }
  HRESULT PutBool(const wchar_t* member, bool value) {
    DispatchArguments arguments;
    arguments.AddBool(value);
    return Call(member, CallKind::kPut, arguments);
  }
  HRESULT PutInt(const wchar_t* member, int32_t value) {
    DispatchArguments arguments;
    arguments.AddInt(value);
    return Call(member, CallKind::kPut, arguments);
  }
  HRESULT GetInt(const wchar_t* member, int32_t* value) {
    DispatchArguments none;
    ScopedVariant result;
    HRESULT hr = Call(member, CallKind::kGet, none, &result);
    if (FAILED(hr)) return hr;
    // The result is narrowed by ToInt32, and a failure of ToInt32 is returned as it stands.
    return ToInt32(*result, *value);
  }
  // Calls a member that returns an object and wraps what it returns in `Wrapper`. A call
  // that succeeds without an object leaves `out` null.
  template <class Wrapper, class Out>
  HRESULT GetObject(const wchar_t* member, CallKind kind, DispatchArguments& arguments, Out** out) {
    *out = nullptr;
    ScopedVariant result;
    const HRESULT hr = Call(member, kind, arguments, &result);
    if (FAILED(hr)) return hr;
    IDispatch* object = nullptr;
    // A VT_DISPATCH result gets an extra reference so the object can outlive the result variant;
    // the Release after wrapping returns it.
    if ((*result).vt == ::VT_DISPATCH) {
      object = (*result).pdispVal;
      if (object) object->AddRef();
    } else if ((*result).vt == ::VT_UNKNOWN && (*result).punkVal) {
      // A plain IUnknown result is asked for IDispatch; QueryInterface adds the reference that the
      // Release below returns.
      const HRESULT qi =
          (*result).punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&object));
      if (FAILED(qi)) return qi;
    } else if ((*result).vt != ::VT_EMPTY && (*result).vt != ::VT_NULL) {
      // Any other type, such as a number where an object was expected, is a type mismatch. An
      // empty or null result is a success that leaves out null.
      return static_cast<HRESULT>(0x80020005);  // DISP_E_TYPEMISMATCH
    }
    if (object) {
      *out = new Wrapper(object);
      object->Release();
    }
    // On success this passes on the call's own success code unchanged.
    return hr;
  }
  template <class Wrapper, class Out>
  HRESULT GetProperty(const wchar_t* member, Out** out) {
    DispatchArguments none;
    return GetObject<Wrapper>(member, CallKind::kGet, none, out);
  }

 private:
  // One reference, taken at construction and released at destruction.
  IDispatch* dispatch_;
};

class WordBorder final : public DispatchObject<Border> {
 public:
  using DispatchObject::DispatchObject;
  HRESULT put_LineStyle(int32_t style) override { return PutInt(L"LineStyle", style); }
};

class WordBorders final : public DispatchObject<Borders> {
 public:
  using DispatchObject::DispatchObject;
  // Like every Item here, this uses kMethodOrGet, so the collection member may be reached either
  // as a method or as an indexed property.
  HRESULT Item(int32_t index, Border** border) override {
    DispatchArguments arguments;
    arguments.AddInt(index);
    return GetObject<WordBorder>(L"Item", CallKind::kMethodOrGet, arguments, border);
  }
};

class WordRows final : public DispatchObject<Rows> {
 public:
  using DispatchObject::DispatchObject;
  HRESULT put_Alignment(int32_t alignment) override { return PutInt(L"Alignment", alignment); }
};

// Rows and Borders are wrapped anew on each call; nothing is cached between calls.
class WordTable final : public DispatchObject<Table> {
 public:
  using DispatchObject::DispatchObject;
  HRESULT get_Rows(automation::Rows** rows) override {
    return GetProperty<WordRows>(L"Rows", rows);
  }
  HRESULT get_Borders(automation::Borders** borders) override {
    return GetProperty<WordBorders>(L"Borders", borders);
  }
};

class WordTables final : public DispatchObject<Tables> {
 public:
  using DispatchObject::DispatchObject;
  HRESULT Add(automation::Range* range, int32_t numRows, int32_t numColumns,
              const Variant& defaultTableBehavior, const Variant& autoFitBehavior,
              Table** table) override {
    DispatchArguments arguments;
    // Arguments go in positional order: range, rows, columns, then the two behaviours. DispatchOf
    // gives null for a Range not made in this file, and AddObject then receives that null.
    arguments.AddObject(DispatchOf(range))
        .AddInt(numRows)
        .AddInt(numColumns)
        .Add(defaultTableBehavior)
        .Add(autoFitBehavior);
    return GetObject<WordTable>(L"Add", CallKind::kMethod, arguments, table);
  }
  HRESULT Item(int32_t index, Table** table) override {
    DispatchArguments arguments;
    arguments.AddInt(index);
    return GetObject<WordTable>(L"Item", CallKind::kMethodOrGet, arguments, table);
  }
};

class WordRange final : public DispatchObject<Range> {
 public:
  using DispatchObject::DispatchObject;
  HRESULT get_Start(int32_t* start) override { return GetInt(L"Start", start); }
  HRESULT get_End(int32_t* end) override { return GetInt(L"End", end); }
  // The answer to Information may be of any type, so it is converted whole into a Variant rather
  // than narrowed to an integer.
  HRESULT get_Information(int32_t type, Variant* value) override {
    DispatchArguments arguments;
    arguments.AddInt(type);
    ScopedVariant result;
    const HRESULT hr = Call(L"Information", CallKind::kGet, arguments, &result);
    if (FAILED(hr)) return hr;
    return FromOleVariant(*result, *value);
  }
  HRESULT Copy() override { return Method(L"Copy"); }
};

class WordSelection final : public DispatchObject<Selection> {
 public:
  using DispatchObject::DispatchObject;
  HRESULT WholeStory() override { return Method(L"WholeStory"); }
  HRESULT Copy() override { return Method(L"Copy"); }
  HRESULT GoTo(const Variant& what, const Variant& which, const Variant& count, const Variant& name,
               automation::Range** range) override {
    DispatchArguments arguments;
    arguments.Add(what).Add(which).Add(count).Add(name);
    // GoTo answers with the range it moved to, and that range is wrapped as a WordRange.
    return GetObject<WordRange>(L"GoTo", CallKind::kMethod, arguments, range);
  }
  HRESULT MoveLeft(const Variant& unit, const Variant& count, const Variant& extend,
                   int32_t* moved) override {
    DispatchArguments arguments;
    arguments.Add(unit).Add(count).Add(extend);
    ScopedVariant result;
    const HRESULT hr = Call(L"MoveLeft", CallKind::kMethod, arguments, &result);
    if (FAILED(hr)) return hr;
    // Word answers with the number of units moved; a server that answers nothing moved
    // nothing it could tell.
    if ((*result).vt == ::VT_EMPTY) {
      *moved = 0;
      return hr;
    }
    return ToInt32(*result, *moved);
  }
  HRESULT get_Range(automation::Range** range) override {
    return GetProperty<WordRange>(L"Range", range);
  }
  HRESULT get_Tables(automation::Tables** tables) override {
    return GetProperty<WordTables>(L"Tables", tables);
  }
  HRESULT Paste() override { return Method(L"Paste"); }
};

class WordDocument final : public DispatchObject<Document> {
 public:
  using DispatchObject::DispatchObject;
  HRESULT Range(const Variant& start, const Variant& end, automation::Range** range) override {
    DispatchArguments arguments;
    arguments.Add(start).Add(end);
    return GetObject<WordRange>(L"Range", CallKind::kMethod, arguments, range);
  }
  HRESULT Select() override { return Method(L"Select"); }
  HRESULT get_Tables(automation::Tables** tables) override {
    return GetProperty<WordTables>(L"Tables", tables);
  }
  HRESULT SaveAs(const SaveAsArguments& a) override {
    DispatchArguments arguments;
    // SaveAs's eleven arguments are positional, so reordering these calls would send each value to
    // a different parameter.
    arguments.Add(a.fileName)
        .Add(a.fileFormat)
        .Add(a.lockComments)
        .Add(a.password)
        .Add(a.addToRecentFiles)
        .Add(a.writePassword)
        .Add(a.readOnlyRecommended)
        .Add(a.embedTrueTypeFonts)
        .Add(a.saveNativePictureFormat)
        .Add(a.saveFormsData)
        .Add(a.saveAsAOCELetter);
    // No result is read; SaveAs is checked only for failure.
    return Call(L"SaveAs", CallKind::kMethod, arguments);
  }
  HRESULT Close(const Variant& saveChanges, const Variant& originalFormat,
                const Variant& routeDocument) override {
    DispatchArguments arguments;
    arguments.Add(saveChanges).Add(originalFormat).Add(routeDocument);
    return Call(L"Close", CallKind::kMethod, arguments);
  }
};

class WordDocuments final : public DispatchObject<Documents> {
 public:
  using DispatchObject::DispatchObject;
  HRESULT Open(const OpenArguments& a, Document** document) override {
    DispatchArguments arguments;
    // Open's twelve arguments are positional too, with fileName first and visible last.
    arguments.Add(a.fileName)
        .Add(a.confirmConversions)
        .Add(a.readOnly)
        .Add(a.addToRecentFiles)
        .Add(a.passwordDocument)
        .Add(a.passwordTemplate)
        .Add(a.revert)
        .Add(a.writePasswordDocument)
        .Add(a.writePasswordTemplate)
        .Add(a.format)
        .Add(a.encoding)
        .Add(a.visible);
    return GetObject<WordDocument>(L"Open", CallKind::kMethod, arguments, document);
  }
  HRESULT Add(const Variant& templateName, const Variant& newTemplate, const Variant& documentType,
              const Variant& visible, Document** document) override {
    DispatchArguments arguments;
    arguments.Add(templateName).Add(newTemplate).Add(documentType).Add(visible);
    return GetObject<WordDocument>(L"Add", CallKind::kMethod, arguments, document);
  }
  // The index is passed through as a Variant, without any conversion.
  HRESULT Item(const Variant& index, Document** document) override {
    DispatchArguments arguments;
    arguments.Add(index);
    return GetObject<WordDocument>(L"Item", CallKind::kMethodOrGet, arguments, document);
  }
};

class WordOptions final : public DispatchObject<Options> {
 public:
  using DispatchObject::DispatchObject;
  HRESULT put_CheckSpellingAsYouType(bool on) override {
    return PutBool(L"CheckSpellingAsYouType", on);
  }
  HRESULT put_CheckGrammarAsYouType(bool on) override {
    return PutBool(L"CheckGrammarAsYouType", on);
  }
};

// The results by which a call tells that the application's process has gone.
bool ApplicationGone(HRESULT hr) {
  // The HRESULT is compared as unsigned so the cases can be written as hexadecimal codes; for
  // example, 0x80010108 matches RPC_E_DISCONNECTED.
  switch (static_cast<uint32_t>(hr)) {
    case 0x800706BAu:  // RPC_S_SERVER_UNAVAILABLE
    case 0x80010108u:  // RPC_E_DISCONNECTED
    case 0x80010007u:  // RPC_E_SERVERDIED
    case 0x80010012u:  // RPC_E_SERVERDIED_DNE
      return true;
    default:
      return false;
  }
}

class WordApplication final : public DispatchObject<Application> {
 public:
  using DispatchObject::DispatchObject;
  HRESULT put_Visible(bool visible) override { return PutBool(L"Visible", visible); }
  // Options, Documents and Selection are each fetched and wrapped anew on every call.
  HRESULT get_Options(Options** options) override {
    return GetProperty<WordOptions>(L"Options", options);
  }
  HRESULT get_Documents(automation::Documents** documents) override {
    return GetProperty<WordDocuments>(L"Documents", documents);
  }
  HRESULT get_Selection(Selection** selection) override {
    return GetProperty<WordSelection>(L"Selection", selection);
  }
  HRESULT Quit(const Variant& saveChanges, const Variant& originalFormat,
               const Variant& routeDocument) override {
    DispatchArguments arguments;
    arguments.Add(saveChanges).Add(originalFormat).Add(routeDocument);
    const HRESULT hr = Call(L"Quit", CallKind::kMethod, arguments);
    // Word may end before its answer reaches us, or may have been quit by another client
    // already: either way it is no longer running, which is what Quit asks for.
    return ApplicationGone(hr) ? 0 : hr;
  }
};

}  // namespace

// A null application gives null. Otherwise the wrapper takes its own reference, and the caller's
// reference is left for the caller to release.
Application* WrapApplication(IDispatch* application) {
  return application ? new WordApplication(application) : nullptr;
}

}  // namespace fv::automation::word
