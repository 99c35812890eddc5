#include "automation/office/PageExport.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/document/XDocumentProperties.hpp>
#include <com/sun/star/document/XDocumentPropertiesSupplier.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/XRelativeTextContentInsert.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextEmbeddedObjectsSupplier.hpp>
#include <com/sun/star/text/XTextGraphicObjectsSupplier.hpp>
#include <osl/file.hxx>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "automation/office/CallFailure.h"
#include "automation/office/ListLabels.h"
#include "automation/office/MarkPages.h"
#include "automation/office/ObjectTexts.h"
#include "automation/office/PageData.h"
#include "automation/office/RubyTokens.h"
#include "automation/office/UnoConnection.h"

namespace fv::office {

namespace fs = std::filesystem;
using css::beans::PropertyValue;
using uno::Reference;
using uno::UNO_QUERY;
using uno::UNO_QUERY_THROW;

namespace {

constexpr const char* kExportName = "export";

PropertyValue Property(const char* name, const uno::Any& value) {
  PropertyValue p;
  p.Name = rtl::OUString::createFromAscii(name);
  p.Value = value;
  return p;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  if (!in && !in.eof()) throw CallFailure{automation::E_FAIL, "cannot read the export"};
  return bytes;
}

// A paragraph whose style hides its text but whose text is formatted visible shows in the
// office's layout, while its HTML export writes the paragraph hidden. Such paragraphs (in
// tables too) are made visible, their hidden parts staying hidden. True when one was.
bool ShowVisibleParagraphs(const Reference<css::text::XText>& text, int depth = 0) {
  if (depth > 16) return false;
  bool changed = false;
  auto elements =
      Reference<css::container::XEnumerationAccess>(text, UNO_QUERY_THROW)->createEnumeration();
  while (elements->hasMoreElements()) {
    Reference<css::lang::XServiceInfo> element(elements->nextElement(), UNO_QUERY);
    if (!element.is()) continue;
    if (element->supportsService("com.sun.star.text.TextTable")) {
      Reference<css::text::XTextTable> table(element, UNO_QUERY_THROW);
      for (const auto& name : table->getCellNames()) {
        changed |= ShowVisibleParagraphs(
            Reference<css::text::XText>(table->getCellByName(name), UNO_QUERY_THROW), depth + 1);
      }
      continue;
    }
    Reference<css::beans::XPropertySet> paragraph(element, UNO_QUERY);
    bool hidden = false;
    if (!paragraph.is() || !(paragraph->getPropertyValue("CharHidden") >>= hidden) || !hidden) {
      continue;
    }
    bool visibleText = false;
    std::vector<Reference<css::beans::XPropertySet>> hiddenParts;
    auto portions = Reference<css::container::XEnumerationAccess>(paragraph, UNO_QUERY_THROW)
                        ->createEnumeration();
    while (portions->hasMoreElements()) {
      Reference<css::beans::XPropertySet> portion(portions->nextElement(), UNO_QUERY);
      if (!portion.is()) continue;
      bool portionHidden = true;
      portion->getPropertyValue("CharHidden") >>= portionHidden;
      if (portionHidden) {
        hiddenParts.push_back(portion);
      } else if (!Reference<css::text::XTextRange>(portion, UNO_QUERY_THROW)
                      ->getString()
                      .isEmpty()) {
        visibleText = true;
      }
    }
    if (!visibleText) continue;
    paragraph->setPropertyValue("CharHidden", uno::Any(false));
    for (const auto& part : hiddenParts) part->setPropertyValue("CharHidden", uno::Any(true));
    changed = true;
  }
  return changed;
}

// Whether the export may write pictures: images, embedded objects, frames and shapes.
bool HoldsPictures(const Reference<css::text::XTextDocument>& document) {
  Reference<css::text::XTextGraphicObjectsSupplier> graphics(document, UNO_QUERY);
  if (graphics.is() && graphics->getGraphicObjects()->hasElements()) return true;
  Reference<css::text::XTextEmbeddedObjectsSupplier> objects(document, UNO_QUERY);
  if (objects.is() && objects->getEmbeddedObjects()->hasElements()) return true;
  Reference<css::drawing::XDrawPageSupplier> shapes(document, UNO_QUERY);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  return shapes.is() && shapes->getDrawPage()->hasElements();
#pragma GCC diagnostic pop
}

// The office's HTML export loses a table that begins the document when the table's first
// cell begins with a table of its own: it writes the outer table's cells as loose paragraphs.
// An empty paragraph before it (a line at the document's start) keeps it a table.
void KeepLeadingTableWhole(const Reference<css::text::XTextDocument>& document) {
  const Reference<css::text::XText> body = document->getText();
  const Reference<css::text::XTextTable> table = LeadingTable(body);
  if (!table.is()) return;
  const auto cells = table->getCellNames();
  if (!cells.hasElements()) return;
  const Reference<css::text::XText> first(table->getCellByName(cells[0]), UNO_QUERY);
  if (!first.is() || !LeadingTable(first).is()) return;
  Reference<css::text::XTextContent> paragraph(
      Reference<css::lang::XMultiServiceFactory>(document, UNO_QUERY_THROW)
          ->createInstance("com.sun.star.text.Paragraph"),
      UNO_QUERY_THROW);
  // Marked as old, but still the one way to put a paragraph before a table.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  Reference<css::text::XRelativeTextContentInsert>(body, UNO_QUERY_THROW)
      ->insertTextContentBefore(paragraph,
                                Reference<css::text::XTextContent>(table, UNO_QUERY_THROW));
#pragma GCC diagnostic pop
}

}  // namespace

PageExport::PageExport(PageLayout& layout, std::string source, bool anchorHeadings)
    : layout_(layout), source_(std::move(source)), anchorHeadings_(anchorHeadings) {}

PageExport::~PageExport() {
  try {
    Settle();
  } catch (...) {
    // An office that is gone or a folder that went: the links stay as they were written.
  }
  if (!folder_.empty()) {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
}

void PageExport::Export(bool marked) {
  if (folder_.empty()) {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "folivex-export-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) {
      throw CallFailure{automation::E_FAIL, "no temporary folder for the export"};
    }
    folder_ = pattern;
    files_.emplace(folder_, kExportName);
  }
  const auto& document = layout_.Document();
  if (markBase_ == 0) markBase_ = FreeMarkAlphabet(document);
  // Found before any mark is put in: their texts hold none.
  if (anchorHeadings_) Headings();
  if (marked) {
    // Where the notes go on is found on the layout before any mark changed it.
    const std::vector<NoteCut> noteCuts = layout_.NoteCuts();
    MarkPageStarts(layout_, markBase_);
    MarkNoteCuts(noteCuts, markBase_);
  }
  // After the marks: what changes the layout now moves no page. The tokens are taken out
  // again when the export has been read; the paragraph before a leading table stays.
  std::optional<HeadingTokens> headings;
  if (anchorHeadings_ && !headings_->empty()) headings.emplace(document, markBase_, *headings_);
  const DrawingTokens drawings(document);
  const RubyTokens rubies(document, markBase_);
  // Walking every paragraph for list labels costs tens of microseconds each: it is done where
  // the document numbers its chapters, or where its export shows lists.
  std::optional<ListLabelTokens> labels;
  if (NumbersChapters(document)) labels.emplace(document, markBase_);
  if (!leadingTableKept_) {
    KeepLeadingTableWhole(document);
    leadingTableKept_ = true;
  }
  const std::string file = folder_ + "/" + kExportName + ".html";
  // A document without pictures is exported as one whose pictures are left out: the office
  // then spares the count of the document's words that its first save makes otherwise, a
  // third of the export's time.
  const bool pictures = HoldsPictures(document);
  uno::Sequence<PropertyValue> arguments(pictures ? 2 : 3);
  arguments.getArray()[0] = Property("FilterName", uno::Any(rtl::OUString("HTML (StarWriter)")));
  arguments.getArray()[1] = Property("Overwrite", uno::Any(true));
  if (!pictures) {
    arguments.getArray()[2] = Property("FilterOptions", uno::Any(rtl::OUString("SkipImages")));
  }
  rtl::OUString url;
  if (osl::FileBase::getFileURLFromSystemPath(ToOUString(file), url) != osl::FileBase::E_None) {
    throw CallFailure{automation::E_FAIL, "no file name for the export: " + file};
  }
  Reference<css::frame::XStorable> storable(document, UNO_QUERY_THROW);
  storable->storeToURL(url, arguments);
  std::string html = ReadWhole(file);
  bool again = false;
  if (!labels && html.find("<li") != std::string::npos) {
    labels.emplace(document, markBase_);
    again = true;
  }
  // Hidden text is rare: the paragraphs are looked at only when the export hides something.
  if (html.find("display: none") != std::string::npos &&
      ShowVisibleParagraphs(document->getText())) {
    again = true;
  }
  if (again) {
    storable->storeToURL(url, arguments);
    html = ReadWhole(file);
  }
  std::error_code ec;
  fs::remove(file, ec);
  try {
    AddedTexts added;
    if (labels) added.labels = labels->Labels();
    added.drawingTexts = drawings.Texts();
    added.rubies = rubies.Texts();
    if (headings) added.headings = static_cast<int32_t>(headings_->size());
    // Objects drawn as pictures are rare; their texts are looked for only when there are
    // pictures.
    if (html.find("<img") != std::string::npos) added.objectTexts = ObjectTexts(document);
    pages_ = std::make_unique<ExportedPages>(html, markBase_, std::move(added));
    headingsExported_ = headings.has_value();
  } catch (const std::runtime_error& error) {
    throw CallFailure{automation::E_FAIL,
                      std::string("the export cannot be read: ") + error.what()};
  }
  marked_ = marked;
}

PageExport::Span PageExport::Ready(int32_t from, int32_t to) {
  const int32_t count = layout_.PageCount();
  from = std::clamp(from, 0, count);
  to = std::clamp(to, from, count);
  const bool whole = from == 0 && to == count;
  if (!pages_ || (!whole && !marked_)) Export(!whole);
  // Without marks the whole export is page 1.
  return marked_ ? Span{from + 1, to} : Span{1, from == to ? 0 : 1};
}

SpanContent PageExport::Prepare(int32_t from, int32_t to) {
  const Span span = Ready(from, to);
  if (span.first > span.last) return SpanContent::Blank;
  if (pages_->HasContent(span.first, span.last)) return SpanContent::Content;
  const int32_t count = marked_ ? layout_.PageCount() : 1;
  for (int32_t page = span.first; page <= span.last; ++page) {
    if (PageHoldsText(layout_.Document(), page, count, marked_ ? markBase_ : 0)) {
      return SpanContent::Lost;
    }
  }
  return SpanContent::Blank;
}

void PageExport::Write(int32_t from, int32_t to, const std::string& path,
                       const std::optional<ExportedPages::Frame>& frame) {
  const Span span = Ready(from, to);
  PageFile file;
  file.first = span.first;
  file.last = span.last;
  file.path = PageFiles::AbsoluteFileName(path);
  file.frame = frame;
  if (file.frame) file.frame->widthPixels = FramePixels(layout_.TextWidth(std::max(file.first, 1)));
  file.title = Title(file.first, file.last);
  // The pages of the document this file holds (all of them, for an export without marks).
  const int32_t count = layout_.PageCount();
  const int32_t last = marked_ ? file.last : (file.last >= 1 ? count : 0);
  files_->Write(*pages_, file, file.first, last);
  if (last >= count) Settle();
}

void PageExport::Settle() {
  if (files_ && pages_) files_->Settle(*pages_);
}

const std::vector<HeadingParagraph>& PageExport::Headings() {
  if (!headings_) headings_ = FindHeadings(layout_.Document());
  return *headings_;
}

PageData PageExport::Data() {
  PageData data;
  data.title = DocumentTitle();
  data.pageCount = layout_.PageCount();
  data.pages = LaidOutPages(layout_);
  const auto& headings = Headings();
  for (size_t i = 0; i < headings.size(); ++i) {
    const HeadingParagraph& heading = headings[i];
    PageData::Heading out;
    out.level = heading.level;
    out.text = heading.title;
    std::optional<ExportedPages::HeadingPlace> place;
    if (headingsExported_ && pages_) place = pages_->PlaceOfHeading(static_cast<int32_t>(i + 1));
    // The marked export's page is the layout's, and the one its file holds; without marks the
    // layout is asked.
    if (place && marked_ && place->page > 0) {
      out.page = place->page;
    } else if (heading.paragraph.is()) {
      out.page = layout_.PageOf(heading.paragraph->getStart());
    }
    if (place && files_) {
      const std::string file = files_->FileHolding(marked_ ? place->page : out.page);
      if (!file.empty()) {
        out.file = file;
        out.id = place->id;
      }
    }
    data.headings.push_back(std::move(out));
  }
  if (files_) {
    for (const auto& held : files_->FilesWritten()) {
      data.files.push_back({held.path, held.first, held.last});
    }
  }
  return data;
}

const std::string& PageExport::DocumentTitle() {
  if (!title_) {
    std::string title;
    try {
      Reference<css::document::XDocumentPropertiesSupplier> supplier(layout_.Document(),
                                                                     UNO_QUERY_THROW);
      title = ToUtf8(supplier->getDocumentProperties()->getTitle().trim());
    } catch (const css::lang::DisposedException&) {
      throw;
    } catch (const uno::Exception&) {
    }
    if (title.empty()) title = fs::path(source_).filename().string();
    title_ = title;
  }
  return *title_;
}

std::string PageExport::Title(int32_t first, int32_t last) {
  DocumentTitle();
  if (!marked_ || (first <= 1 && last >= layout_.PageCount())) return *title_;
  if (first == last) return *title_ + " (" + std::to_string(first) + ")";
  return *title_ + " (" + std::to_string(first) + "-" + std::to_string(last) + ")";
}

}  // namespace fv::office
