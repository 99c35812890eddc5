// Every paragraph of a document's texts that pages hold: the body, the cells of its tables,
// its text frames, footnotes and endnotes. Talks to the office: callers run it inside
// OfficeSession::Call.
#pragma once

#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>

#include <functional>

namespace fv::office {

// Calls `visit` with each paragraph and the text that holds it. (Tables in headers and
// footers are visited too: the document names its tables all in one.)
void ForEachParagraph(
    const css::uno::Reference<css::text::XTextDocument>& document,
    const std::function<void(const css::uno::Reference<css::text::XText>& text,
                             const css::uno::Reference<css::text::XTextRange>& paragraph)>& visit);

}  // namespace fv::office
