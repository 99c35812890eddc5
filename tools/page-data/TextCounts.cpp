#include "TextCounts.h"

#include "automation/office/Utf8.h"

namespace fv::pagedata {

namespace {

bool IsWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == ' ' || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Scripts written without spaces between words: a character is a word.
bool IsIdeographOrKana(char32_t c) {
  return (c >= 0x3040 && c <= 0x30FF) ||  // hiragana, katakana
         (c >= 0x31F0 && c <= 0x31FF) ||  // katakana's small letters
         (c >= 0x3400 && c <= 0x4DBF) ||  // ideographs, extension A
         (c >= 0x4E00 && c <= 0x9FFF) ||  // unified ideographs
         (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
         (c >= 0xFF66 && c <= 0xFF9F) ||  // half-width katakana
         (c >= 0x20000 && c <= 0x3134F);  // the supplementary ideographs
}

}  // namespace

int64_t CountCharacters(std::string_view text) {
  int64_t count = 0;
  for (size_t i = 0; i < text.size();) {
    if (!IsWhiteSpace(office::DecodeUtf8(text, i))) ++count;
  }
  return count;
}

int64_t CountWords(std::string_view text) {
  int64_t count = 0;
  bool inWord = false;
  for (size_t i = 0; i < text.size();) {
    const char32_t c = office::DecodeUtf8(text, i);
    if (IsWhiteSpace(c)) {
      inWord = false;
    } else if (IsIdeographOrKana(c)) {
      ++count;
      inWord = false;
    } else if (!inWord) {
      ++count;
      inWord = true;
    }
  }
  return count;
}

}  // namespace fv::pagedata
