// The conversion driver: the page count, the host's range, and the two modes.
#include <string>

#include "word/HostNotifications.h"
#include "platform/clipboard.h"
#include "platform/message_pump.h"
#include "progress/UnitProgress.h"
#include "word/AutomationChecks.h"
#include "word/UnitWord.h"

namespace fv::word {

using automation::Application;
using automation::ComPtr;
using automation::EAbort;
using automation::Exception;
using automation::Range;
using automation::Variant;

namespace {

// The arguments every page document gets.
struct PageDocumentArguments {
  // Only the first three arguments of Add are Omitted; visible and the close arguments are Empty.
  Variant templateName = Variant::Omitted();
  Variant newTemplate = Variant::Omitted();
  Variant documentType = Variant::Omitted();
  Variant visible = Variant::Empty();
  // The whole document and each page are saved in HTML format.
  Variant fileFormat = Variant::Int(automation::wdFormatHTML);
  Variant closeArgument = Variant::Empty();
};

}  // namespace

// Reads the count from the Information of a range over the whole document; anything but a
// non-negative 32-bit integer raises Exception, which ConvertDocument reports as kErrorPageCount.
int32_t TDOCFolivex::PageCount() {
  ComPtr<Range> whole;
  CHECKED(CHECKED_INTF(WordDocument->DefaultInterface())
              ->Range(Variant::Omitted(), Variant::Omitted(), whole.Out()));
  Variant pages;
  CHECKED(
      CHECKED_INTF(whole.Get())->get_Information(automation::wdNumberOfPagesInDocument, &pages));
  int32_t count = 0;
  if (pages.Type() != automation::VT_I4 || (count = pages.IntValue()) < 0) {
    throw Exception("The word processor gave no page count");
  }
  return count;
}

int TDOCFolivex::ConvertDocument(TConvertRange* range) {
  // Reset at the start of every run, before any page GoTo reads it.
  pageNumber_ = Variant::Int(0);

  int32_t pageCount = 0;
  try {
    pageCount = PageCount();
  } catch (...) {
    SendError(kErrorPageCount);
    ReleaseWord();
    throw EAbort();
  }

  // Normalises the host's range in place: From -2, To 5 becomes 0..5, and From 7, To 3 is swapped
  // to 3..7.
  if (range->FromPage < 0) range->FromPage = 0;
  if (range->ToPage < 0) range->ToPage = 0;
  if (range->ToPage < range->FromPage) std::swap(range->FromPage, range->ToPage);
  // Only a start past the last page is an error; an end past it is cut, e.g. 3..50 on a 10-page
  // document becomes 3..10.
  if (range->FromPage > pageCount) {
    SendError(kErrorRange);
    return 0;
  }
  if (range->ToPage > pageCount) range->ToPage = pageCount;

  // PerPage 0 writes one file for the whole text, and the range then counts only for the range
  // error; any other value writes one file per page.
  return range->PerPage == 0 ? ConvertWholeDocument() : ConvertPages(*range, pageCount);
}

int TDOCFolivex::ConvertWholeDocument() {
  const PageDocumentArguments args;
  try {
    // Lets pending window messages run before the long automation calls.
    platform::ProcessPendingMessages();
    // The single file takes the start number itself, e.g. start 5 names it 5.
    const std::string path = MakeOutputPath(MakeOutputName(StartPageNumber));
    CopyWholeDocument();
    AddPageDocument(args.templateName, args.newTemplate, args.documentType, args.visible);
    const bool saved = ExportPage(args.fileFormat, path);
    // Closed even after a failed paste, so the empty page document is not left open.
    ClosePageDocument(args.closeArgument, args.closeArgument, args.closeArgument);
    WordDocument->Disconnect();
    // After a failed paste (106) nothing was written: no file to announce, no success.
    if (saved) {
      platform::SendWindowMessage(HostWindow, WM_CONVERT_NOTIFY, kNotifyFileWritten,
                                  reinterpret_cast<intptr_t>(path.c_str()));
    }
    if (!platform::ClearClipboard()) throw automation::Exception("The clipboard cannot be emptied");
    return saved ? 1 : 0;
  } catch (...) {
    SendError(kErrorWholeDocument);
    throw EAbort();
  }
}

int TDOCFolivex::ConvertPages(const TConvertRange& range, int32_t pageCount) {
  const PageDocumentArguments args;
  // Any range other than 0..0 is range mode; after normalisation 0..0 means every page.
  const bool rangeMode = range.FromPage != 0 || range.ToPage != 0;
  // FromPage 0 and FromPage 1 both start at page 1, e.g. 0..4 converts pages 1 to 4.
  const int32_t first = rangeMode && range.FromPage > 1 ? range.FromPage : 1;
  const int32_t last = rangeMode ? range.ToPage : pageCount;
  // Zero only for an empty document in all-pages mode, and then the loop never runs, so the
  // division below never sees it.
  const int32_t toConvert = last >= first ? last - first + 1 : 0;
  int filesWritten = 0;

  // Show resets the captions through FormShow when the window was hidden, so the count is appended
  // to the bare prefix.
  Progress->Show();
  Progress->SetLabelCaption(Progress->lbTotalPage,
                            Progress->lbTotalPage->Caption() + std::to_string(pageCount));
  Progress->Refresh();

  // Counts from page 1 so that messages are pumped even for skipped pages, and stops after the
  // last page of the range.
  for (int32_t i = 1; i <= pageCount; ++i) {
    platform::ProcessPendingMessages();
    if (i < first) continue;
    if (i > last) break;
    // The gauge shows the share of the range's pages started.
    Progress->SetGaugeProgress(Progress->ggCurrent,
                               static_cast<int>(100LL * (i - first + 1) / toConvert));

    CopyPage(i, pageCount);
    AddPageDocument(args.templateName, args.newTemplate, args.documentType, args.visible);
    // Page i is named start + i - 1 in 64 bits, e.g. start 1 names page 3 as 3, and a start near
    // the largest 32-bit value goes on past it.
    const std::string path = MakeOutputPath(MakeOutputName(int64_t{StartPageNumber} + i - 1));
    const bool saved = ExportPage(args.fileFormat, path);
    ClosePageDocument(args.closeArgument, args.closeArgument, args.closeArgument);
    if (!saved) continue;  // 106 has been sent; no file was written for this page
    ++filesWritten;
    platform::SendWindowMessage(HostWindow, WM_CONVERT_NOTIFY, kNotifyFileWritten,
                                reinterpret_cast<intptr_t>(path.c_str()));
  }

  // The source is disconnected only after the last page.
  WordDocument->Disconnect();
  Progress->Hide();
  // A clipboard that cannot be emptied fails the run, as any failed step does here.
  if (!platform::ClearClipboard()) throw automation::Exception("The clipboard cannot be emptied");
  return filesWritten;
}

}  // namespace fv::word
