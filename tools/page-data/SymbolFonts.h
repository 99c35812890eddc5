// The symbol fonts' characters: a document that writes a bullet in Symbol or Wingdings holds it
// in the private use area (U+F000 + its place in the font); a reader sees the symbol.
#pragma once

#include <string_view>

namespace fv::pagedata {

// Whether `c` is where a symbol font's characters stand.
inline bool IsSymbolFontCharacter(char32_t c) {
  return c >= 0xF020 && c <= 0xF0FF;
}

// The Unicode character that `c` shows in the font `fontName` (its face as the HTML names it,
// empty when unknown); `c` itself when it shows none we know of.
char32_t SymbolFontCharacter(char32_t c, std::string_view fontName);

}  // namespace fv::pagedata
