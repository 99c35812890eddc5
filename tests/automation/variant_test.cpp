// Variants and OLE strings as the word processor receives them.
#include <gtest/gtest.h>

#include "automation/Variant.h"

namespace fv::automation {
namespace {

TEST(Bstr, NarrowTextConvertsBothWays) {
  struct Case {
    std::string narrow;
    std::u16string wide;
    std::string back;
  } cases[] = {
      {"C:\\a\\b.doc", u"C:\\a\\b.doc", "C:\\a\\b.doc"},
      {"总页数：", u"总页数：", "总页数："},
      {"\xF0\x9F\x93\x84", u"\U0001F4C4", "\xF0\x9F\x93\x84"},  // a surrogate pair
      // A byte that is not UTF-8 travels as U+DC00 + byte and comes back as it went: a file
      // name in another encoding still names its file. Never an overread or a dropped byte.
      {"caf\xE9.doc", u"caf\xDCE9.doc", "caf\xE9.doc"},
      {"a\xC3", u"a\xDCC3", "a\xC3"},
      {"\xE6\x80", u"\xDCE6\xDC80", "\xE6\x80"},
      {"\xC0\xAF", u"\xDCC0\xDCAF", "\xC0\xAF"},  // overlong '/' stays two bytes, no '/'
      {"", u"", ""},
  };
  for (const Case& c : cases) {
    const Bstr b = Bstr::FromNarrow(c.narrow);
    EXPECT_EQ(b.Text(), c.wide);
    EXPECT_EQ(b.ToNarrow(), c.back);
  }
}

// Wide text that did not come from narrow text: a lone surrogate outside the bytes' range is
// not a character and becomes U+FFFD.
TEST(Bstr, ALoneSurrogateBecomesTheReplacementCharacter) {
  EXPECT_EQ(Bstr(std::u16string{u'a', char16_t{0xD800}, u'b'}).ToNarrow(),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(Bstr(std::u16string{char16_t{0xDC20}}).ToNarrow(), "\xEF\xBF\xBD");
}

TEST(Variant, TheKindsTheEnginePasses) {
  EXPECT_EQ(Variant().Type(), VT_EMPTY);
  const Variant omitted = Variant::Omitted();
  EXPECT_EQ(omitted.Type(), VT_ERROR);
  EXPECT_EQ(static_cast<uint32_t>(omitted.ErrorValue()), 0x80020004u);
  EXPECT_TRUE(omitted.IsOmitted());
  EXPECT_FALSE(Variant::Error(E_FAIL).IsOmitted());
  EXPECT_EQ(Variant::Bool(true).BoolValue(), -1);
  EXPECT_EQ(Variant::Bool(false).BoolValue(), 0);
  int32_t value = 0;
  EXPECT_TRUE(Variant::UInt(0xFFFFFFFFu).ToInt32(value));
  EXPECT_EQ(value, -1);  // wdGoToLast
  EXPECT_FALSE(Variant::String("1").ToInt32(value));
  EXPECT_EQ(Variant::Int(8).Describe(), "I4 8");
  EXPECT_EQ(Variant::String("x").Describe(), "BSTR \"x\"");
}

}  // namespace
}  // namespace fv::automation
