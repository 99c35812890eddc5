// Which files the office server opens as sources: the forms Word opens as documents, and
// plain text only when it is text. Anything else (random bytes, an empty file, a spreadsheet
// named .doc) is refused before the office tries it, instead of becoming pages of garbage.
#pragma once

#include <string>

#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/XComponentContext.hpp>

namespace fv::office {

// Whether the office's type name `type` is one of Word's document forms: Word 6.0 and 95,
// Word 97-2003, Word 2007 and later, RTF, Word's XML and HTML forms.
bool IsWordDocumentType(const std::string& type);

// Whether `bytes` are text in an encoding we know: UTF-16 with its byte order mark, or UTF-8
// (ASCII included) without control characters other than tab, line and page breaks.
bool IsText(const std::string& bytes);

// Throws CallFailure with FV_E_NOT_A_DOCUMENT unless the file at `path` (whose URL is `url`)
// is a source to open: not empty, and of a Word document type by the office's own detection,
// or plain text that IsText; with FV_E_DAMAGED_DOCUMENT for a zip package or compound file
// that the detection could not read. A file that cannot be read is left to the loading.
void RefuseWhatIsNotAWordDocument(const css::uno::Reference<css::uno::XComponentContext>& context,
                                  const rtl::OUString& url, const std::string& path);

}  // namespace fv::office
