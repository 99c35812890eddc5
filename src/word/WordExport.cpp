// The page document: added empty, the content pasted into a borderless, centred one-cell
// table, saved as HTML and closed again.
#include "word/HostNotifications.h"
#include "platform/clipboard.h"
#include "platform/files.h"
#include "word/AutomationChecks.h"
#include "word/UnitWord.h"

namespace fv::word {

using automation::Application;
using automation::Border;
using automation::Borders;
using automation::ComPtr;
using automation::Document;
using automation::Documents;
using automation::EAbort;
using automation::Range;
using automation::Rows;
using automation::Selection;
using automation::Table;
using automation::Tables;
using automation::Variant;

namespace {

// The page document: the document added last is item 1.
ComPtr<Document> PageDocument(Application* app) {
  // Looked up afresh on every call rather than kept; both the Item call and the pointer it returns
  // are checked.
  ComPtr<Documents> documents;
  CHECKED(app->get_Documents(documents.Out()));
  ComPtr<Document> document;
  CHECKED(CHECKED_INTF(documents.Get())->Item(Variant::Int(1), document.Out()));
  CHECKED_INTF(document.Get());
  return document;
}

// A null selection raises through the assertion path, so callers never get null.
ComPtr<Selection> CurrentSelection(Application* app) {
  ComPtr<Selection> selection;
  CHECKED(app->get_Selection(selection.Out()));
  CHECKED_INTF(selection.Get());
  return selection;
}

// A prefix that holds a folder delimiter would put the file outside the output folder.
bool PrefixStaysInFolder(const std::string& prefix) {
  // Only a prefix whose folder part has zero length passes.
  return platform::FolderPartLength(prefix) == 0;
}

}  // namespace

// Only the Add call is checked; later steps find the added document again through PageDocument as
// item 1.
void TDOCFolivex::AddPageDocument(const Variant& templateName, const Variant& newTemplate,
                                  const Variant& documentType, const Variant& visible) {
  ComPtr<Documents> documents;
  CHECKED(App()->get_Documents(documents.Out()));
  ComPtr<Document> added;
  CHECKED(CHECKED_INTF(documents.Get())
              ->Add(templateName, newTemplate, documentType, visible, added.Out()));
}

bool TDOCFolivex::ExportPage(const Variant& fileFormat, const std::string& fileName) {
  // Selects the new page document first, so the selection used by the table insertion and the
  // paste belongs to it.
  NotExamined(PageDocument(App())->Select());
  // One fixed-width cell with no border on any side frames the pasted content.
  InsertPageFrameTable(Variant::Int(automation::wdWord9TableBehavior),
                       Variant::Int(automation::wdAutoFitFixed), automation::wdLineStyleNone,
                       automation::wdLineStyleNone, automation::wdLineStyleNone,
                       automation::wdLineStyleNone);
  try {
    // The paste's own result fails the step without a check box: only the calls that hand
    // back an object are checked.
    STEP_RESULT(CurrentSelection(App())->Paste());
  } catch (...) {
    // A failed paste sends kErrorPaste, empties the clipboard and returns false without saving;
    // the caller still closes the page document.
    SendError(kErrorPaste);
    platform::ClearClipboard();
    return false;
  }
  {
    // Takes the selection's first table, expected to be the frame table, and centres its row.
    ComPtr<Tables> tables;
    CHECKED(CurrentSelection(App())->get_Tables(tables.Out()));
    ComPtr<Table> table;
    CHECKED(CHECKED_INTF(tables.Get())->Item(1, table.Out()));
    ComPtr<Rows> rows;
    CHECKED(CHECKED_INTF(table.Get())->get_Rows(rows.Out()));
    NotExamined(CHECKED_INTF(rows.Get())->put_Alignment(automation::wdAlignRowCenter));
  }
  // A failed save raises EAbort from SavePageAs, so true means the file was saved.
  SavePageAs(fileFormat, fileName);
  return true;
}

void TDOCFolivex::InsertPageFrameTable(const Variant& defaultTableBehavior,
                                       const Variant& autoFitBehavior, int32_t topLineStyle,
                                       int32_t leftLineStyle, int32_t rightLineStyle,
                                       int32_t bottomLineStyle) {
  // The application is fetched once; PageDocument and CurrentSelection still look up their objects
  // on every call.
  Application* app = App();
  {
    ComPtr<Tables> tables;
    CHECKED(PageDocument(app)->get_Tables(tables.Out()));
    ComPtr<Range> range;
    CHECKED(CurrentSelection(app)->get_Range(range.Out()));
    ComPtr<Table> added;
    // Adds a 1 by 1 table over the selection's range in the page document.
    CHECKED(CHECKED_INTF(tables.Get())
                ->Add(CHECKED_INTF(range.Get()), 1, 1, defaultTableBehavior, autoFitBehavior,
                      added.Out()));
  }
  // Each side's border index is paired with the style its argument asks for, and the sides are set
  // top, left, right, bottom.
  const struct {
    int32_t index;
    int32_t style;
  } borders[] = {{automation::wdBorderTop, topLineStyle},
                 {automation::wdBorderLeft, leftLineStyle},
                 {automation::wdBorderRight, rightLineStyle},
                 {automation::wdBorderBottom, bottomLineStyle}};
  for (const auto& b : borders) {
    // The table is fetched again from the page document for every side instead of keeping the one
    // that was added.
    ComPtr<Tables> tables;
    CHECKED(PageDocument(app)->get_Tables(tables.Out()));
    ComPtr<Table> table;
    CHECKED(CHECKED_INTF(tables.Get())->Item(1, table.Out()));
    ComPtr<Borders> all;
    CHECKED(CHECKED_INTF(table.Get())->get_Borders(all.Out()));
    ComPtr<Border> border;
    CHECKED(CHECKED_INTF(all.Get())->Item(b.index, border.Out()));
    NotExamined(CHECKED_INTF(border.Get())->put_LineStyle(b.style));
  }
}

void TDOCFolivex::SavePageAs(const Variant& fileFormat, const std::string& fileName) {
  try {
    // Checked before every save: a FirstChar with a folder part fails the save and is reported as
    // kErrorSave like any other save failure.
    if (!PrefixStaysInFolder(FirstChar)) {
      throw automation::Exception("The file name leaves the output folder");
    }
    automation::SaveAsArguments save;
    save.fileName = Variant::String(fileName);
    save.fileFormat = fileFormat;
    save.lockComments = Variant::Bool(false);
    // No password for opening or for writing; the file is added to the recent files.
    save.password = Variant::String(std::string());
    save.addToRecentFiles = Variant::Bool(true);
    save.writePassword = Variant::String(std::string());
    save.readOnlyRecommended = Variant::Bool(false);
    save.embedTrueTypeFonts = Variant::Bool(false);
    save.saveNativePictureFormat = Variant::Bool(false);
    save.saveFormsData = Variant::Bool(false);
    save.saveAsAOCELetter = Variant::Bool(false);
    // STEP_RESULT keeps a failed save out of the check box; the catch below reports it.
    STEP_RESULT(PageDocument(App())->SaveAs(save));
  } catch (...) {
    // Any failure lands here, including a failed page document lookup, which shows its check box
    // first; each sends kErrorSave, empties the clipboard and aborts the run.
    SendError(kErrorSave);
    platform::ClearClipboard();
    throw EAbort();
  }
}

void TDOCFolivex::ClosePageDocument(const Variant& saveChanges, const Variant& originalFormat,
                                    const Variant& routeDocument) {
  try {
    // The close arguments come from the caller; both conversion modes pass Empty for all three.
    STEP_RESULT(PageDocument(App())->Close(saveChanges, originalFormat, routeDocument));
  } catch (...) {
    // A close failure sends kErrorClose and aborts, leaving the clipboard as it is.
    SendError(kErrorClose);
    throw EAbort();
  }
}

}  // namespace fv::word
