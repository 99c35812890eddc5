// Phonetic guides (ruby) as HTML <ruby>. The office's HTML export leaves out the guide's text,
// so each guided run of text gets tokens around it (PageMarks.h): the start names the guide's
// text, and the cut makes the run a <ruby> with the guide as its <rt> (AddedTexts.h).
// Talks to the office: callers run it inside OfficeSession::Call.
#pragma once

#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>

#include <string>
#include <vector>

#include "automation/office/MarkPages.h"

namespace fv::office {

// The guides' tokens, put into the document for as long as this lives (then taken out again,
// so that the document is laid out as before). Texts()[i] is the text of the guide whose start
// token names i + 1.
class RubyTokens {
 public:
  RubyTokens(const css::uno::Reference<css::text::XTextDocument>& document, char32_t markBase);
  RubyTokens(const RubyTokens&) = delete;
  RubyTokens& operator=(const RubyTokens&) = delete;

  const std::vector<std::string>& Texts() const { return texts_; }

 private:
  std::vector<std::string> texts_;
  TemporaryTokens tokens_;
};

}  // namespace fv::office
