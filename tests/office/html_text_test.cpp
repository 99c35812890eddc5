// The helpers that read HTML's text and tree for the cut, and for anything else that reads the
// export or the page files: UTF-8, white space, wrapped lines, numbers and references.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "automation/office/HtmlText.h"
#include "automation/office/HtmlTree.h"
#include "automation/office/Utf8.h"

namespace fv::office {
namespace {

// The code points take one, two, three and four bytes, and each must decode back to itself with
// the index moved past every byte that encoding wrote.
TEST(Utf8Test, CodePointsGoThereAndBack) {
  for (const char32_t c : {U'A', U'\u00E9', U'\u20AC', U'\uFDD0', U'\U0001F600', U'\U000F0000'}) {
    std::string text;
    AppendUtf8(text, c);
    size_t i = 0;
    EXPECT_EQ(DecodeUtf8(text, i), c) << static_cast<uint32_t>(c);
    EXPECT_EQ(i, text.size()) << static_cast<uint32_t>(c);
  }
}

// Each case decodes once from index 0 and checks both the kNotUtf8 result and where the index
// stops.
TEST(Utf8Test, BytesThatStartNoCodePointAreSkippedOneByOne) {
  struct Case {
    const char* what;
    std::string bytes;
    size_t after;  // where `i` stands after the one decode
  } cases[] = {
      {"a continuation byte",
       "\x80"
       "a",
       1},
      {"a byte no UTF-8 has",
       "\xFF"
       "a",
       1},
      {"a sequence cut short", "\xE2\x82", 2},
  };
  for (const auto& c : cases) {
    size_t i = 0;
    EXPECT_EQ(DecodeUtf8(c.bytes, i), kNotUtf8) << c.what;
    EXPECT_EQ(i, c.after) << c.what;
  }
}

TEST(HtmlTextTest, WhiteSpaceIsWhatShowsNothing) {
  // An empty string counts as white space, and so does the no-break space alone or between blanks.
  for (const char* s : {"", " \t\r\n\f", "\u00A0", " \u00A0 "})
    EXPECT_TRUE(html::IsWhiteSpace(s)) << s;
  // A lone lead byte and the em space are not white space here.
  for (const char* s : {"a", " . ", "\xC2", "\u2003"}) EXPECT_FALSE(html::IsWhiteSpace(s)) << s;
}

TEST(HtmlTextTest, ALineBreakInARunOfBlanksIsOneSpace) {
  struct Case {
    const char* text;
    const char* joined;
  } cases[] = {
      {"one\ntwo", "one two"},     {"one \n\t two", "one two"}, {"one\r\ntwo", "one two"},
      {"one  two", "one  two"},    {"\nlead", " lead"},         {"trail \n", "trail "},
      {"a\u00A0\nb", "a\u00A0 b"},
  };
  for (const auto& c : cases) EXPECT_EQ(html::JoinLines(c.text), c.joined) << c.text;
}

TEST(HtmlTextTest, NumbersAreReadAsBrowsersReadThem) {
  struct Case {
    const char* value;
    std::optional<int32_t> number;
  } cases[] = {
      {"3", 3},   {" \t12", 12}, {"+4", 4},
      {"-2", -2}, {"7px", 7},    {"x", {}},
      {"", {}},   {"- 1", {}},   {"99999999999", INT32_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(html::ParseNumber(c.value), c.number) << c.value;
}

TEST(HtmlTextTest, RelativeReferencesNameFilesBesideTheDocument) {
  struct Case {
    const char* reference;
    bool relative;
  } cases[] = {
      {"picture.png", true},
      {"pictures/a.png", true},
      {"my picture.png", true},
      {"a.png?x=1:2", true},
      {"a.png#part", true},
      {"/abs.png", false},
      {"#target", false},
      {"http://example.com/a.png", false},
      {"data:image/png;base64,AA", false},
      {"C:/x.png", false},
      {"mailto:someone", false},
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(html::IsRelativeReference(c.reference), c.relative) << c.reference;
}

TEST(HtmlTextTest, PercentEscapesAreDecodedWhereTheyAreWhole) {
  struct Case {
    const char* text;
    const char* decoded;
  } cases[] = {
      {"a%20b", "a b"}, {"%C3%A9t%C3%A9", "\u00E9t\u00E9"},
      {"100%", "100%"}, {"%4", "%4"},
      {"%zz1", "%zz1"}, {"%41%", "A%"},
  };
  for (const auto& c : cases) EXPECT_EQ(html::PercentDecoded(c.text), c.decoded) << c.text;
}

// The wrapping of lines is undone in text that shows as a paragraph, not where white space is
// kept as written.
TEST(HtmlTreeTest, WrappedLinesAreJoinedButWhereWhiteSpaceIsKept) {
  const html::DocPtr doc = html::Read(
      "<html><body><p>one\ntwo <b>three\nfour</b></p><pre>a\nb</pre>"
      "<textarea>c\nd</textarea><p>\n</p></body></html>");
  ASSERT_TRUE(doc);
  html::JoinWrappedLines(xmlDocGetRootElement(doc.get()));
  const std::string out = html::Serialize(doc.get());
  // The search is for a substring, since Serialize writes more around the body. The empty
  // paragraph keeps its lone line break.
  EXPECT_NE(out.find("<p>one two <b>three four</b></p><pre>a\nb</pre><textarea>c\nd</textarea>"
                     "<p>\n</p>"),
            std::string::npos)
      << out;
}

TEST(HtmlTreeTest, AttributesAreFoundByNameAndStylesAddedToWhatIsThere) {
  const html::DocPtr doc = html::Read(
      R"(<html><body><p class="x" title="" style="color: red">t</p><li>i</li></body></html>)");
  ASSERT_TRUE(doc);
  // The body is the root's first child here, which the next line asserts.
  xmlNode* body = xmlDocGetRootElement(doc.get())->children;
  ASSERT_TRUE(html::NameIs(body, "body"));
  xmlNode* p = body->children;
  EXPECT_EQ(html::Attribute(p, "class"), "x");
  // An attribute that is present but empty reads as "", while a missing one reads as nullopt.
  EXPECT_EQ(html::Attribute(p, "title"), "");
  EXPECT_EQ(html::Attribute(p, "id"), std::nullopt);
  // AppendStyle adds to an existing style with "; " between the two.
  html::AppendStyle(p, "list-style-type: none");
  EXPECT_EQ(html::Attribute(p, "style"), "color: red; list-style-type: none");
  // p->next is the li element, which has no style, so AppendStyle sets the style outright.
  html::AppendStyle(p->next, "list-style-type: none");
  EXPECT_EQ(html::Attribute(p->next, "style"), "list-style-type: none");
}

}  // namespace
}  // namespace fv::office
