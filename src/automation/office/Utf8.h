// Code points in UTF-8, both ways: the export is read as UTF-8 bytes, and the marks and tokens
// put into the document are written and found as such.
#pragma once

#include <string>
#include <string_view>

namespace fv::office {

// What DecodeUtf8 gives for a byte that starts no code point, or a code point cut short.
inline constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

// Appends `c` to `out` in UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// The code point at `i`, with `i` moved past it; kNotUtf8 for a byte that starts none (`i`
// moved past that byte) or one cut short by the end (`i` moved to the end).
char32_t DecodeUtf8(std::string_view s, size_t& i);

}  // namespace fv::office
