#include "SymbolFonts.h"

#include <cctype>
#include <string>

namespace fv::pagedata {

namespace {

struct Glyph {
  char32_t place;
  char32_t shown;
};

// The bullets and marks of Word's lists in the two fonts, by their place in the font.
constexpr Glyph kSymbol[] = {
    {0xB7, 0x2022},  // bullet
    {0xA8, 0x25C6},  // diamond
    {0xA7, 0x2663},  // club
    {0xA9, 0x2665},  // heart
    {0xAA, 0x2660},  // spade
    {0xAE, 0x2192},  // arrow right
    {0xD8, 0x00AC},  // not sign
    {0xE0, 0x25CA},  // lozenge
};
constexpr Glyph kWingdings[] = {
    {0x6C, 0x25CF},  // black circle
    {0x6E, 0x25A0},  // black square
    {0x6F, 0x25A1},  // square
    {0x71, 0x2751},  // shadowed square
    {0x76, 0x2756},  // diamond of four diamonds
    {0x9F, 0x2022},  // bullet
    {0xA1, 0x25CB},  // circle
    {0xA7, 0x25AA},  // small square
    {0xA8, 0x25A1},  // square
    {0xD8, 0x27A2},  // arrowhead
    {0xE8, 0x2794},  // arrow
    {0xFB, 0x2717},  // ballot x
    {0xFC, 0x2713},  // check mark
    {0xFE, 0x2611},  // ballot box with check
};

template <size_t N>
char32_t Find(const Glyph (&glyphs)[N], char32_t place) {
  for (const Glyph& glyph : glyphs) {
    if (glyph.place == place) return glyph.shown;
  }
  return 0;
}

bool StartsWith(std::string_view font, std::string_view name) {
  if (font.size() < name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(font[i])) !=
        std::tolower(static_cast<unsigned char>(name[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

char32_t SymbolFontCharacter(char32_t c, std::string_view fontName) {
  if (!IsSymbolFontCharacter(c)) return c;
  const char32_t place = c - 0xF000;
  char32_t shown = 0;
  if (StartsWith(fontName, "Symbol")) {
    shown = Find(kSymbol, place);
  } else if (StartsWith(fontName, "Wingdings")) {
    shown = Find(kWingdings, place);
  } else {
    // The font is not named where the character stands: Symbol's bullet is the common one,
    // and the rest of Word's bullets are Wingdings'.
    shown = place == 0xB7 ? 0x2022 : Find(kWingdings, place);
  }
  return shown != 0 ? shown : c;
}

}  // namespace fv::pagedata
