// Tables, one table, its rows and its borders.

#include "automation/office/OfficeObjects.h"

namespace fv::office {

using namespace automation;

namespace {

using TablePtr = std::shared_ptr<TableRef>;

// One border of a table, named by the index it was fetched with (-1 to -6); setting its style
// writes only into the shared TableRef.
class OfficeBorder : public automation::RefCounted<Border> {
 public:
  // The app and document are held so that every call can first ask UsableDocument whether the
  // document may still be used, and return that failure unchanged.
  OfficeBorder(AppPtr app, DocPtr document, TablePtr table, int32_t index)
      : app_(std::move(app)),
        document_(std::move(document)),
        table_(std::move(table)),
        index_(index) {}

  // Indexes -1 to -4 map to borders[0] to borders[3], so -3 writes borders[2]; -5 and -6, which
  // Borders::Item accepts, store nothing and still return S_OK.
  HRESULT put_LineStyle(int32_t style) override {
    if (HRESULT hr = UsableDocument(*app_, *document_); Failed(hr)) return hr;
    // Written with the table when the document is saved.
    if (index_ >= -4) table_->borders[-index_ - 1] = style;
    return S_OK;
  }

 private:
  AppPtr app_;
  DocPtr document_;
  TablePtr table_;
  int32_t index_;
};

class OfficeBorders : public automation::RefCounted<Borders> {
 public:
  OfficeBorders(AppPtr app, DocPtr document, TablePtr table)
      : app_(std::move(app)), document_(std::move(document)), table_(std::move(table)) {}

  // Only -1 to -6 are valid, so 0 and any positive index give DISP_E_BADINDEX; each border made
  // shares this object's TableRef.
  HRESULT Item(int32_t index, Border** border) override {
    *border = nullptr;
    if (HRESULT hr = UsableDocument(*app_, *document_); Failed(hr)) return hr;
    if (index < -6 || index > -1) return DISP_E_BADINDEX;
    return Deliver<Border>(new OfficeBorder(app_, document_, table_, index), border);
  }

 private:
  AppPtr app_;
  DocPtr document_;
  TablePtr table_;
};

class OfficeRows : public automation::RefCounted<Rows> {
 public:
  OfficeRows(AppPtr app, DocPtr document, TablePtr table)
      : app_(std::move(app)), document_(std::move(document)), table_(std::move(table)) {}

  // A value outside 0 to 2 is refused before anything is stored; the stored value lands in the
  // TableRef that the document's addedTables also holds.
  HRESULT put_Alignment(int32_t alignment) override {
    if (HRESULT hr = UsableDocument(*app_, *document_); Failed(hr)) return hr;
    // Written with the table when the document is saved.
    if (alignment < 0 || alignment > 2) return E_INVALIDARG;
    table_->alignment = alignment;
    return S_OK;
  }

 private:
  AppPtr app_;
  DocPtr document_;
  TablePtr table_;
};

// Hands out a new Rows or Borders object on each get, all sharing one TableRef, so a change made
// through any of them is seen by the others and by the document.
class OfficeTable : public automation::RefCounted<Table> {
 public:
  OfficeTable(AppPtr app, DocPtr document, TablePtr table)
      : app_(std::move(app)), document_(std::move(document)), table_(std::move(table)) {}

  HRESULT get_Rows(automation::Rows** rows) override {
    *rows = nullptr;
    if (HRESULT hr = UsableDocument(*app_, *document_); Failed(hr)) return hr;
    return Deliver<automation::Rows>(new OfficeRows(app_, document_, table_), rows);
  }

  HRESULT get_Borders(automation::Borders** borders) override {
    *borders = nullptr;
    if (HRESULT hr = UsableDocument(*app_, *document_); Failed(hr)) return hr;
    return Deliver<automation::Borders>(new OfficeBorders(app_, document_, table_), borders);
  }

 private:
  AppPtr app_;
  DocPtr document_;
  TablePtr table_;
};

class OfficeTables : public automation::RefCounted<Tables> {
 public:
  OfficeTables(AppPtr app, DocPtr document, bool ofSelection)
      : app_(std::move(app)), document_(std::move(document)), ofSelection_(ofSelection) {}

  // Checks run in this order: a usable document, a range pointer, sizes of 1 to 32767 rows and 1
  // to 63 columns, a document that was not loaded, then no earlier table, so a second Add fails
  // with E_NOTIMPL even with valid sizes.
  HRESULT Add(automation::Range* range, int32_t numRows, int32_t numColumns, const Variant&,
              const Variant&, Table** table) override {
    *table = nullptr;
    if (HRESULT hr = UsableDocument(*app_, *document_); Failed(hr)) return hr;
    if (!range) return E_POINTER;
    if (numRows < 1 || numColumns < 1 || numRows > 32767 || numColumns > 63) return E_INVALIDARG;
    if (document_->loaded) return E_ACCESSDENIED;  // loaded documents are read-only
    // Only one table is written: the frame its pages are pasted into.
    if (!document_->addedTables.empty()) return E_NOTIMPL;
    // The one new TableRef is shared by addedTables, the selection and the returned table.
    auto added = std::make_shared<TableRef>();
    document_->addedTables.push_back(added);
    // The selection now stands in the new table's first cell.
    document_->selectionTable = added;
    document_->selectionStart = document_->selectionEnd = 0;
    return NewTable(app_, document_, added, table);
  }

  HRESULT Item(int32_t index, Table** table) override {
    *table = nullptr;
    if (HRESULT hr = UsableDocument(*app_, *document_); Failed(hr)) return hr;
    // Indexes are 1-based; with ofSelection_ the list holds at most the selection's table, so
    // index 1 returns it and index 2 fails with DISP_E_BADINDEX, while an empty list fails for
    // every index.
    if (index < 1) return DISP_E_BADINDEX;
    // The tables of a loaded document are its own, which the server never changes.
    if (document_->loaded) return E_NOTIMPL;
    std::vector<TablePtr> tables;
    if (!ofSelection_)
      tables = document_->addedTables;
    else if (document_->selectionTable)
      tables.push_back(document_->selectionTable);
    if (index > static_cast<int32_t>(tables.size())) return DISP_E_BADINDEX;
    return NewTable(app_, document_, tables[index - 1], table);
  }

 private:
  AppPtr app_;
  DocPtr document_;
  bool ofSelection_;
};

}  // namespace

// Makes the Tables collection of the whole document, or of its selection when ofSelection is true,
// and hands it out through Deliver.
HRESULT NewTables(AppPtr app, DocPtr document, bool ofSelection, Tables** out) {
  return Deliver<Tables>(new OfficeTables(std::move(app), std::move(document), ofSelection), out);
}

// Tables::Add and Tables::Item use this too, to wrap a TableRef they already hold.
HRESULT NewTable(AppPtr app, DocPtr document, std::shared_ptr<TableRef> table, Table** out) {
  return Deliver<Table>(new OfficeTable(std::move(app), std::move(document), std::move(table)),
                        out);
}

}  // namespace fv::office
