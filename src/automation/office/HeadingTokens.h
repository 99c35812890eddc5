// The headings of a document, and their tokens (PageMarks.h) put into it for its export, so
// that the cut can give each heading's element an anchor (HeadingAnchors.h) and tell the page
// file that holds it. A heading is a paragraph with an outline level from 1 to 9, whatever its
// style, in the body or in its tables (nested ones too); not one of a header, a footer, a
// frame or a note. Talks to the office: callers run it inside OfficeSession::Call.
#pragma once

#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>

#include <string>
#include <vector>

#include "automation/office/MarkPages.h"

namespace fv::office {

struct HeadingParagraph {
  uno::Reference<css::text::XText> text;  // the body or a cell
  uno::Reference<css::text::XTextRange> paragraph;
  int32_t level = 1;
  // As a reader sees it: the list label it shows, a space, its text; each run of white space
  // one space.
  std::string title;
  bool empty = false;  // neither text nor label: nothing in the export to anchor
};

// The headings of the document in document order. The office's outline tells how many
// headings there are (in any text); the cells of the tables are looked through only when the
// body's own paragraphs are fewer.
std::vector<HeadingParagraph> FindHeadings(
    const uno::Reference<css::text::XTextDocument>& document);

// `text` with each run of white space made one space, and none at its ends; soft hyphens go.
std::string CollapsedText(const std::string& text);

// A token at the end of each heading naming it, heading i of `headings` with token i + 1, for
// as long as this lives: the tokens are taken out again, so that the document is laid out as
// before. (At a heading's start, the token, of another script than the text, would cut the
// runs of formatting that span the paragraph, which the export then writes crossed, and the
// parser drops some of it.) An empty heading gets none: the export writes it with nothing to
// put a token in.
class HeadingTokens {
 public:
  HeadingTokens(const uno::Reference<css::text::XTextDocument>& document, char32_t markBase,
                const std::vector<HeadingParagraph>& headings);
  HeadingTokens(const HeadingTokens&) = delete;
  HeadingTokens& operator=(const HeadingTokens&) = delete;

 private:
  TemporaryTokens tokens_;
};

}  // namespace fv::office
