// The texts of what the office's HTML export draws as pictures of itself, for the pictures'
// `alt`. Text frames, graphics and embedded objects (charts, formulas) come out under their
// own names. Drawings (shapes, groups, text boxes, diagrams) come out under names the export
// makes up, so each drawing that has a text gets a token at its anchor (PageMarks.h), which
// the cut pairs with the picture beside it (AddedTexts.h). Talks to the office: callers run
// it inside OfficeSession::Call.
#pragma once

#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>

#include <string>
#include <unordered_map>
#include <vector>

#include "automation/office/MarkPages.h"

namespace fv::office {

// Every text frame, graphic and embedded object by its name: the text it holds or shows (a
// frame's text, a chart's titles and labels, a formula), else its description or title;
// empty when it has none.
std::unordered_map<std::string, std::string> ObjectTexts(
    const css::uno::Reference<css::text::XTextDocument>& document);

// The drawings' tokens, put into the document for as long as this lives (then taken out
// again, so that the document is laid out as before). Texts()[i] is the text of the drawing
// whose token is kDrawingTokens + i: its own text, its text box's, its parts' for a group, a
// diagram's, else its description. None when the document holds such characters itself.
class DrawingTokens {
 public:
  explicit DrawingTokens(const css::uno::Reference<css::text::XTextDocument>& document);
  DrawingTokens(const DrawingTokens&) = delete;
  DrawingTokens& operator=(const DrawingTokens&) = delete;

  const std::vector<std::string>& Texts() const { return texts_; }

 private:
  std::vector<std::string> texts_;
  TemporaryTokens tokens_;
};

}  // namespace fv::office
