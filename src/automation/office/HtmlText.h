// HTML's text read without its tree: what shows nothing, the line breaks that wrap a
// paragraph's text, the numbers of attributes, and references to other files. Shared by
// whatever reads the office's export or the page files made of it; no libxml2, no office.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fv::office::html {

// Whether `s` shows nothing: HTML's white space, and the no-break space.
bool IsWhiteSpace(std::string_view s);

// `text` with each run of spaces and tabs that holds a line break made one space, as a
// browser shows it (other runs stay as they are): a paragraph's text then stays the same
// wherever the export wrapped its lines.
std::string JoinLines(std::string_view text);

// A number attribute's value (`start`, `value`, `rowspan`, `colspan`) as browsers read it:
// blanks, a sign, then digits, whatever follows them; at most INT32_MAX. None without digits.
std::optional<int32_t> ParseNumber(std::string_view s);

// Whether a reference (`src`, `href`) names a file beside the document: no scheme, not from
// the root, not a place in this document.
bool IsRelativeReference(std::string_view reference);

// `s` with its %XX escapes decoded (a `%` without two hex digits stays as it is).
std::string PercentDecoded(std::string_view s);

}  // namespace fv::office::html
