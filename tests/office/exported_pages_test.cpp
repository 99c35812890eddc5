// The office's HTML export cut into pages at its page marks, on small exports written the way
// the office's HTML filter writes them.
#include "automation/office/ExportedPages.h"

#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "automation/office/PageMarks.h"

namespace fv::office {
namespace {

// The alphabet that marks are written in and read with in most tests.
constexpr char32_t kBase = kMarkAlphabets[0];

// A mark as the marker leaves it in the export: in a run of its own.
std::string M(int32_t page) {
  // The font and span hold nothing but the mark, so the tests can check that such wrappers vanish
  // together with it.
  return R"(<font face="DejaVu Sans"><span lang="hi-IN">)" + EncodeMark(page, kBase) +
         "</span></font>";
}

// The defaults give a body with lang and dir and an empty title; tests pass their own attributes
// and head to check that these are carried into each page file.
std::string Export(const std::string& body,
                   const std::string& bodyAttributes = R"( lang="en-US" dir="ltr")",
                   const std::string& head = "\t<title></title>\n") {
  return "<!DOCTYPE html>\n<html>\n<head>\n"
         "\t<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"/>\n" +
         head + "</head>\n<body" + bodyAttributes + ">" + body + "</body>\n</html>\n";
}

void CollectError(void* errors, xmlError* error) {
  // The office writes tags of its own (sdfield); only the structure matters.
  if (error->code == XML_HTML_UNKNOWN_TAG) return;
  static_cast<std::vector<std::string>*>(errors)->push_back(error->message);
}

// The handler is installed only for this one parse and then reset, so no other parse adds to a
// vector that no longer exists.
std::vector<std::string> ParseErrors(const std::string& html) {
  std::vector<std::string> errors;
  xmlSetStructuredErrorFunc(&errors, CollectError);
  xmlFreeDoc(htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                            HTML_PARSE_NONET));
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  return errors;
}

// The file of pages first..last, checked for what every file must be: well-formed, no marks.
std::string File(const ExportedPages& pages, int32_t first, int32_t last,
                 ExportedPages::Page page = {}) {
  // Only the range is set on the copy; the title, link, picture and frame settings of the caller's
  // page pass through.
  page.first = first;
  page.last = last;
  const std::string file = pages.Render(page);
  EXPECT_EQ(ParseErrors(file), std::vector<std::string>()) << file;
  // Checks the encodings of pages 1 to 99 in the first alphabet, so any mark left in the output
  // fails the test.
  for (int32_t p = 1; p < 100; ++p)
    EXPECT_EQ(file.find(EncodeMark(p, kBase)), std::string::npos) << file;
  return file;
}

ExportedPages::Page Titled(std::string title) {
  ExportedPages::Page page;
  page.title = std::move(title);
  return page;
}

std::string BodyOf(const std::string& file) {
  const size_t open = file.find("<body");
  // Starts after the '>' that closes the body's opening tag, so the body's attributes are not part
  // of the result.
  const size_t start = file.find('>', open) + 1;
  return file.substr(start, file.rfind("</body>") - start);
}

std::string Body(const ExportedPages& pages, int32_t first, int32_t last,
                 ExportedPages::Page page = {}) {
  return BodyOf(File(pages, first, last, std::move(page)));
}

TEST(ExportedPagesTest, TheCheckerSeesABrokenStructure) {
  // Proves the checker sees a misnested b and i; otherwise an empty ParseErrors in File would
  // prove nothing.
  EXPECT_FALSE(ParseErrors("<html><body><p><b>x</p></i></body></html>").empty());
}

TEST(ExportedPagesTest, ParagraphCutByAMarkIsOnBothPagesWithItsAttributes) {
  const ExportedPages pages(Export(R"(<p class="western" align="left">One
two <b>bold )" + M(2) + R"(more</b> three
four</p>)"),
                            kBase);
  // One mark for page 2: the text before the first mark is page 1, so the last marked page is 2.
  EXPECT_EQ(pages.LastMarkedPage(), 2);
  // The export's line breaks inside the text are the spaces they stand for.
  EXPECT_EQ(Body(pages, 1, 1), "<p class=\"western\" align=\"left\">One two <b>bold </b></p>");
  // The second half reopens both the paragraph, with its class and align, and the bold run the
  // mark was in.
  EXPECT_EQ(Body(pages, 2, 2), "<p class=\"western\" align=\"left\"><b>more</b> three four</p>");
  EXPECT_EQ(Body(pages, 1, 2),
            "<p class=\"western\" align=\"left\">One two <b>bold more</b> three four</p>");
}

TEST(ExportedPagesTest, AnElementThatHeldOnlyAMarkGoesWithIt) {
  // The i before "third" and the sub and b after it each hold nothing but a mark.
  const ExportedPages pages(Export("<p>first</p>\n<p>\n" + M(2) + "second</p>\n<p><i>" + M(3) +
                                   "</i>third <sub><b>" + M(4) + "</b></sub></p>"),
                            kBase);
  EXPECT_EQ(pages.LastMarkedPage(), 4);
  // The line break between "<p>" and the mark goes with the mark; the one after the paragraph
  // stays.
  EXPECT_EQ(Body(pages, 2, 2), "<p>second</p>\n");
  EXPECT_EQ(Body(pages, 3, 3), "<p>third </p>");
  // Page 4 begins after the last text: it holds nothing.
  EXPECT_EQ(Body(pages, 4, 4), "");
}

TEST(ExportedPagesTest, CharactersOfTheAlphabetThatFormNoMarkStayAsText) {
  const std::string s = "\uFDD0", e = "\uFDD1", d1 = "\uFDE1", d0 = "\uFDE0";
  struct Case {
    const char* what;
    std::string text;
    char32_t base;
  } cases[] = {
      {"no digits", s + e, kBase},
      {"ten digits", s + d1 + d1 + d1 + d1 + d1 + d1 + d1 + d1 + d1 + d1 + e, kBase},
      {"an ASCII digit", s + "2" + e, kBase},
      {"no end", s + d1 + "x", kBase},
      {"page 0", s + d0 + e, kBase},
      {"a digit alone", d1, kBase},
      {"an end alone", e + d1, kBase},
      {"the other alphabet's mark", EncodeMark(2, kMarkAlphabets[1]), kBase},
      {"an export without marks", EncodeMark(2, kBase), 0},
  };
  for (const auto& c : cases) {
    // Every case must leave the export as one page whose body comes back byte for byte: the label
    // says what makes the text no mark, and the last case shows that a base of 0 reads no marks at
    // all, even a well-formed one.
    const ExportedPages pages(Export("<p>a" + c.text + "b</p><p>c</p>"), c.base);
    EXPECT_EQ(pages.LastMarkedPage(), 1) << c.what;
    // Render is called directly because File's own check would fail on the last case, whose body
    // keeps an encoded mark of the first alphabet by design.
    EXPECT_EQ(BodyOf(pages.Render({})), "<p>a" + c.text + "b</p><p>c</p>") << c.what;
  }
  // The second alphabet is read when asked for.
  const ExportedPages second(Export("<p>a" + EncodeMark(2, kMarkAlphabets[1]) + "b</p>"),
                             kMarkAlphabets[1]);
  EXPECT_EQ(second.LastMarkedPage(), 2);
  EXPECT_EQ(Body(second, 2, 2), "<p>b</p>");
  // A stray start before a mark leaves the mark whole.
  const ExportedPages stray(Export("<p>a" + s + EncodeMark(2, kBase) + "b</p>"), kBase);
  EXPECT_EQ(stray.LastMarkedPage(), 2);
  // The stray character stays as text at the end of page 1.
  EXPECT_EQ(Body(stray, 1, 1), "<p>a" + s + "</p>");
  EXPECT_EQ(Body(stray, 2, 2), "<p>b</p>");
}

TEST(ExportedPagesTest, WhiteSpaceAfterAMarkDoesNotCarryItsElementOn) {
  const ExportedPages pages(
      Export("<div class=\"box\"><p>a</p><p>b" + M(2) + "</p>\n\t</div>\n<p>c</p>"), kBase);
  // The div closes on page 1, and the white space inside it after the mark is dropped with it.
  EXPECT_EQ(Body(pages, 1, 1), "<div class=\"box\"><p>a</p><p>b</p></div>");
  // Page 2 begins with the line break that followed the div.
  EXPECT_EQ(Body(pages, 2, 2), "\n<p>c</p>");
}

TEST(ExportedPagesTest, SplitRowGivesEachCellItsPartOnEachPage) {
  // The page boundary splits the row: the first and third cells go on, the second ended before.
  const ExportedPages pages(
      Export(R"(<table width="100%"><tr valign="top"><td width="33%"><p>a1 )" + M(2) +
             R"(a2</p></td><td width="33%"><p>b1</p></td>)" + R"(<td width="34%"><p>c1</p><p>)" +
             M(2) + R"(c2</p></td></tr><tr><td><p>next</p></td></tr></table>)"),
      kBase);
  // Each cell is cut at its own mark: the cell without a mark ended on page 1 and comes there
  // whole.
  EXPECT_EQ(Body(pages, 1, 1),
            R"(<table width="100%"><tr valign="top"><td width="33%"><p>a1 </p></td>)"
            R"(<td width="33%"><p>b1</p></td><td width="34%"><p>c1</p></td></tr></table>)");
  // Page 2 reopens the table and row with their attributes and keeps the second cell as an empty
  // td with its width, so the columns stay where they were.
  EXPECT_EQ(Body(pages, 2, 2),
            R"(<table width="100%"><tr valign="top"><td width="33%"><p>a2</p></td>)"
            R"(<td width="33%"></td><td width="34%"><p>c2</p></td></tr>)"
            R"(<tr><td><p>next</p></td></tr></table>)");
}

TEST(ExportedPagesTest, MarksAtTheStartOfEveryCellPutTheWholeRowOnTheNextPage) {
  const ExportedPages pages(
      Export("<table><tr><td><p>r1</p></td><td><p>r1</p></td></tr>"
             "<tr><td><p>" +
             M(2) + "r2</p></td><td><p>" + M(2) + "r2</p></td></tr></table><p>after</p>"),
      kBase);
  // With a mark at the start of every cell the row moves whole: page 1's table ends after the
  // first row and no empty cells are left.
  EXPECT_EQ(Body(pages, 1, 1), "<table><tr><td><p>r1</p></td><td><p>r1</p></td></tr></table>");
  EXPECT_EQ(Body(pages, 2, 2),
            "<table><tr><td><p>r2</p></td><td><p>r2</p></td></tr></table><p>after</p>");
}

TEST(ExportedPagesTest, NestedTableInASplitCellIsCutToo) {
  const ExportedPages pages(Export("<table><tr><td><p>left</p></td><td><table>"
                                   "<tr><td><p>n1</p></td><td><p>m1</p></td></tr>"
                                   "<tr><td><p>n2 " +
                                   M(2) +
                                   "n2b</p></td><td><p>m2</p></td></tr>"
                                   "<tr><td><p>n3</p></td><td><p>m3</p></td></tr>"
                                   "</table></td></tr></table>"),
                            kBase);
  // The cut reaches the inner table: the outer left cell and the inner cell without a mark are
  // left empty, and the inner rows after the cut come whole.
  EXPECT_EQ(Body(pages, 2, 2),
            "<table><tr><td></td><td><table>"
            "<tr><td><p>n2b</p></td><td></td></tr>"
            "<tr><td><p>n3</p></td><td><p>m3</p></td></tr>"
            "</table></td></tr></table>");
}

TEST(ExportedPagesTest, ElementInAGapIsLeftOutButItsCellStays) {
  // The second cell has text on pages 1 and 3 only; page 2 is reached through the first.
  const ExportedPages pages(
      Export("<table><tr><td><p>a1" + M(2) + "a2" + M(3) + "a3</p></td><td><div><p>b1</p><p>" +
             M(3) + "b3</p></div></td></tr></table>"),
      kBase);
  // On page 2 the second cell's div holds no text of the page, so it is dropped while the empty td
  // keeps the row's shape.
  EXPECT_EQ(Body(pages, 2, 2), "<table><tr><td><p>a2</p></td><td></td></tr></table>");
  EXPECT_EQ(Body(pages, 3, 3),
            "<table><tr><td><p>a3</p></td><td><div><p>b3</p></div></td></tr></table>");
}

TEST(ExportedPagesTest, TableGoingOnRepeatsItsHeadingRowsAndColumns) {
  const ExportedPages pages(
      Export(R"(<table><col width="50"/><colgroup><col width="60"/></colgroup>)"
             "<thead><tr><th><p>H</p></th><th><p>I</p></th></tr></thead><tbody>"
             "<tr><td><p>r1</p></td><td><p>s1</p></td></tr>"
             "<tr><td><p>" +
             M(2) + "r2</p></td><td><p>" + M(2) +
             "s2</p></td></tr></tbody></table>"
             "<table><thead><tr><th>J</th></tr></thead><tr><td>t1</td></tr></table>"),
      kBase);
  // The columns and the thead begin page 2 again; the self-closing col of the export is written as
  // "<col ...>".
  const std::string head = R"(<table><col width="50"><colgroup><col width="60"></colgroup>)"
                           "<thead><tr><th><p>H</p></th><th><p>I</p></th></tr></thead>";
  // Page 1 keeps the tbody, closed after the rows of page 1.
  EXPECT_EQ(Body(pages, 1, 1), head +
                                   "<tbody><tr><td><p>r1</p></td><td><p>s1</p></td></tr>"
                                   "</tbody></table>");
  // The second table begins on page 2: its heading is there once.
  EXPECT_EQ(Body(pages, 2, 2), head +
                                   "<tbody><tr><td><p>r2</p></td><td><p>s2</p></td></tr>"
                                   "</tbody></table>"
                                   "<table><thead><tr><th>J</th></tr></thead>"
                                   "<tr><td>t1</td></tr></table>");
  // With both pages in one file the heading appears once and the table is not cut.
  EXPECT_EQ(Body(pages, 1, 2), head +
                                   "<tbody><tr><td><p>r1</p></td><td><p>s1</p></td></tr>"
                                   "<tr><td><p>r2</p></td><td><p>s2</p></td></tr>"
                                   "</tbody></table>"
                                   "<table><thead><tr><th>J</th></tr></thead>"
                                   "<tr><td>t1</td></tr></table>");
}

// A heading that the office writes as a table of its own (only its columns and a heading row)
// at the top of a page is on that page, and on no other.
TEST(ExportedPagesTest, TableOfOnlyAHeadingIsOnItsPage) {
  const ExportedPages pages(
      Export(R"(<p>a</p><table><col width="60"/><thead><tr><td><p>)" + M(2) + "H</p></td><td><p>" +
             M(2) + "I</p></td></tr></thead></table><p>b</p>"),
      kBase);
  // Both heading cells begin with a mark, so nothing of the table stays on page 1.
  EXPECT_EQ(Body(pages, 1, 1), "<p>a</p>");
  EXPECT_EQ(Body(pages, 2, 2), R"(<table><col width="60"><thead><tr><td><p>H</p></td>)"
                               "<td><p>I</p></td></tr></thead></table><p>b</p>");
}

TEST(ExportedPagesTest, CellSpanningIntoARowThatBeginsAPageLeavesAnEmptyStandIn) {
  const ExportedPages pages(Export(R"(<table><tr><td><p>a</p></td>)"
                                   R"(<td rowspan="3" width="20%"><p>tall</p></td>)"
                                   "<td><p>b</p></td></tr>"
                                   "<tr><td><p>c</p></td><td><p>d</p></td></tr>"
                                   "<tr><td><p>" +
                                   M(2) + "e</p></td><td><p>" + M(2) + "f</p></td></tr></table>"),
                            kBase);
  // The cell spanning from row 1 leaves an empty td with its width but no rowspan in the row that
  // begins page 2.
  EXPECT_EQ(Body(pages, 2, 2), R"(<table><tr><td><p>e</p></td><td width="20%"></td>)"
                               "<td><p>f</p></td></tr></table>");
}

TEST(ExportedPagesTest, NumberedListGoingOnStartsAtItsItemsNumber) {
  const ExportedPages pages(Export(R"(<ol start="3"><li><p>a</p></li><li value="10"><p>b</p></li>)"
                                   "<li><p>c " +
                                   M(2) +
                                   "c2</p></li><li><p>d</p></li></ol><ol><li><p>x</p></li>"
                                   "<li><p>" +
                                   M(3) + "y</p></li></ol><ul><li>u</li></ul>"),
                            kBase);
  // The ol's start and the li's value are kept as written on page 1.
  EXPECT_EQ(Body(pages, 1, 1), R"(<ol start="3"><li><p>a</p></li><li value="10"><p>b</p></li>)"
                               "<li><p>c </p></li></ol>");
  // Worked numbers: start 3 gives a 3, value 10 gives b 10, so c is item 11 and the list reopens
  // at start="11"; the second list begins on page 2 and needs no start.
  EXPECT_EQ(Body(pages, 2, 2), R"(<ol start="11"><li><p>c2</p></li><li><p>d</p></li></ol>)"
                               "<ol><li><p>x</p></li></ol>");
  // x is item 1 of the second list, so y reopens it at start="2".
  EXPECT_EQ(Body(pages, 3, 3), R"(<ol start="2"><li><p>y</p></li></ol><ul><li>u</li></ul>)");
  // Pages taken together keep the list as it was.
  EXPECT_EQ(Body(pages, 2, 3),
            "<ol start=\"11\"><li><p>c2</p></li><li><p>d</p></li></ol>"
            "<ol><li><p>x</p></li><li><p>y</p></li></ol><ul><li>u</li></ul>");
}

std::string Footnote(int n, const std::string& text) {
  const std::string id = "sdfootnote" + std::to_string(n);
  // A footnote body as the export writes it: a div whose id is sdfootnote<n>, holding the number
  // linked back to its anchor.
  return "<div id=\"" + id +
         "\"><p class=\"sdfootnote-western\"><a class=\"sdfootnotesym\" name=\"" + id +
         "sym\" href=\"#" + id + "anc\">" + std::to_string(n) + "</a>" + text + "</p>\n</div>";
}

std::string Anchor(int n) {
  const std::string id = "sdfootnote" + std::to_string(n);
  // The anchor in the text that links to the footnote's number.
  return "<sup><a class=\"sdfootnoteanc\" name=\"" + id + "anc\" href=\"#" + id + "sym\"><sup>" +
         std::to_string(n) + "</sup></a></sup>";
}

TEST(ExportedPagesTest, NotesFollowTheTextOfTheirPagesAndHeaderAndFooterAreNowhere) {
  const ExportedPages pages(
      Export("<div title=\"header\"><p>Header text</p>\n</div>"
             "<p>one" +
             Anchor(1) + "</p>\n<p>" + M(2) + "two" + Anchor(2) + "</p>\n<p>" + M(3) +
             "three</p>\n" + Footnote(1, "First note.") + Footnote(2, "Second " + M(3) + "note.") +
             Footnote(3, "Lost anchor.") +
             "<div id=\"sdendnote1\"><p><a class=\"sdendnotesym\" name=\"sdendnote1sym\" "
             "href=\"#sdendnote1anc\">i</a>" +
             M(4) + "The endnote.</p>\n</div><div title=\"footer\"><p>Footer text</p>\n</div>"),
      kBase);
  // The mark inside the endnote is the last one, so the last page is 4.
  EXPECT_EQ(pages.LastMarkedPage(), 4);
  // A footnote begins on its anchor's page and goes on at the mark of the page the layout
  // continues it on.
  EXPECT_EQ(Body(pages, 2, 2),
            "<p>two" + Anchor(2) +
                "</p>\n<div id=\"sdfootnote2\"><p class=\"sdfootnote-western\">"
                "<a class=\"sdfootnotesym\" name=\"sdfootnote2sym\" href=\"#sdfootnote2anc\">2</a>"
                "Second </p></div>");
  // A footnote without an anchor goes with the body's last page.
  EXPECT_EQ(Body(pages, 3, 3),
            "<p>three</p>\n<div id=\"sdfootnote2\"><p class=\"sdfootnote-western\">note.</p>\n"
            "</div>" +
                Footnote(3, "Lost anchor."));
  // The endnote is laid out on page 4, its number with it.
  EXPECT_EQ(Body(pages, 4, 4),
            "<div id=\"sdendnote1\"><p><a class=\"sdendnotesym\" name=\"sdendnote1sym\" "
            "href=\"#sdendnote1anc\">i</a>The endnote.</p>\n</div>");
  // A target inside the endnote is on the endnote's page.
  EXPECT_EQ(pages.PageOfTarget("sdendnote1sym"), 4);
  // The divs titled header and footer appear on no page.
  for (int32_t page = 1; page <= 4; ++page) {
    const std::string body = Body(pages, page, page);
    EXPECT_EQ(body.find("Header"), std::string::npos) << page;
    EXPECT_EQ(body.find("Footer"), std::string::npos) << page;
  }
}

TEST(ExportedPagesTest, TargetsStandOnThePageOfTheTextThatFollowsThem) {
  const ExportedPages pages(Export(R"(<p id="first">one</p><p><a name="top"></a>)" + M(2) +
                                   R"(two <span id="s">x</span></p>)"),
                            kBase);
  EXPECT_EQ(pages.PageOfTarget("first"), 1);
  // The empty anchor stands before the mark, yet the text that follows it is on page 2, so that is
  // its page.
  EXPECT_EQ(pages.PageOfTarget("top"), 2);
  EXPECT_EQ(pages.PageOfTarget("s"), 2);
  // An unknown target gives 0, which is no page.
  EXPECT_EQ(pages.PageOfTarget("nowhere"), 0);
  EXPECT_EQ(Body(pages, 1, 1), R"(<p id="first">one</p>)");
  EXPECT_EQ(Body(pages, 2, 2), R"(<p><a name="top"></a>two <span id="s">x</span></p>)");
}

TEST(ExportedPagesTest, LinksToOtherPagesGoWhereTheCallbackSays) {
  const ExportedPages pages(
      Export(R"(<p><a href="#here">h</a> <a href="#there">t</a> <a href="#missing">m</a> )"
             R"(<a href="http://example.com/#there">w</a><a name="here"></a> <a href="#there">)"
             "again</a></p><p>" +
             M(2) + R"(<a name="there">target</a></p>)"),
      kBase);
  // Links to a target on the same page, to a missing target and to another site are left as they
  // are; only "#there", on page 2, changes.
  const std::string same = R"(<a href="#here">h</a> )";
  const std::string kept = R"( <a href="#missing">m</a> <a href="http://example.com/#there">w</a>)"
                           R"(<a name="here"></a> )";
  struct Case {
    const char* what;
    std::function<std::optional<std::string>(const std::string&, int32_t)> link;
    std::string there;
  } cases[] = {
      {"replaced",
       [](const std::string& target, int32_t page) -> std::optional<std::string> {
         return "page" + std::to_string(page) + ".html#" + target;
       },
       R"(href="page2.html#there")"},
      {"dropped", [](const std::string&, int32_t) { return std::nullopt; }, ""},
      {"no callback", nullptr, ""},
  };
  for (const auto& c : cases) {
    // Both when the callback answers nothing and when there is no callback, the href is removed
    // and the link text stays inside a bare a element.
    const std::string there = c.there.empty() ? "<a>" : "<a " + c.there + ">";
    ExportedPages::Page page;
    page.link = c.link;
    EXPECT_EQ(Body(pages, 1, 1, page),
              "<p>" + same + there + "t</a>" + kept + there + "again</a></p>")
        << c.what;
  }
  // Both pages in one file: the link stays inside it.
  EXPECT_NE(Body(pages, 1, 2).find(R"(<a href="#there">t</a>)"), std::string::npos);
}

TEST(ExportedPagesTest, PicturesAreRenamedAndGetTheirTexts) {
  AddedTexts added;
  // Image2's frame text replaces its alt; Image1's empty text adds none.
  added.objectTexts = {{"Image1", ""}, {"Image2", "Text of the frame"}};
  const ExportedPages pages(
      Export(R"(<p><img src="doc_html_1.png" name="Image1"/>)"
             R"(<img src="http://example.com/a.png"/><img src="data:image/png;base64,AA"/>)"
             R"(<img src="/abs.png"/><img src="keep.png" name="Image2" alt="old"/></p>)"
             R"(<table><tr><td background="bg.png"><p>x</p></td></tr></table>)",
             R"( background="back.gif")"),
      kBase, added);
  ExportedPages::Page page;
  // An empty answer keeps the reference as written, as keep.png shows.
  page.picture = [](const std::string& reference) {
    return reference == "keep.png" ? std::string() : "p1_" + reference;
  };
  // Only relative references reach the callback: the other site's address, the data URI and the
  // absolute path are unchanged.
  EXPECT_EQ(Body(pages, 1, 1, page),
            R"(<p><img src="p1_doc_html_1.png" name="Image1"><img src="http://example.com/a.png">)"
            R"(<img src="data:image/png;base64,AA"><img src="/abs.png">)"
            R"(<img src="keep.png" name="Image2" alt="Text of the frame"></p>)"
            R"(<table><tr><td background="p1_bg.png"><p>x</p></td></tr></table>)");
  // The body's background attribute is renamed too, as is the cell's.
  EXPECT_NE(File(pages, 1, 1, page).find(R"(<body background="p1_back.gif">)"), std::string::npos);
  // Without a callback the references stay as the export wrote them.
  EXPECT_NE(Body(pages, 1, 1).find(R"(src="doc_html_1.png")"), std::string::npos);
}

TEST(ExportedPagesTest, FileHasTheExportsHeadWithTheTitleAndTheFrameTable) {
  const ExportedPages pages(Export("<p>x</p>", R"( lang="de-DE" text="#000000")",
                                   "\t<title>Old</title>\n\t<style>p { }</style>\n"),
                            kBase);
  const std::string file = File(pages, 1, 1, Titled("A & B"));
  EXPECT_EQ(file.rfind("<!DOCTYPE html>\n<html><head>", 0), 0u) << file;
  // The title replaces the export's, with "&" escaped as "&amp;"; the rest of the head and the
  // body's attributes are kept.
  EXPECT_NE(file.find("<title>A &amp; B</title>\n\t<style>p { }</style>\n</head>"
                      "<body lang=\"de-DE\" text=\"#000000\"><p>x</p></body>"),
            std::string::npos)
      << file;

  // An export without a head gets one with the title, after html's own attributes.
  const ExportedPages untitled(R"(<html lang="en"><body><p>x</p></body></html>)", kBase);
  EXPECT_NE(File(untitled, 1, 1, Titled("T")).find("<html lang=\"en\"><head><title>T</title>"),
            std::string::npos);

  struct Case {
    ExportedPages::Frame frame;
    const char* table;
  } cases[] = {
      {{600, 1, {true, true, true, true}},
       R"(<table width="600" cellpadding="0" cellspacing="0" align="center" style="border-top: )"
       R"(1px solid #000000; border-left: 1px solid #000000; border-bottom: 1px solid #000000; )"
       R"(border-right: 1px solid #000000">)"},
      {{0, -1, {false, false, false, false}}, R"(<table cellpadding="0" cellspacing="0">)"},
      {{300, 0, {false, true, false, false}},
       R"(<table width="300" cellpadding="0" cellspacing="0" align="left" )"
       R"(style="border-left: 1px solid #000000">)"},
      {{300, 2, {true, false, false, true}},
       R"(<table width="300" cellpadding="0" cellspacing="0" align="right" )"
       R"(style="border-top: 1px solid #000000; border-right: 1px solid #000000">)"},
  };
  for (const auto& c : cases) {
    ExportedPages::Page page;
    page.frame = c.frame;
    // The framed body is one row with one cell holding the page's content.
    EXPECT_EQ(Body(pages, 1, 1, page), std::string(c.table) + "<tr><td><p>x</p></td></tr></table>");
  }
}

TEST(ExportedPagesTest, HasContentForTextPicturesAndControlsOnly) {
  const ExportedPages pages(
      Export("<div title=\"header\"><p>Header</p></div><p>text</p><p>" + M(2) +
             "<img src=\"a.png\"/></p><p>" + M(3) + "</p><p> \n\u00A0</p><p>" + M(4) +
             "<br/></p><p>" + M(5) + "<input type=\"checkbox\"/></p>"),
      kBase);
  EXPECT_EQ(pages.LastMarkedPage(), 5);
  struct Case {
    int32_t first, last;
    bool content;
  } cases[] = {{1, 1, true},  {2, 2, true}, {3, 3, false}, {4, 4, false}, {5, 5, true},
               {3, 4, false}, {2, 3, true}, {6, 9, false}, {0, 0, false}, {2, 1, false}};
  for (const auto& c : cases)
    EXPECT_EQ(pages.HasContent(c.first, c.last), c.content) << c.first << ".." << c.last;
  // An empty paragraph stands on its page all the same.
  EXPECT_EQ(Body(pages, 3, 3), "<p></p><p> \n\u00A0</p>");
}

TEST(ExportedPagesTest, ExportWithoutMarksIsAllPageOne) {
  const ExportedPages pages(Export("<p>a</p><table><thead><tr><th>h</th></tr></thead>"
                                   "<tr><td>b</td></tr></table>"),
                            0);
  // A base of 0 reads no marks, so everything is page 1, heading rows included, and page 2's body
  // is empty.
  EXPECT_EQ(pages.LastMarkedPage(), 1);
  EXPECT_TRUE(pages.HasContent(1, 1));
  EXPECT_EQ(Body(pages, 1, 1),
            "<p>a</p><table><thead><tr><th>h</th></tr></thead><tr><td>b</td></tr></table>");
  EXPECT_EQ(Body(pages, 2, 2), "");
}

// A list label's token as the office writes it: in a run of its own, like a mark.
std::string L(int32_t label) {
  // The token is written in the same kind of run as a mark.
  return R"(<font face="DejaVu Sans"><span lang="hi-IN">)" + EncodeLabel(label, kBase) +
         "</span></font>";
}

// A label's token becomes its text; the browser numbers no item; the number the export wrote
// itself before the token of the chapter numbering goes, and the label stays with its page
// when a page begins at the paragraph.
TEST(ExportedPagesTest, ListLabelsAreTextOnTheirParagraphsPage) {
  AddedTexts added;
  // Each label's text with a flag; only the chapter number "2.1" has it set, and only there is the
  // number the export wrote before the token removed.
  added.labels = {{"a)", false}, {"(iv)", false}, {"2.1", true}};
  const ExportedPages pages(
      Export("<ol type=\"a\"><li><p>" + L(1) + "first item</p>\n<li><p>" + M(2) + L(2) +
             "second item</p></ol>\n<h2 class=\"western\">2.1<a name=\"x\"></a>" + M(3) + L(3) +
             "Heading</h2>"),
      kBase, added);
  // The item shows no number of its own; the label is a span followed by a space, and the li the
  // export left open is closed.
  EXPECT_EQ(Body(pages, 1, 1),
            "<ol type=\"a\"><li style=\"list-style-type: none\"><p><span "
            "class=\"folivex-label\">a)</span> first item</p>\n</li></ol>");
  // The label token after the mark stays with its paragraph on page 2, and the list reopens at
  // start="2".
  EXPECT_EQ(Body(pages, 2, 2),
            "<ol type=\"a\" start=\"2\"><li style=\"list-style-type: none\"><p><span "
            "class=\"folivex-label\">(iv)</span> second item</p></li></ol>\n");
  // The anchor before the mark comes along to page 3, and the exported "2.1" before it is gone.
  EXPECT_EQ(Body(pages, 3, 3),
            "<h2 class=\"western\"><a name=\"x\"></a><span class=\"folivex-label\">2.1</span> "
            "Heading</h2>");
}

TEST(ExportedPagesTest, ThrowsWhenTheBytesAreNoHtmlWithABody) {
  // Both the empty string and a document without a body make the constructor throw
  // std::runtime_error.
  for (const std::string html : {"", "<html><head><title>t</title></head></html>"})
    EXPECT_THROW(ExportedPages(html, kBase), std::runtime_error) << html;
}

}  // namespace
}  // namespace fv::office
