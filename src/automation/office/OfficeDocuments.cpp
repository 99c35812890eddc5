// The documents collection and one document.
#include "automation/office/FileWriting.h"
#include "automation/office/OfficeObjects.h"

namespace fv::office {

using namespace automation;

namespace {

// Accepted by SaveAs beside wdFormatHTML; any other format number is refused with E_INVALIDARG.
constexpr int32_t kFilteredHtml = 10;  // the word processor's filtered HTML

// The frame table as the page's file shows it: a border that was not set keeps the table's
// default line.
ExportedPages::Frame FrameOf(const TableRef& table) {
  ExportedPages::Frame frame;
  // All four borders are copied; any nonzero width counts as a set border.
  for (int b = 0; b < 4; ++b) frame.borders[b] = table.borders[b] != 0;
  frame.alignment = table.alignment;
  return frame;
}

// A document into which nothing was pasted is an empty page.
HRESULT WriteEmptyPage(const std::string& path, const std::optional<ExportedPages::Frame>& frame) {
  try {
    // The fixed empty body goes through ExportedPages::Render, so the frame table is applied just
    // as for a written page.
    ExportedPages empty("<html><head><meta charset=\"utf-8\"/></head><body></body></html>", 0);
    ExportedPages::Page page;
    page.frame = frame;
    WriteWholeFile(path, empty.Render(page));
    return S_OK;
  } catch (const CallFailure& failure) {
    // A CallFailure returns its own result; any other standard exception becomes E_FAIL.
    return failure.result;
  } catch (const std::exception&) {
    return E_FAIL;
  }
}

// A string argument as a file name in the system's narrow encoding.
bool FileNameOf(const Variant& argument, std::string& name) {
  // Only a string counts as a file name; one empty after conversion is refused as well, and the
  // callers answer DISP_E_TYPEMISMATCH.
  if (argument.Type() != VT_BSTR) return false;
  name = argument.StringValue().ToNarrow();
  return !name.empty();
}

class OfficeDocuments : public automation::RefCounted<Documents> {
 public:
  explicit OfficeDocuments(AppPtr app) : app_(std::move(app)) {}

  HRESULT Open(const OpenArguments& arguments, Document** document) override {
    *document = nullptr;
    std::string path;
    if (!FileNameOf(arguments.fileName, path)) return DISP_E_TYPEMISMATCH;
    DocPtr opened;
    if (HRESULT hr = app_->Open(path, opened); Failed(hr)) return hr;
    return NewDocument(app_, opened, document);
  }

  HRESULT Add(const Variant&, const Variant&, const Variant&, const Variant&,
              Document** document) override {
    *document = nullptr;
    DocPtr added;
    if (HRESULT hr = app_->Add(added); Failed(hr)) return hr;
    return NewDocument(app_, added, document);
  }

  HRESULT Item(const Variant& index, Document** document) override {
    *document = nullptr;
    if (Failed(app_->Usable())) return app_->Usable();
    int32_t i = 0;
    // A string is refused even when it holds digits; so is any value ToInt32 cannot convert.
    if (index.Type() == VT_BSTR || !index.ToInt32(i)) return DISP_E_TYPEMISMATCH;
    const auto& open = app_->documents;
    // Indexes count from 1: with three documents open, Item(1) is open[2] and Item(3) is open[0];
    // 0 or 4 gives DISP_E_BADINDEX.
    if (i < 1 || i > static_cast<int32_t>(open.size())) return DISP_E_BADINDEX;
    // Item 1 is the newest.
    return NewDocument(app_, open[open.size() - static_cast<size_t>(i)], document);
  }

 private:
  AppPtr app_;
};

class OfficeDocument : public automation::RefCounted<Document> {
 public:
  OfficeDocument(AppPtr app, DocPtr document)
      : app_(std::move(app)), document_(std::move(document)) {}

  HRESULT Range(const Variant& start, const Variant& end, automation::Range** range) override {
    *range = nullptr;
    if (HRESULT hr = UsableDocument(*app_, *document_); Failed(hr)) return hr;
    const int32_t last = document_->EndPosition();
    int32_t from = 0;
    int32_t to = last;
    // An omitted or empty argument keeps the default, so Range() with none covers the whole
    // document.
    if (!start.IsOmitted() && start.Type() != VT_EMPTY && !start.ToInt32(from)) {
      return DISP_E_TYPEMISMATCH;
    }
    if (!end.IsOmitted() && end.Type() != VT_EMPTY && !end.ToInt32(to)) {
      return DISP_E_TYPEMISMATCH;
    }
    // With last 10, Range(-3, 20) becomes 0..10 and Range(5, 2) becomes 5..5: the end never falls
    // before the start.
    from = std::clamp(from, 0, last);
    to = std::clamp(to, from, last);
    return NewRange(app_, document_, from, to, range);
  }

  HRESULT Select() override {
    if (HRESULT hr = UsableDocument(*app_, *document_); Failed(hr)) return hr;
    // Selecting the document covers all of its text and drops any table selection.
    document_->selectionStart = 0;
    document_->selectionEnd = document_->EndPosition();
    document_->selectionTable.reset();
    return S_OK;
  }

  HRESULT get_Tables(Tables** tables) override {
    *tables = nullptr;
    if (HRESULT hr = UsableDocument(*app_, *document_); Failed(hr)) return hr;
    return NewTables(app_, document_, false, tables);
  }

  HRESULT SaveAs(const SaveAsArguments& arguments) override {
    if (HRESULT hr = UsableDocument(*app_, *document_); Failed(hr)) return hr;
    std::string path;
    if (!FileNameOf(arguments.fileName, path)) return DISP_E_TYPEMISMATCH;
    int32_t format = 0;  // the word processor's own format when none is given
    if (!arguments.fileFormat.IsOmitted() && !arguments.fileFormat.ToInt32(format)) {
      return DISP_E_TYPEMISMATCH;
    }
    // Checked before the format, so a loaded document gets E_ACCESSDENIED whatever format is
    // asked.
    if (document_->loaded) return E_ACCESSDENIED;  // loaded documents are read-only
    if (format != wdFormatHTML && format != kFilteredHtml) return E_INVALIDARG;
    std::optional<ExportedPages::Frame> frame;
    // A frame is built only when something was pasted into a table; otherwise the page carries
    // none.
    if (const auto& table = document_->pastedInto; table) frame = FrameOf(*table);
    // With nothing pasted no office call is made: a fixed empty page is written.
    if (!document_->pasted) return WriteEmptyPage(path, frame);
    const CopiedSpan& span = *document_->pasted;
    // The span of the source document that was pasted is written by the office operations inside
    // the session call, which returns the call's HRESULT.
    return app_->session->Call(
        [&] { app_->session->Ops().Write(span.document, span.from, span.to, path, frame); });
  }

  HRESULT Close(const Variant&, const Variant&, const Variant&) override {
    // Never saved, never asked: the documents of the server are copies or read-only.
    return app_->Close(document_);
  }

 private:
  AppPtr app_;
  DocPtr document_;
};

}  // namespace

HRESULT NewDocuments(AppPtr app, Documents** out) {
  return Deliver<Documents>(new OfficeDocuments(std::move(app)), out);
}

HRESULT NewDocument(AppPtr app, DocPtr document, Document** out) {
  return Deliver<Document>(new OfficeDocument(std::move(app), std::move(document)), out);
}

}  // namespace fv::office
