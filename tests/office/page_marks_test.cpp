// Page marks and the tokens built like them, written into the document and read back from the
// export's text.
#include "automation/office/PageMarks.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace fv::office {
namespace {

// kBase is the first entry of kMarkAlphabets. The cases that do not loop over every alphabet use
// it, and so do the hand-built code points below, which assume it is U+FDD0.
constexpr char32_t kBase = kMarkAlphabets[0];

// The cases fix the layout of a mark. It is the base code point, then each decimal digit of the
// page as base+0x10+digit, then base+1. So page 10 at U+FDD0 is U+FDD0, U+FDE1, U+FDE0, U+FDD1,
// and page 3 at U+F0000 puts U+F0013 between the two ends.
TEST(PageMarksTest, EncodesPageInTheAlphabetsDigits) {
  struct Case {
    int32_t page;
    char32_t base;
    const char* utf8;
  } cases[] = {
      {2, 0xFDD0, "\uFDD0\uFDE2\uFDD1"},
      {10, 0xFDD0, "\uFDD0\uFDE1\uFDE0\uFDD1"},
      {3, 0xF0000, "\U000F0000\U000F0013\U000F0001"},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeMark(c.page, c.base), c.utf8) << c.page;
  // Page 0 has no mark, so EncodeMark throws instead of writing one. The reader below also refuses
  // a mark whose digits spell 0.
  EXPECT_THROW(EncodeMark(0, kBase), std::invalid_argument);
}

// What is written is read back, in the middle of other text, and `i` ends right after it.
TEST(PageMarksTest, MarksAndTokensAreReadBackAsWritten) {
  for (const char32_t base : kMarkAlphabets) {
    // 999999999 has nine digits, the longest page read back here. The ten-digit mark in the next
    // test is refused.
    for (const int32_t page : {1, 9, 10, 4711, 999999999}) {
      const std::string text = "x" + EncodeMark(page, base) + "y";
      // Decoding starts past the leading "x" so the offset is exercised. On success `i` must stop
      // on "y", one character before the end.
      size_t i = 1;
      EXPECT_EQ(DecodeMark(text, i, base), page) << page;
      EXPECT_EQ(i, text.size() - 1) << page;
    }
    struct Case {
      std::string token;
      DecodedToken::Kind kind;
      int32_t number;
    } cases[] = {
        {EncodeLabel(12, base), DecodedToken::Kind::Label, 12},
        {EncodeRubyStart(3, base), DecodedToken::Kind::RubyStart, 3},
        {EncodeRubyEnd(base), DecodedToken::Kind::RubyEnd, 0},
        {"\uE000", DecodedToken::Kind::Drawing, 1},
        {"\uE00A", DecodedToken::Kind::Drawing, 11},
    };
    // The drawing tokens U+E000 and U+E00A read as 1 and 11, their offset past U+E000 plus one,
    // under every alphabet of the loop. A ruby end carries no number and reads as 0.
    for (const auto& c : cases) {
      const std::string text = c.token + "z";
      size_t i = 0;
      const auto token = DecodeToken(text, i, base);
      ASSERT_TRUE(token.has_value()) << c.number;
      EXPECT_EQ(token->kind, c.kind) << c.number;
      EXPECT_EQ(token->number, c.number) << c.number;
      // `i` must land on the "z" that follows the token, so a caller can go on reading from there.
      EXPECT_EQ(i, c.token.size()) << c.number;
    }
  }
}

// Anything else is no mark and no token, and leaves `i` where it was.
TEST(PageMarksTest, WhatWasNotWrittenSoIsNotReadAsAMarkOrAToken) {
  // These are the start, end and digit code points of kBase: base, base+1, base+0x10 and
  // base+0x11.
  const std::string s = "\uFDD0", e = "\uFDD1", d0 = "\uFDE0", d1 = "\uFDE1";
  struct Case {
    const char* what;
    std::string text;
    char32_t base;
  } cases[] = {
      {"no digits", s + e, kBase},
      {"ten digits", s + d1 + d1 + d1 + d1 + d1 + d1 + d1 + d1 + d1 + d1 + e, kBase},
      {"page 0", s + d0 + e, kBase},
      {"no end", s + d1, kBase},
      {"an ASCII digit", s + "1" + e, kBase},
      {"a label's token", EncodeLabel(1, kBase), kBase},
      {"the other alphabet's mark", EncodeMark(2, kMarkAlphabets[1]), kBase},
      {"text", "abc", kBase},
  };
  // A failed read must leave `i` unmoved, even when some characters matched before the mismatch,
  // as in "no end".
  for (const auto& c : cases) {
    size_t i = 0;
    EXPECT_EQ(DecodeMark(c.text, i, c.base), std::nullopt) << c.what;
    EXPECT_EQ(i, 0u) << c.what;
  }
  struct TokenCase {
    const char* what;
    std::string text;
    char32_t base;
  } tokens[] = {
      {"a mark", EncodeMark(1, kBase), kBase},
      {"label 0", "\uFDD2" + d0 + "\uFDD3", kBase},
      {"a label without end", "\uFDD2" + d1, kBase},
      {"a label ended as a guide", "\uFDD2" + d1 + "\uFDD5", kBase},
      {"a label without an alphabet", EncodeLabel(1, kBase), 0},
      {"text", "abc", kBase},
  };
  // A page mark is not a token, and a label whose closing code point is base+5 instead of base+3
  // is refused whole. With base 0 even a well-formed label is refused.
  for (const auto& c : tokens) {
    size_t i = 0;
    EXPECT_EQ(DecodeToken(c.text, i, c.base), std::nullopt) << c.what;
    EXPECT_EQ(i, 0u) << c.what;
  }
}

TEST(PageMarksTest, MarkCharactersKeepsTheAlphabetOnly) {
  const std::string mark = EncodeMark(7, kBase);
  // The section number, the plain text and the U+E000 drawing character are dropped; only the code
  // points of kBase's alphabet are kept. Text without any of them gives an empty string.
  EXPECT_EQ(MarkCharacters("2.1" + mark + " text\uE000", kBase), mark);
  EXPECT_EQ(MarkCharacters("2.1 text", kBase), "");
}

}  // namespace
}  // namespace fv::office
