// List labels as text. The office's HTML export writes a numbered or bulleted paragraph as an
// item of an <ol> or <ul> without its label, for the browser to number in its own way, and
// the number of a paragraph of the chapter numbering glued to its text. So each paragraph
// that shows a label gets a token at its start (PageMarks.h) naming the label in a table, and
// the cut writes the label there as the office laid it out (AddedTexts.h). Talks to the
// office: callers run it inside OfficeSession::Call.
#pragma once

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>

#include <string>
#include <vector>

#include "automation/office/MarkPages.h"

#include "automation/office/AddedTexts.h"

namespace fv::office {

// The labels of a document, their tokens put into it (after the page marks at a paragraph's
// start, so that a label goes with its paragraph's page) for as long as this lives: the
// tokens are taken out again, so that the document is laid out as before. Label `i` of
// Labels() has token i + 1. The insertions are not recorded as changes.
class ListLabelTokens {
 public:
  ListLabelTokens(const css::uno::Reference<css::text::XTextDocument>& document, char32_t markBase);
  ListLabelTokens(const ListLabelTokens&) = delete;
  ListLabelTokens& operator=(const ListLabelTokens&) = delete;

  const std::vector<ListLabel>& Labels() const { return labels_; }

 private:
  std::vector<ListLabel> labels_;
  TemporaryTokens tokens_;
};

// Whether the document's chapter numbering numbers any level. (Whether it holds lists is
// told faster by its export, which writes them as <ol> and <ul>, than by its paragraphs.)
bool NumbersChapters(const css::uno::Reference<css::text::XTextDocument>& document);

// The label a paragraph shows: its number as laid out, or its bullet; empty when none. Throws
// UnknownPropertyException for a paragraph without numbering properties.
std::string LabelOf(const css::uno::Reference<css::beans::XPropertySet>& paragraph);

// The text of a bullet: its character, where a symbol font's character (in the private use
// area) becomes the Unicode character it shows.
std::string BulletText(char32_t bullet, const std::string& fontName);

}  // namespace fv::office
