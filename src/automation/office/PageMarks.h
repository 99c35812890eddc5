// Page marks: short runs of characters that no document holds, put into a loaded document at
// every place where Writer's layout starts a page, so that the office's HTML export of the
// whole document says where each page begins. A mark is a start character, the number of the
// page that begins there spelled in digit characters of the same alphabet (digits of another
// script would break a run of CJK text apart), and an end character. The tokens of what the
// export leaves out are built alike. Both are written here, and read back from the export.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fv::office {

// An alphabet is named by its first code point: the start character is `base`, the end
// character `base + 1`, the digit d is `base + 0x10 + d`. The first alphabet is Unicode's
// block of noncharacters reserved for such internal use; a document that holds one of its
// characters is marked in the second, in the supplementary private use area.
inline constexpr char32_t kMarkAlphabets[] = {0xFDD0, 0xF0000};

inline constexpr char32_t MarkStart(char32_t base) {
  return base;
}
inline constexpr char32_t MarkEnd(char32_t base) {
  return base + 1;
}
inline constexpr char32_t MarkDigit(char32_t base, int digit) {
  return base + 0x10 + static_cast<char32_t>(digit);
}
// A list label's token is built like a mark, between characters of its own: it names the
// label's entry in the table of labels (ListLabels.h), counted from 1.
inline constexpr char32_t LabelStart(char32_t base) {
  return base + 2;
}
inline constexpr char32_t LabelEnd(char32_t base) {
  return base + 3;
}
// A phonetic guide (ruby) is put between tokens of its own (RubyTokens.h): the start like a
// label's, naming the guide's text, and the end one character.
inline constexpr char32_t RubyStart(char32_t base) {
  return base + 4;
}
inline constexpr char32_t RubyStartEnd(char32_t base) {
  return base + 5;
}
inline constexpr char32_t RubyEnd(char32_t base) {
  return base + 6;
}
// A heading's token (HeadingTokens.h) is built like a label's, between characters of its own:
// it names the heading's number in the document, counted from 1.
inline constexpr char32_t HeadingStart(char32_t base) {
  return base + 7;
}
inline constexpr char32_t HeadingEnd(char32_t base) {
  return base + 8;
}

// A drawing's token (ObjectTexts.h) is one character of a part of the private use area that
// symbol fonts leave alone, the drawing's number from its start: one character, because the
// export may write the drawing's picture in the middle of a longer one. (Characters beyond
// the basic plane will not do: the export then leaves out every picture of a drawing.)
inline constexpr char32_t kDrawingTokens = 0xE000;
inline constexpr char32_t kLastDrawingToken = 0xEFFF;

// Whether `c` is any character of the alphabet (the starts and ends, the ten digits).
inline constexpr bool InMarkAlphabet(char32_t c, char32_t base) {
  return (c >= MarkStart(base) && c <= HeadingEnd(base)) ||
         (c >= MarkDigit(base, 0) && c <= MarkDigit(base, 9));
}

// The mark for `page` (from 1) in UTF-8.
std::string EncodeMark(int32_t page, char32_t base);
// The token of label number `label` (from 1) in UTF-8.
std::string EncodeLabel(int32_t label, char32_t base);
// The start token of phonetic guide number `ruby` (from 1), and the end token, in UTF-8.
std::string EncodeRubyStart(int32_t ruby, char32_t base);
std::string EncodeRubyEnd(char32_t base);
// The token of heading number `heading` (from 1) in UTF-8.
std::string EncodeHeading(int32_t heading, char32_t base);

// The page that the mark at `s[i]` (UTF-8) names, with `i` moved past the mark; none, and `i`
// as it was, for anything else. A mark names a page from 1 in at most nine digits: the
// alphabet's characters in any other order are text.
std::optional<int32_t> DecodeMark(std::string_view s, size_t& i, char32_t base);

// A token read back: a list label's, a phonetic guide's start (both naming their entry, from
// 1) or end, a drawing's (its number from 1), or a heading's (its number from 1).
struct DecodedToken {
  enum class Kind { Label, RubyStart, RubyEnd, Drawing, Heading };
  Kind kind;
  int32_t number = 0;
};
// The token at `s[i]` (UTF-8), with `i` moved past it; none, and `i` as it was, for anything
// else. Without an alphabet (`base` 0) only drawings have tokens.
std::optional<DecodedToken> DecodeToken(std::string_view s, size_t& i, char32_t base);

// `text` with only its characters of the alphabet: what stays of it when its text goes and
// its marks must stay where they are.
std::string MarkCharacters(std::string_view text, char32_t base);

}  // namespace fv::office
