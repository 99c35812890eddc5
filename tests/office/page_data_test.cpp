// What the page data file is made of without an office: page labels in each numbering, the
// layout's count with its restarts, headings' tokens in the export made anchors, and the file's
// JSON.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "automation/office/ExportedPages.h"
#include "automation/office/PageDataFile.h"
#include "automation/office/PageLabels.h"
#include "automation/office/PageMarks.h"

namespace fv::office {
namespace {

// Every token helper below and each ExportedPages built here take this same base, so the tokens
// written into the test exports are the ones the pages look for.
constexpr char32_t kBase = kMarkAlphabets[0];

TEST(PageLabels, EachNumberingWritesTheNumberItsWay) {
  const struct {
    PageNumbering numbering;
    int32_t number;
    int32_t physical;
    // The physical page number, used only when the numbering gives no label of its own, as in the
    // last two cases.
    const char* label;
  } cases[] = {
      {PageNumbering::Arabic, 7, 9, "7"},
      {PageNumbering::Arabic, 0, 1, "0"},
      {PageNumbering::LowerRoman, 1, 1, "i"},
      {PageNumbering::LowerRoman, 4, 1, "iv"},
      {PageNumbering::LowerRoman, 14, 1, "xiv"},
      {PageNumbering::UpperRoman, 1994, 1, "MCMXCIV"},
      {PageNumbering::UpperRoman, 3999, 1, "MMMCMXCIX"},
      {PageNumbering::LowerRoman, 0, 3, "0"},  // no roman zero
      {PageNumbering::UpperLetters, 1, 1, "A"},
      {PageNumbering::UpperLetters, 26, 1, "Z"},
      {PageNumbering::LowerLetters, 27, 1, "aa"},
      {PageNumbering::LowerLetters, 53, 1, "ba"},
      {PageNumbering::LowerLetters, 703, 1, "aaa"},
      {PageNumbering::UpperLettersRepeated, 27, 1, "AA"},
      {PageNumbering::LowerLettersRepeated, 28, 1, "bb"},
      {PageNumbering::LowerLettersRepeated, 53, 1, "aaa"},
      {PageNumbering::None, 5, 8, "8"},             // the physical number
      {static_cast<PageNumbering>(99), 5, 8, "8"},  // a numbering of another kind
  };
  // Letter numberings count in bijective base 26: 27 is "aa", 53 is "ba", and 703 (26 + 676 + 1)
  // is "aaa". The repeated kind instead repeats one letter: 53 gives 52 / 26 + 1 = 3 copies of the
  // letter at 52 % 26 = 0, so "aaa". Zero has no roman form, so it falls back to "0".
  for (const auto& c : cases) {
    EXPECT_EQ(PageLabel(static_cast<int16_t>(c.numbering), c.number, c.physical), c.label)
        << static_cast<int>(c.numbering) << " " << c.number;
  }
}

// A restart {page, number} gives that page the number, and the pages after it count on from there.
TEST(PageLabels, TheCountRestartsWhereAPageSetsItsNumber) {
  EXPECT_EQ(LayoutPageNumbers(4, {}), (std::vector<int32_t>{1, 2, 3, 4}));
  // Front matter of two pages, a body from 1, an appendix from 100.
  EXPECT_EQ(LayoutPageNumbers(6, {{3, 1}, {5, 100}}), (std::vector<int32_t>{1, 2, 1, 2, 100, 101}));
  // A restart on the first page replaces the default start of 1.
  EXPECT_EQ(LayoutPageNumbers(2, {{1, 5}}), (std::vector<int32_t>{5, 6}));
}

// A heading's token as the export writes it: in a run of its own script.
std::string H(int32_t heading) {
  // The heading token's run carries one language and a page mark's run another. Both wrap the
  // token in the same font and span markup.
  return R"(<font face="DejaVu Sans"><span lang="ar-SA">)" + EncodeHeading(heading, kBase) +
         "</span></font>";
}

// A page mark's token: a heading placed after M(2) in an export is found on page 2.
std::string M(int32_t page) {
  return R"(<font face="DejaVu Sans"><span lang="hi-IN">)" + EncodeMark(page, kBase) +
         "</span></font>";
}

// Wraps a body in the head and body tags the export writes, with an empty title.
std::string Export(const std::string& body) {
  return "<!DOCTYPE html>\n<html><head><meta http-equiv=\"content-type\" "
         "content=\"text/html; charset=utf-8\"/><title></title></head><body>" +
         body + "</body></html>\n";
}

// The 6 skips the length of "<body>" itself.
std::string BodyOf(const std::string& html) {
  const size_t from = html.find("<body>") + 6;
  return html.substr(from, html.find("</body>") - from);
}

// The anchor chosen is a bookmark that stands first in the element, even after a list label;
// failing that, the element's own id; failing both, a "folivex-heading-N" id added to the element.
// In every case the token is dropped from the rendered page.
TEST(HeadingAnchors, TheExportsOwnAnchorElseAnIdOnTheHeadingsElement) {
  const std::string label = EncodeLabel(1, kBase);
  const struct {
    const char* what;
    std::string body;
    std::string id;
    std::string page;  // the page's body as written
  } cases[] = {
      {"a heading without an anchor", "<h1>Introduction" + H(1) + "</h1>", "folivex-heading-1",
       R"(<h1 id="folivex-heading-1">Introduction</h1>)"},
      {"the export's bookmark first", R"(<h2><a name="_Toc12"></a>Methods)" + H(1) + "</h2>",
       "_Toc12", R"(<h2><a name="_Toc12"></a>Methods</h2>)"},
      {"an id of its own", R"(<p id="start">Start)" + H(1) + "</p>", "start",
       R"(<p id="start">Start</p>)"},
      {"a bookmark after a list label",
       "<h1>" + label + R"(<a name="_Toc9"></a>Scope)" + H(1) + "</h1>", "_Toc9",
       R"(<h1><a name="_Toc9"></a><span class="folivex-label">1.</span> Scope</h1>)"},
      {"a bookmark after the text's start is none of the heading's",
       R"(<h3>Data <a name="later"></a>sets)" + H(1) + "</h3>", "folivex-heading-1",
       R"(<h3 id="folivex-heading-1">Data <a name="later"></a>sets</h3>)"},
      {"a heading in a cell", "<table><tr><td><p>Cell heading" + H(1) + "</p></td></tr></table>",
       "folivex-heading-1",
       R"(<table><tr><td><p id="folivex-heading-1">Cell heading</p></td></tr></table>)"},
      {"a line the export wrapped ahead of the token",
       "<p class=\"x\">\n" + H(1) + "Wrapped heading</p>", "folivex-heading-1",
       R"(<p class="x" id="folivex-heading-1"> Wrapped heading</p>)"},
  };
  // Each case declares one heading token and a label "1." for label token 1. In the rendered page
  // that label becomes a span of class folivex-label, followed by a space.
  for (const auto& c : cases) {
    AddedTexts added;
    added.headings = 1;
    added.labels = {{"1.", false}};
    const ExportedPages pages(Export(c.body), kBase, added);
    const auto place = pages.PlaceOfHeading(1);
    ASSERT_TRUE(place.has_value()) << c.what;
    EXPECT_EQ(place->id, c.id) << c.what;
    EXPECT_EQ(place->page, 1) << c.what;
    EXPECT_EQ(BodyOf(pages.Render({})), c.page) << c.what;
  }
}

// Heading 3 has no token in the export and heading 4 was never declared, so neither has a place.
// Heading 2 follows the mark for page 2, so it belongs to page 2.
TEST(HeadingAnchors, EachHeadingIsOnThePageItStartsOn) {
  AddedTexts added;
  added.headings = 3;
  const ExportedPages pages(Export("<h1>One" + H(1) + "</h1><p>" + M(2) + "Text</p><h2>Two" + H(2) +
                                   "</h2><h2>Three</h2>"),
                            kBase, added);
  ASSERT_TRUE(pages.PlaceOfHeading(1));
  EXPECT_EQ(pages.PlaceOfHeading(1)->page, 1);
  ASSERT_TRUE(pages.PlaceOfHeading(2));
  EXPECT_EQ(pages.PlaceOfHeading(2)->page, 2);
  EXPECT_FALSE(pages.PlaceOfHeading(3)) << "its token is not in the export";
  EXPECT_FALSE(pages.PlaceOfHeading(4));
  // Rendering only page 2 must still carry the id given to its heading.
  ExportedPages::Page second;
  second.first = second.last = 2;
  EXPECT_NE(pages.Render(second).find(R"(<h2 id="folivex-heading-2">Two</h2>)"), std::string::npos);
}

// A heading with no file or id is written with JSON nulls for both. Files and pages are written
// field by field as given.
TEST(PageDataFile, HoldsEveryPartWithNullsForHeadingsNoFileHolds) {
  PageData data;
  data.officeName = "LibreOffice";
  data.officeVersion = "7.4.7.2";
  data.title = "Report";
  data.pageCount = 2;
  data.pages = {{1, "i", false}, {2, "1", true}};
  data.headings = {{1, "1 Intro", 1, "/out/000001.htm", "_Toc1"},
                   {2, "1.1 Later", 2, std::nullopt, std::nullopt}};
  data.files = {{"/out/000001.htm", 1, 1}, {"/out/000002.htm", 3, 2}};
  const auto json = nlohmann::json::parse(PageDataJson(data));
  EXPECT_EQ(json["format"], "folivex-page-data");
  EXPECT_EQ(json["version"], 1);
  EXPECT_EQ(json["office"], (nlohmann::json{{"name", "LibreOffice"}, {"version", "7.4.7.2"}}));
  EXPECT_EQ(json["title"], "Report");
  EXPECT_EQ(json["page_count"], 2);
  EXPECT_EQ(json["pages"][1],
            (nlohmann::json{{"page_number", 2}, {"page_label", "1"}, {"continues", true}}));
  EXPECT_EQ(json["headings"][0]["file"], "/out/000001.htm");
  EXPECT_EQ(json["headings"][0]["id"], "_Toc1");
  EXPECT_TRUE(json["headings"][1]["file"].is_null());
  EXPECT_TRUE(json["headings"][1]["id"].is_null());
  EXPECT_EQ(json["headings"][1]["page_number"], 2);
  EXPECT_EQ(json["files"][1],
            (nlohmann::json{{"path", "/out/000002.htm"}, {"first_page", 3}, {"last_page", 2}}));
}

}  // namespace
}  // namespace fv::office
