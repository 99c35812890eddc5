// A page file's body made safe to draw in the index page: nothing of the document may run,
// submit or fetch from outside the folder, and everything else stays as it is.
#include <gtest/gtest.h>

#include <string>

#include "DrawableBody.h"

namespace fv::pagedata {
namespace {

// `name` becomes the test's name through the instantiation's name generator below, so it must be a
// valid test name.
struct Case {
  const char* name;
  const char* body;      // inside <body>
  const char* expected;  // the drawable body
};

class DrawableBodyCases : public testing::TestWithParam<Case> {};

TEST_P(DrawableBodyCases, KeepsTheTextAndTakesOutWhatRunsOrFetches) {
  const Case& c = GetParam();
  // Each body is wrapped in a whole document, head included, so ReadDrawableBody parses it as it
  // would a page file. Only the body it returns is compared.
  const std::string html = std::string("<!DOCTYPE html><html><head><title>t</title></head><body>") +
                           c.body + "</body></html>";
  EXPECT_EQ(ReadDrawableBody(html).body, c.expected);
}

// Across the cases, addresses inside the folder stay. Absolute, scheme-relative and far addresses
// lose their attribute while the element and its other attributes stay. A srcset goes even when it
// holds a relative name. Frames, objects and controls go with their content, while a form is
// replaced by its children.
const Case kCases[] = {
    {"PlainContentStays",
     R"(<p class="western" style="margin: 0">a <b>b</b> <a href="000002.htm#x">c</a></p>)",
     R"(<p class="western" style="margin: 0">a <b>b</b> <a href="000002.htm#x">c</a></p>)"},
    {"ScriptsAndTheirTextGo", "<p>a<script>alert(1)</script></p><noscript>n</noscript>",
     "<p>a</p>"},
    {"TheDocumentsOwnScriptTextIsText", "<p>&lt;script&gt;alert(1)&lt;/script&gt;</p>",
     "<p>&lt;script&gt;alert(1)&lt;/script&gt;</p>"},
    {"EventAttributesGo", R"(<p onclick="go" OnMouseOver="go" title="t">a</p>)",
     R"(<p title="t">a</p>)"},
    {"ScriptAddressesGoWhateverTheirSpelling",
     "<a href=\"javascript:alert(1)\">a</a><a href=\" JaVa\tScRipt:x\">b</a>"
     "<a href=\"data:text/html,x\">c</a><a href=\"https://example.org/\">d</a>",
     R"(<a>a</a><a>b</a><a>c</a><a href="https://example.org/">d</a>)"},
    {"ResourcesOutsideTheFolderGo",
     R"(<img src="000001_html_a.png" alt="kept"><img src="http://example.org/t.png" alt="far">)"
     R"(<img src="/etc/x.png" alt="root"><img src="//example.org/x.png" alt="net">)"
     R"(<td background="https://example.org/b.png">x</td><img srcset="a.png 2x" src="b.png">)",
     R"(<img src="000001_html_a.png" alt="kept"><img alt="far"><img alt="root"><img alt="net">)"
     R"(<td>x</td><img src="b.png">)"},
    {"FramesObjectsAndControlsGo",
     R"(<iframe src="x.htm"></iframe><object data="x.swf"></object><embed src="y">)"
     R"(<p>a<input value="v"><button>b</button><select><option>o</option></select></p>)",
     "<p>a</p>"},
    {"AFormGivesWayToItsText", R"(<form action="http://example.org/"><p>field</p></form>)",
     "<p>field</p>"},
    {"StylesLoseFarAddresses",
     R"(<p style="background: url(http://example.org/x.png); color: red">a</p>)",
     R"(<p style="background: none; color: red">a</p>)"},
};

// The fourth argument names each instance after Case::name instead of its index.
INSTANTIATE_TEST_SUITE_P(Bodies, DrawableBodyCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) {
                           return param.param.name;
                         });

TEST(DrawableBody, StylesLangAndDirComeFromTheFile) {
  const DrawableBody drawable = ReadDrawableBody(
      R"(<html><head><style>@import url(http://example.org/x.css); p { color: red }</style>)"
      R"(<style>td { background: url('000001_html_b.png') }</style></head>)"
      R"(<body lang="he-IL" dir="rtl"><p>a</p></body></html>)");
  // The @import with a far address is dropped, leaving the space that followed it. The text of
  // each style element is kept in order and ended with a newline, and a relative url() stays.
  EXPECT_EQ(drawable.styles, " p { color: red }\ntd { background: url('000001_html_b.png') }\n");
  EXPECT_EQ(drawable.lang, "he-IL");
  EXPECT_EQ(drawable.dir, "rtl");
}

}  // namespace
}  // namespace fv::pagedata
