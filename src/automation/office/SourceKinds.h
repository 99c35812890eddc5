// Which files the office server opens as sources: whatever the office reads as a text
// document (every generation of Word's files, RTF, templates, the office's own text, other
// word processors' files), and plain text only when it is text. A PDF, an empty file and
// anything else (random bytes, a spreadsheet named .doc) are refused with the reason, instead
// of becoming pages of garbage.
#pragma once

#include <string>

#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/XComponentContext.hpp>

namespace fv::office {

// Whether `bytes` are text in an encoding we know: UTF-16 with its byte order mark, or UTF-8
// (ASCII included) without control characters other than tab, line and page breaks.
bool IsText(const std::string& bytes);

// Throws CallFailure unless the file at `path` (whose URL is `url`) is a source to open:
// FV_E_EMPTY_FILE for an empty file, FV_E_PDF_DOCUMENT for a PDF, FV_E_NOT_A_DOCUMENT for
// what the office does not read as a text document, FV_E_PASSWORD_PROTECTED for the
// encrypted package of a Word 2007 file, FV_E_DAMAGED_DOCUMENT for another zip package or
// compound file that the detection could not read. A file that cannot be read is left to the
// loading.
void RefuseWhatIsNoDocument(const css::uno::Reference<css::uno::XComponentContext>& context,
                            const rtl::OUString& url, const std::string& path);

}  // namespace fv::office
