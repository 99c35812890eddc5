/*
 * Writes and reads the page marks and tokens of the alphabet that starts at `base`, in UTF-8. Each
 * numbered kind goes through Encode, which puts its decimal digits between the kind's own start
 * and end characters. DecodeMark and DecodeToken read one code point at a time and move the
 * caller's index only after a whole mark or token, so a failed read leaves it unmoved.
 */
#include "automation/office/PageMarks.h"

#include <stdexcept>

#include "automation/office/Utf8.h"

namespace fv::office {
namespace {

std::string Encode(int32_t number, char32_t start, char32_t end, char32_t base) {
  std::string mark;
  AppendUtf8(mark, start);
  // Each decimal digit becomes the alphabet's digit: page 12 with base 0xFDD0 gives MarkStart,
  // 0xFDE1, 0xFDE2, MarkEnd.
  for (const char digit : std::to_string(number)) AppendUtf8(mark, MarkDigit(base, digit - '0'));
  AppendUtf8(mark, end);
  return mark;
}

bool IsDigit(char32_t c, char32_t base) {
  return c >= MarkDigit(base, 0) && c <= MarkDigit(base, 9);
}

// A token's number from `i` (past its start) up to its `end` character, with `i` moved past
// that; none for anything else.
std::optional<int32_t> TokenNumber(std::string_view s, size_t& i, char32_t end, char32_t base) {
  // Reads on a copy, so a token cut short or holding another character leaves `i` as it was.
  size_t at = i;
  for (int32_t number = 0; at < s.size();) {
    const char32_t d = DecodeUtf8(s, at);
    if (d == end) {
      // No digits, or only zeros, give 0, which names no entry since entries count from 1.
      if (number == 0) return std::nullopt;
      i = at;
      return number;
    }
    // A digit after the number reaches nine digits is refused, so the largest number is 999999999,
    // within int32_t; leading zeros do not count.
    if (!IsDigit(d, base) || number >= 100000000) return std::nullopt;
    number = number * 10 + static_cast<int32_t>(d - MarkDigit(base, 0));
  }
  return std::nullopt;
}

}  // namespace

std::string EncodeMark(int32_t page, char32_t base) {
  // Pages count from 1; a mark for 0 or less could not be read back as a page.
  if (page < 1) throw std::invalid_argument("a page mark needs a page from 1");
  return Encode(page, MarkStart(base), MarkEnd(base), base);
}

std::string EncodeLabel(int32_t label, char32_t base) {
  if (label < 1) throw std::invalid_argument("a label's token needs a number from 1");
  return Encode(label, LabelStart(base), LabelEnd(base), base);
}

std::string EncodeRubyStart(int32_t ruby, char32_t base) {
  if (ruby < 1) throw std::invalid_argument("a phonetic guide's token needs a number from 1");
  return Encode(ruby, RubyStart(base), RubyStartEnd(base), base);
}

std::string EncodeRubyEnd(char32_t base) {
  std::string end;
  AppendUtf8(end, RubyEnd(base));
  return end;
}

std::string EncodeHeading(int32_t heading, char32_t base) {
  if (heading < 1) throw std::invalid_argument("a heading's token needs a number from 1");
  return Encode(heading, HeadingStart(base), HeadingEnd(base), base);
}

std::optional<int32_t> DecodeMark(std::string_view s, size_t& i, char32_t base) {
  size_t at = i;
  if (at >= s.size() || DecodeUtf8(s, at) != MarkStart(base)) return std::nullopt;
  int32_t page = 0;
  int digits = 0;
  while (at < s.size()) {
    const char32_t c = DecodeUtf8(s, at);
    if (c == MarkEnd(base)) {
      // Unlike TokenNumber, leading zeros count toward the nine digits here, and an all-zero mark
      // names no page.
      if (digits == 0 || page == 0) return std::nullopt;
      i = at;
      return page;
    }
    if (!IsDigit(c, base) || ++digits > 9) return std::nullopt;
    page = page * 10 + static_cast<int32_t>(c - MarkDigit(base, 0));
  }
  return std::nullopt;
}

std::optional<DecodedToken> DecodeToken(std::string_view s, size_t& i, char32_t base) {
  if (i >= s.size()) return std::nullopt;
  size_t at = i;
  const char32_t c = DecodeUtf8(s, at);
  std::optional<DecodedToken> token;
  // Drawings are checked before the alphabet, so they read back even with base 0: 0xE000 is
  // drawing 1, 0xE005 drawing 6.
  if (c >= kDrawingTokens && c <= kLastDrawingToken) {
    token = {DecodedToken::Kind::Drawing, static_cast<int32_t>(c - kDrawingTokens) + 1};
  } else if (base == 0) {
    return std::nullopt;
  } else if (c == RubyEnd(base)) {
    token = {DecodedToken::Kind::RubyEnd, 0};
  } else if (c == LabelStart(base)) {
    if (const auto number = TokenNumber(s, at, LabelEnd(base), base))
      token = {DecodedToken::Kind::Label, *number};
  } else if (c == RubyStart(base)) {
    if (const auto number = TokenNumber(s, at, RubyStartEnd(base), base))
      token = {DecodedToken::Kind::RubyStart, *number};
  } else if (c == HeadingStart(base)) {
    if (const auto number = TokenNumber(s, at, HeadingEnd(base), base))
      token = {DecodedToken::Kind::Heading, *number};
  }
  // A start character whose number fails to read leaves `token` empty, so `i` stays put.
  if (token) i = at;
  return token;
}

std::string MarkCharacters(std::string_view text, char32_t base) {
  std::string marks;
  for (size_t i = 0; i < text.size();) {
    const size_t at = i;
    const char32_t c = DecodeUtf8(text, i);
    // Undecodable bytes give kNotUtf8 and are dropped; a kept character is copied as its own
    // bytes, from `at` to where decoding stopped.
    if (c != kNotUtf8 && InMarkAlphabet(c, base)) marks.append(text.substr(at, i - at));
  }
  return marks;
}

}  // namespace fv::office
