// Puts a page mark (PageMarks.h) at every place where Writer's layout starts a page of a
// loaded document, so that one HTML export of the whole document tells where each page
// begins. Talks to the office: callers run it inside OfficeSession::Call.
#pragma once

#include <com/sun/star/frame/XModel.hpp>

#include <vector>

#include "automation/office/PageLayout.h"

namespace fv::office {

// No view of the document is repainted while this lives.
class LockedControllers {
 public:
  explicit LockedControllers(const uno::Reference<css::text::XTextDocument>& document);
  ~LockedControllers();
  LockedControllers(const LockedControllers&) = delete;
  LockedControllers& operator=(const LockedControllers&) = delete;

 private:
  uno::Reference<css::frame::XModel> model_;
};

// Tokens put into a document for its export, and taken out again, the last first, when this
// goes: the document is then laid out as before. No view is repainted meanwhile, and the
// insertions are not recorded as changes.
class TemporaryTokens {
 public:
  explicit TemporaryTokens(const uno::Reference<css::text::XTextDocument>& document);
  ~TemporaryTokens();
  TemporaryTokens(const TemporaryTokens&) = delete;
  TemporaryTokens& operator=(const TemporaryTokens&) = delete;

  // Puts `token` at `at`, a place in `text`.
  void Insert(const uno::Reference<css::text::XText>& text,
              const uno::Reference<css::text::XTextRange>& at, const rtl::OUString& token);

 private:
  uno::Reference<css::text::XTextDocument> document_;
  std::vector<uno::Reference<css::text::XTextRange>> tokens_;
};

// A cursor at `place` in `text`, moved past the marks and tokens (of the alphabet `markBase`)
// that stand there: where the token of what begins there goes, on the page of those marks.
uno::Reference<css::text::XTextCursor> AfterMarks(
    const uno::Reference<css::text::XText>& text,
    const uno::Reference<css::text::XTextRange>& place, char32_t markBase);

// Stops recording changes, so that what is put into the document is no tracked insertion.
void StopRecordingChanges(const uno::Reference<css::text::XTextDocument>& document);

// The first mark alphabet of which the document holds no character. Throws CallFailure when
// it holds characters of every one.
char32_t FreeMarkAlphabet(const uno::Reference<css::text::XTextDocument>& document);

// Marks the start of every page but the first, from the last page to the first: each mark
// goes into a layout that no mark has changed yet, since a mark moves only the text after
// it. A page that begins at a table row gets a mark at the start of each cell of the row; one
// that begins inside a row split over two pages gets a mark in each cell, at the cell's first
// character on the page (nested tables likewise). The insertions are not recorded as changes.
// The document is never saved.
void MarkPageStarts(PageLayout& layout, char32_t markBase);

// Marks where footnotes go on to later pages (PageLayout::NoteCuts, found before any mark
// changed the layout). A cut that cannot take its mark is left out.
void MarkNoteCuts(const std::vector<NoteCut>& cuts, char32_t markBase);

// Whether the document holds text other than white space on page `page` of `pageCount`:
// between the page's mark and the next page's (`markBase` 0: an unmarked document, all of
// whose text is one page). Across texts (from one cell into another) it is taken to hold some.
bool PageHoldsText(const uno::Reference<css::text::XTextDocument>& document, int32_t page,
                   int32_t pageCount, char32_t markBase);

}  // namespace fv::office
