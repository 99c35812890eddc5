// Conversions through the library's exports, as a host makes them, with the office server
// registered as the word processor and a real office: every page of the test documents
// checked against the office's own layout with pagecheck, the whole-document mode, a page
// range, an office already running on a named pipe, an office killed while converting, and
// documents that cannot be read.
#include <gtest/gtest.h>
#include <signal.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>

#include "OfficeTesting.h"
#include "TestHost.h"
#include "registration.h"

namespace fv::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class OfficeConversionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { UseOfficeTestEnvironment(); }

  void SetUp() override {
    RegisterForTest(temp_ / "registry", {FOLIVEX_OFFICE_SERVER_PATH});
    host_.Initialization(host_.Window());
    ASSERT_EQ(host_.SetSavePath((temp_ / "out").c_str()), 1);
    host_.SetStartPageNumber(1);  // the page checker reads page i from 00000i.htm
  }

  void TearDown() override {
    UnregisterForTest();
    EXPECT_TRUE(StartedOffices().empty());
    EXPECT_TRUE(LeftProfileCopies().empty());
  }

  int Convert(const std::string& source, TConvertRange range) {
    return host_.LoadFile(source.c_str(), &range);
  }

  std::string Out() const { return temp_ / "out"; }
  std::vector<std::string> PageFiles() const { return PageFilesIn(Out()); }
  std::vector<uint32_t> Errors() const {
    std::vector<uint32_t> codes;
    for (const auto& m : host_.Messages()) {
      if (m.message == WM_CONVERT_ERROR) codes.push_back(m.wParam);
    }
    return codes;
  }

  static std::string Fixture(const std::string& name) { return OfficeFixtures() + "/" + name; }

  TempFolder temp_;
  TestHost host_;
};

// Every page of each test document holds the text of that page as the office lays it out.
class PerPageConversion : public OfficeConversionTest,
                          public ::testing::WithParamInterface<const char*> {};

TEST_P(PerPageConversion, EveryPageMatchesTheOfficeLayout) {
  if (!PageCheckerAvailable()) GTEST_SKIP() << "pagecheck cannot run here";
  const std::string source = Fixture(GetParam());
  EXPECT_EQ(Convert(source, {1, 0, 0}), 1);
  EXPECT_TRUE(Errors().empty()) << Describe(host_.Messages());
  const auto check = CheckPages(source, Out());
  ASSERT_TRUE(check.ran) << check.output;
  EXPECT_EQ(static_cast<int>(PageFiles().size()), check.pages);
  EXPECT_EQ(check.matched, check.pages) << check.output;
  for (const auto& name : PageFiles()) {
    EXPECT_EQ(StructuralErrors(ReadFile(Out() + "/" + name)), "") << name;
  }
}

// tables.docx: rows split over pages, a repeated heading row, a table that starts a page,
// tables right after one another, a table nested in a cell; layout.doc (Word 97): hard
// page breaks, a section in another page style, an image, footnotes, a header and a
// footer, a paragraph over pages; cjk.docx: CJK text in a paragraph and in narrow cells
// over pages; merged.docx: rows split over pages that begin with their second cell (the
// first column is one cell merged down); tracked.docx: tracked deletions, shown struck
// through, over a page boundary and in a cell; endnotes.docx: an endnote marked on the first
// page, its text on the last; one-page.docx; rich-text.doc: rich text under a .doc name;
// list.docx: a numbered list over a page boundary; chapters.docx: a table of contents, a
// footnote and a picture on page 2; nested-split.docx: a row of a nested table split over two
// pages; header-table.docx: a body of tables under a table in the page header; controls.docx:
// text in content controls; blank-hidden.docx: a blank page the layout puts in, and
// paragraphs whose style hides their visibly formatted text; nested-rows.docx: a nested row
// over three pages beside a short cell, and a split row whose cell begins with a nested table;
// cells-begin-with-tables.docx: pages that begin at rows whose cells begin with a table, in a
// table that begins the document; merged-down.docx: a cell merged down over short rows that
// runs over pages beside them; list-labels.docx: lists whose labels take several forms;
// continued-note.docx: a footnote that the layout continues on the next page.
INSTANTIATE_TEST_SUITE_P(TestDocuments, PerPageConversion,
                         ::testing::Values("tables.docx", "layout.doc", "cjk.docx", "merged.docx",
                                           "tracked.docx", "endnotes.docx", "one-page.docx",
                                           "rich-text.doc", "list.docx", "chapters.docx",
                                           "nested-split.docx", "header-table.docx",
                                           "controls.docx", "blank-hidden.docx", "nested-rows.docx",
                                           "cells-begin-with-tables.docx", "merged-down.docx"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           std::string name = param.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// The text with each run of white space made one space.
std::string OneLine(const std::string& html) {
  return std::regex_replace(html, std::regex("\\s+"), " ");
}

// A numbered list goes on with its numbers on the next page.
TEST_F(OfficeConversionTest, AListContinuedOnTheNextPageGoesOnWithItsNumbers) {
  ASSERT_EQ(Convert(Fixture("list.docx"), {1, 0, 0}), 1);
  ASSERT_GE(PageFiles().size(), 2u);
  std::smatch start;
  const std::string second = ReadFile(Out() + "/000002.htm");
  ASSERT_TRUE(std::regex_search(second, start, std::regex("<ol[^>]*start=\"([0-9]+)\""))) << second;
  EXPECT_GT(std::stoi(start.str(1)), 10);
}

// A page's footnote and picture are in that page's file and beside it, nowhere else; a link
// of the table of contents opens the file of the page that holds its heading.
TEST_F(OfficeConversionTest, NotesPicturesAndLinksBelongToTheirPage) {
  ASSERT_EQ(Convert(Fixture("chapters.docx"), {1, 0, 0}), 1);
  ASSERT_EQ(PageFiles().size(), 3u);
  // The office wraps the text it writes: lines are joined here.
  const std::string first = OneLine(ReadFile(Out() + "/000001.htm"));
  const std::string second = OneLine(ReadFile(Out() + "/000002.htm"));
  const std::string third = OneLine(ReadFile(Out() + "/000003.htm"));
  const std::string note = "The note of the second page.";
  EXPECT_NE(second.find(note), std::string::npos);
  EXPECT_EQ(first.find(note), std::string::npos);
  EXPECT_EQ(third.find(note), std::string::npos);
  // The note follows the page's text, and its mark and the note lead to each other in the file.
  EXPECT_GT(second.find(note), second.find("A picture on the second page."));
  EXPECT_NE(second.find("href=\"#sdfootnote1sym\""), std::string::npos) << second;
  EXPECT_NE(second.find("href=\"#sdfootnote1anc\""), std::string::npos) << second;

  std::smatch picture;
  ASSERT_TRUE(std::regex_search(second, picture, std::regex("<img[^>]*src=\"([^\"]+)\"")));
  EXPECT_EQ(picture.str(1).rfind("000002", 0), 0u) << picture.str(1);
  EXPECT_TRUE(fs::exists(Out() + "/" + picture.str(1)));
  EXPECT_EQ(first.find("<img"), std::string::npos);
  EXPECT_EQ(third.find("<img"), std::string::npos);
  for (const auto& name : ListFiles(Out())) {
    EXPECT_TRUE(name.rfind("000002_", 0) == 0 || name.size() == 10) << name;
  }

  std::smatch link;
  ASSERT_TRUE(std::regex_search(first, link, std::regex("href=\"000003\\.htm#([^\"]+)\"")))
      << first;
  EXPECT_NE(third.find("name=\"" + link.str(1) + "\""), std::string::npos) << link.str(1);
  EXPECT_NE(third.find("Third chapter"), std::string::npos);
}

// A page range writes only its pages, and a link to a page outside it keeps its text only.
TEST_F(OfficeConversionTest, ALinkToAPageThatWasNotWrittenKeepsItsText) {
  ASSERT_EQ(Convert(Fixture("chapters.docx"), {1, 1, 2}), 1);
  ASSERT_EQ(PageFiles(), (std::vector<std::string>{"000001.htm", "000002.htm"}));
  const std::string first = OneLine(ReadFile(Out() + "/000001.htm"));
  EXPECT_NE(first.find("href=\"000002.htm#"), std::string::npos) << first;
  EXPECT_EQ(first.find("000003.htm"), std::string::npos) << first;
  EXPECT_NE(first.find("Third chapter"), std::string::npos);
}

// A source whose name is not UTF-8 (here Latin-1) is opened by its bytes and converts, the
// agent in the office or not.
TEST_F(OfficeConversionTest, ASourceNamedInAnotherEncodingConverts) {
  const std::string source = temp_ / "caf\xE9 \xA7 1.docx";
  fs::copy_file(Fixture("one-page.docx"), source);
  for (const char* agent : {"1", "0"}) {
    SCOPED_TRACE(agent);
    ScopedEnv use("FOLIVEX_OFFICE_AGENT", agent);
    fs::remove_all(Out());
    fs::create_directories(Out());
    host_.ClearMessages();
    EXPECT_EQ(Convert(source, {1, 0, 0}), 1);
    EXPECT_TRUE(Errors().empty()) << Describe(host_.Messages());
    EXPECT_EQ(PageFiles(), std::vector<std::string>{"000001.htm"});
  }
}

// Links planted at the names of a page's file and of its picture are replaced by the files,
// never written through.
TEST_F(OfficeConversionTest, LinksAtTheOutputNamesAreReplacedNotFollowed) {
  ASSERT_EQ(Convert(Fixture("chapters.docx"), {1, 2, 2}), 1);
  std::vector<std::string> names;
  for (const auto& name : ListFiles(Out())) names.push_back(name);
  ASSERT_EQ(names.size(), 2u) << "the page and its picture";
  fs::remove_all(Out());
  fs::create_directories(Out());
  for (const auto& name : names) {
    const std::string victim = temp_ / ("victim-" + name);
    std::ofstream(victim) << "not to be written";
    fs::create_symlink(victim, Out() + "/" + name);
  }
  ASSERT_EQ(Convert(Fixture("chapters.docx"), {1, 2, 2}), 1);
  for (const auto& name : names) {
    EXPECT_FALSE(fs::is_symlink(Out() + "/" + name)) << name;
    EXPECT_GT(fs::file_size(Out() + "/" + name), 0u) << name;
    EXPECT_EQ(ReadFile(temp_ / ("victim-" + name)), "not to be written") << name;
  }
}

// A document that holds the characters the pages are marked with keeps them as its text, and
// its pages are still cut where the office starts them. (The page checker cannot compare
// them: the office's PDF shows them as replacement characters.)
TEST_F(OfficeConversionTest, TextThatHoldsTheMarkCharactersIsKeptAndCutRight) {
  ASSERT_EQ(Convert(Fixture("odd-characters.docx"), {1, 0, 0}), 1);
  EXPECT_TRUE(Errors().empty()) << Describe(host_.Messages());
  ASSERT_GE(PageFiles().size(), 2u);
  std::vector<int> pageOf(40, 0);
  int page = 0;
  for (const auto& name : PageFiles()) {
    ++page;
    const std::string html =
        OneLine(std::regex_replace(ReadFile(Out() + "/" + name), std::regex("<[^>]*>"), ""));
    for (int k = 0; k < 40; ++k) {
      if (html.find("Paragraph " + std::to_string(k) + " \uFDD0\uFDE1\uFDD1 holds") !=
          std::string::npos) {
        EXPECT_EQ(pageOf[k], 0) << "paragraph " << k << " on two pages";
        pageOf[k] = page;
      }
    }
  }
  // Every paragraph on one page, in order, and the pages after the first not empty.
  for (int k = 0; k < 40; ++k) {
    EXPECT_GT(pageOf[k], 0) << "paragraph " << k;
    if (k > 0) {
      EXPECT_GE(pageOf[k], pageOf[k - 1]) << "paragraph " << k;
    }
  }
  EXPECT_EQ(pageOf.back(), page);
}

TEST_F(OfficeConversionTest, WithoutTheAgentInTheOfficeThePagesAreTheSame) {
  if (!PageCheckerAvailable()) GTEST_SKIP() << "pagecheck cannot run here";
  ScopedEnv noAgent("FOLIVEX_OFFICE_AGENT", "0");
  const std::string source = Fixture("tables.docx");
  EXPECT_EQ(Convert(source, {1, 0, 0}), 1);
  const auto check = CheckPages(source, Out());
  ASSERT_TRUE(check.ran) << check.output;
  EXPECT_EQ(check.matched, check.pages) << check.output;
}

TEST_F(OfficeConversionTest, TheWholeDocumentModeWritesAllTextIntoOneFile) {
  if (!PageCheckerAvailable()) GTEST_SKIP() << "pagecheck cannot run here";
  for (const char* name : {"tables.docx", "layout.doc"}) {
    fs::remove_all(Out());
    fs::create_directories(Out());
    host_.ClearMessages();
    EXPECT_EQ(Convert(Fixture(name), {0, 0, 0}), 1) << name;
    EXPECT_TRUE(Errors().empty()) << Describe(host_.Messages());
    ASSERT_EQ(PageFiles(), std::vector<std::string>{"000001.htm"}) << name;
    const auto missing = LinesMissingFromWhole(Fixture(name), Out() + "/000001.htm");
    ASSERT_TRUE(missing.has_value()) << name;
    EXPECT_TRUE(missing->empty()) << name << ": " << missing->front();
  }
}

// Each item's label, as the office lays it out, is text at the start of the item in its page
// file and in the whole document's, and no list item gets a number of the browser's.
TEST_F(OfficeConversionTest, ListLabelsAreTextAtTheirItemsOnEveryPage) {
  std::vector<std::string> expected;
  {
    std::ifstream in(Fixture("list-labels.expected"));
    for (std::string line; std::getline(in, line);) expected.push_back(line);
  }
  ASSERT_FALSE(expected.empty());
  for (const int perPage : {1, 0}) {
    fs::remove_all(Out());
    fs::create_directories(Out());
    ASSERT_EQ(Convert(Fixture("list-labels.docx"), {perPage, 0, 0}), 1);
    ASSERT_EQ(PageFiles().size(), perPage ? 3u : 1u);
    std::vector<bool> seen(expected.size(), false);
    for (const auto& name : PageFiles()) {
      const std::string html = OneLine(ReadFile(Out() + "/" + name));
      const std::regex label(R"(<span class="folivex-label">([^<]*)</span> Item ([0-9]+)\.)");
      for (std::sregex_iterator m(html.begin(), html.end(), label), end; m != end; ++m) {
        const size_t item = std::stoul((*m)[2]);
        ASSERT_LT(item, expected.size()) << name;
        EXPECT_EQ((*m)[1], expected[item]) << name << " item " << item;
        EXPECT_FALSE(seen[item]) << name << " item " << item;
        seen[item] = true;
      }
      const std::regex item("<li(?![^>]*list-style-type: none)[^>]*>");
      EXPECT_FALSE(std::regex_search(html, item)) << name << ": a list item the browser numbers";
    }
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_TRUE(seen[i]) << "item " << i << " has no label (per page: " << perPage << ")";
    }
  }
}

// What the export draws as a picture carries its text in the picture's alt, on the page that
// holds it: a chart its title, a group of drawings their texts, a drawing alone on its page
// its own.
TEST_F(OfficeConversionTest, DrawingsAndChartsCarryTheirTextsOnTheirPage) {
  ASSERT_EQ(Convert(Fixture("drawings.doc"), {1, 0, 0}), 1);
  ASSERT_EQ(PageFiles(), (std::vector<std::string>{"000001.htm", "000002.htm"}));
  const auto alts = [&](const std::string& name) {
    const std::string html = OneLine(ReadFile(Out() + "/" + name));
    std::vector<std::string> found;
    const std::regex alt("<img[^>]* alt=\"([^\"]*)\"");
    for (std::sregex_iterator m(html.begin(), html.end(), alt), end; m != end; ++m) {
      found.push_back((*m)[1]);
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  EXPECT_EQ(alts("000001.htm"),
            (std::vector<std::string>{"First part of a group Second part of a group",
                                      "Sales by quarter"}));
  EXPECT_EQ(alts("000002.htm"),
            (std::vector<std::string>{"Text inside a drawing on the second page"}));
}

// A phonetic guide is a <ruby> over its text, with the guide as its <rt>, on its page.
TEST_F(OfficeConversionTest, PhoneticGuidesAreRubyOnTheirPage) {
  ASSERT_EQ(Convert(Fixture("ruby.docx"), {1, 0, 0}), 1);
  ASSERT_EQ(PageFiles().size(), 2u);
  const struct {
    const char* file;
    const char* base;
    const char* guide;
  } pages[] = {{"000001.htm", "東京", "とうきょう"}, {"000002.htm", "大阪", "おおさか"}};
  for (const auto& page : pages) {
    const std::string html = OneLine(ReadFile(Out() + "/" + page.file));
    const std::regex ruby(std::string("<ruby>(?:<[^>]*>)*") + page.base + "(?:<[^>]*>)*<rt>" +
                          page.guide + "</rt></ruby>");
    EXPECT_TRUE(std::regex_search(html, ruby)) << page.file << ": " << html;
  }
}

TEST_F(OfficeConversionTest, APageRangeWritesThosePagesOnly) {
  if (!PageCheckerAvailable()) GTEST_SKIP() << "pagecheck cannot run here";
  const std::string source = Fixture("tables.docx");
  EXPECT_EQ(Convert(source, {1, 3, 5}), 1);
  EXPECT_EQ(PageFiles(), (std::vector<std::string>{"000003.htm", "000004.htm", "000005.htm"}));
  const auto check = CheckPages(source, Out());
  ASSERT_TRUE(check.ran) << check.output;
  for (int page : {3, 4, 5}) {
    const auto found = check.verdicts.find(page);
    const std::string verdict = found == check.verdicts.end() ? "none" : found->second;
    EXPECT_TRUE(verdict == "exact" || verdict == "contained" || verdict == "reordered")
        << "page " << page << ": " << verdict;
  }
}

// The page data file that FOLIVEX_PAGE_DATA asks for, and the anchors of headings.
class PageDataTest : public OfficeConversionTest {
 protected:
  // Converts with the page data file asked for, and reads it.
  nlohmann::json ConvertWithPageData(const std::string& source, TConvertRange range) {
    const std::string data = temp_ / "page-data.json";
    ScopedEnv asked("FOLIVEX_PAGE_DATA", data);
    EXPECT_EQ(Convert(source, range), 1);
    EXPECT_TRUE(Errors().empty()) << Describe(host_.Messages());
    return nlohmann::json::parse(ReadFile(data));
  }

  void ClearOut() {
    fs::remove_all(Out());
    fs::create_directories(Out());
    host_.ClearMessages();
  }

  static std::string PageFileName(int page) {
    char name[16];
    std::snprintf(name, sizeof name, "%06d.htm", page);
    return name;
  }
};

// The text of the element that anchor `id` opens: from the anchor to the end of its
// paragraph or heading, without tags, each run of white space one space.
std::string TextAtAnchor(const std::string& html, const std::string& id) {
  size_t at = html.find(" id=\"" + id + "\"");
  if (at == std::string::npos) at = html.find("<a name=\"" + id + "\"");
  if (at == std::string::npos) return "(no anchor " + id + ")";
  const size_t from = html.find('>', at) + 1;
  const size_t to = std::min(html.find("</h", from), html.find("</p>", from));
  std::string text = std::regex_replace(html.substr(from, to - from), std::regex("<[^>]*>"), "");
  text = std::regex_replace(text, std::regex("\\s+"), " ");
  return std::regex_replace(text, std::regex("^ | $"), "");
}

TEST_F(PageDataTest, HeadingsAreAnchoredInTheFileOfThePageTheyStartOn) {
  std::vector<std::pair<int, std::string>> expected;
  {
    std::ifstream in(Fixture("headings.expected"));
    for (std::string line; std::getline(in, line);) {
      expected.emplace_back(std::stoi(line), line.substr(line.find(' ') + 1));
    }
  }
  ASSERT_FALSE(expected.empty());
  for (const int perPage : {1, 0}) {
    ClearOut();
    const auto data = ConvertWithPageData(Fixture("headings.docx"), {perPage, 0, 0});
    const int pages = data["page_count"];
    EXPECT_GE(pages, 6);
    EXPECT_EQ(data["office"]["name"], "LibreOffice");
    EXPECT_FALSE(data["office"]["version"].get<std::string>().empty());
    EXPECT_EQ(data["title"], "headings.docx");
    ASSERT_EQ(data["pages"].size(), static_cast<size_t>(pages));
    EXPECT_EQ(PageFiles().size(), perPage ? static_cast<size_t>(pages) : 1u);
    ASSERT_EQ(data["headings"].size(), expected.size()) << data.dump(1);
    int lastPage = 1;
    for (size_t i = 0; i < expected.size(); ++i) {
      const auto& heading = data["headings"][i];
      EXPECT_EQ(heading["level"], expected[i].first) << i;
      EXPECT_EQ(heading["text"], expected[i].second) << i;
      const int page = heading["page_number"];
      EXPECT_GE(page, lastPage) << i;  // in document order
      lastPage = page;
      ASSERT_TRUE(heading["file"].is_string()) << heading.dump();
      const std::string file = heading["file"];
      EXPECT_EQ(file, Out() + "/" + PageFileName(perPage ? page : 1)) << i;
      EXPECT_EQ(TextAtAnchor(ReadFile(file), heading["id"]), expected[i].second) << file;
    }
    EXPECT_GT(lastPage, 5);  // the headings reach the last pages
    // The numbered chapter with a bookmark at its start keeps the export's own anchor.
    EXPECT_EQ(data["headings"][5]["id"], "_Toc100");
    const auto& files = data["files"];
    ASSERT_EQ(files.size(), PageFiles().size());
    for (size_t i = 0; i < files.size(); ++i) {
      EXPECT_EQ(files[i]["path"], Out() + "/" + PageFiles()[i]);
      EXPECT_EQ(files[i]["first_page"], perPage ? static_cast<int>(i) + 1 : 1);
      EXPECT_EQ(files[i]["last_page"], perPage ? static_cast<int>(i) + 1 : pages);
    }
  }
  if (PageCheckerAvailable()) {
    ClearOut();
    ConvertWithPageData(Fixture("headings.docx"), {1, 0, 0});
    const auto check = CheckPages(Fixture("headings.docx"), Out());
    ASSERT_TRUE(check.ran) << check.output;
    EXPECT_EQ(check.matched, check.pages) << check.output;
  }
}

TEST_F(PageDataTest, PageLabelsAreTheNumbersThePageStylesPrint) {
  const struct {
    const char* document;
    std::vector<std::string> labels;
    std::vector<bool> continues;
  } cases[] = {
      // Roman front matter, then a body whose first paragraph restarts the count at 1.
      {"page-labels.docx", {"i", "ii", "1", "2", "3"}, {false, false, false, false, false}},
      // A blank page that the layout puts in is counted.
      {"blank-hidden.docx", {"1", "2", "3"}, {false, false, false}},
      // A paragraph that runs over a page boundary.
      {"layout.doc", {"1", "2", "3", "4", "5", "6"}, {false, false, false, false, true, false}},
  };
  for (const auto& c : cases) {
    ClearOut();
    const auto data = ConvertWithPageData(Fixture(c.document), {1, 0, 0});
    std::vector<std::string> labels;
    std::vector<bool> continues;
    for (const auto& page : data["pages"]) {
      labels.push_back(page["page_label"]);
      continues.push_back(page["continues"]);
    }
    EXPECT_EQ(labels, c.labels) << c.document;
    EXPECT_EQ(continues, c.continues) << c.document;
  }
}

TEST_F(PageDataTest, HeadingsOutsideTheRangeHaveNoFile) {
  const auto data = ConvertWithPageData(Fixture("headings.docx"), {1, 3, 5});
  EXPECT_EQ(PageFiles(), (std::vector<std::string>{"000003.htm", "000004.htm", "000005.htm"}));
  int inside = 0;
  int outside = 0;
  for (const auto& heading : data["headings"]) {
    const int page = heading["page_number"];
    ASSERT_GE(page, 1) << heading.dump();
    if (page >= 3 && page <= 5) {
      ++inside;
      EXPECT_EQ(heading["file"], Out() + "/" + PageFileName(page)) << heading.dump();
      EXPECT_TRUE(heading["id"].is_string()) << heading.dump();
    } else {
      ++outside;
      EXPECT_TRUE(heading["file"].is_null()) << heading.dump();
      EXPECT_TRUE(heading["id"].is_null()) << heading.dump();
    }
  }
  EXPECT_GT(inside, 0);
  EXPECT_GT(outside, 0);
  EXPECT_EQ(data["pages"].size(), data["page_count"].get<size_t>());
  ASSERT_EQ(data["files"].size(), 3u);
  EXPECT_EQ(data["files"][0]["first_page"], 3);
}

// Without the variable no anchor is added and no file written; with it the page files differ
// by their added anchors only.
TEST_F(PageDataTest, WithoutThePageDataFileThePagesAreAsBefore) {
  ASSERT_EQ(Convert(Fixture("headings.docx"), {1, 0, 0}), 1);
  std::map<std::string, std::string> plain;
  for (const auto& name : PageFiles()) plain[name] = ReadFile(Out() + "/" + name);
  ASSERT_FALSE(plain.empty());
  for (const auto& [name, html] : plain) {
    EXPECT_EQ(html.find("folivex-heading"), std::string::npos) << name;
  }
  EXPECT_FALSE(fs::exists(temp_ / "page-data.json"));
  ClearOut();
  ConvertWithPageData(Fixture("headings.docx"), {1, 0, 0});
  ASSERT_EQ(PageFiles().size(), plain.size());
  for (const auto& [name, html] : plain) {
    const std::string anchored = ReadFile(Out() + "/" + name);
    EXPECT_EQ(std::regex_replace(anchored, std::regex(" id=\"folivex-heading-[0-9]+\""), ""), html)
        << name;
  }
}

// The page sits in a plain one-cell table across the text's width, without visible lines:
// the page documents are never laid out, and an unlaid table keeps the office's placeholder
// width (thousands of pixels) and its default lines unless they are set on it directly.
TEST_F(OfficeConversionTest, ThePageSitsInABorderlessTableOfTheTextWidth) {
  ASSERT_EQ(Convert(Fixture("one-page.docx"), {1, 0, 0}), 1);
  const std::string html = ReadFile(Out() + "/000001.htm");
  // The first table is the frame table, and its first cell the frame's cell.
  std::smatch frame;
  ASSERT_TRUE(std::regex_search(html, frame, std::regex("<table[^>]*>[^]*?<(t[dh])[^>]*>")))
      << html;
  const std::string table = frame.str(0).substr(0, frame.str(0).find('>'));
  const std::string cell = frame.str(0).substr(frame.str(0).rfind("<t"));
  // The page starts with text and then a table with a heading row, which the office would
  // make a heading cell of the frame's cell: shown bold and centred.
  EXPECT_EQ(frame.str(1), "td") << cell;
  std::smatch width;
  ASSERT_TRUE(std::regex_search(table, width, std::regex("width=\"([0-9]+)\""))) << table;
  const int pixels = std::stoi(width.str(1));
  EXPECT_GT(pixels, 300) << table;  // an A4 or Letter page's text is about 650 pixels wide
  EXPECT_LT(pixels, 1000) << table;
  EXPECT_EQ(cell.find("solid"), std::string::npos) << cell;
}

TEST_F(OfficeConversionTest, AnOfficeOnTheNamedPipeIsUsedAndLeftRunning) {
  const std::string pipe = "folivex-test-named-" + std::to_string(getpid());
  SharedOffice shared(pipe);
  ASSERT_TRUE(shared.WaitReady(120));
  ScopedEnv named("FOLIVEX_OFFICE_PIPE", pipe);
  for (int round = 0; round < 2; ++round) {
    fs::remove_all(Out());
    fs::create_directories(Out());
    EXPECT_EQ(Convert(Fixture("one-page.docx"), {1, 0, 0}), 1);
    EXPECT_EQ(PageFiles(), std::vector<std::string>{"000001.htm"});
    // No office of the server's own: it used the running one, which keeps running with the
    // library's documents closed, ready for the next file.
    EXPECT_TRUE(StartedOffices().empty());
    EXPECT_TRUE(shared.Running());
    EXPECT_EQ(OpenDocumentsOfOffice(pipe), 0);
  }
  EXPECT_TRUE(Errors().empty()) << Describe(host_.Messages());
}

// A failed call into the office is the library's check box (answered "yes": give up the
// file) naming the call and the office's failure; the file's result is 0.
bool ReportedAFailedCall(const MessageBoxAnswerer& boxes, const char* call) {
  for (const auto& box : boxes.Boxes()) {
    if (box.text.find(call) != std::string::npos) return true;
  }
  return false;
}

TEST_F(OfficeConversionTest, AnOfficeKilledWhileConvertingEndsTheFile) {
  MessageBoxAnswerer boxes(IDYES);
  host_.onMessage = [](TestHost&, const Message& message) {
    // The office dies right after the first page has been written (and is gone before the
    // next call, which may not need it: the pages after the first are cut from one export).
    if (message.message == WM_CONVERT_NOTIFY && message.wParam == 0) {
      for (pid_t office : StartedOffices()) {
        kill(office, SIGKILL);
        WaitUntilEnded(office);
      }
    }
  };
  const auto started = Clock::now();
  const int result = Convert(Fixture("tables.docx"), {1, 0, 0});
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(120));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(PageFiles(), std::vector<std::string>{"000001.htm"});
  ASSERT_FALSE(boxes.Boxes().empty()) << Describe(host_.Messages());
  EXPECT_NE(boxes.Boxes().front().text.find("disappeared"), std::string::npos)
      << boxes.Boxes().front().text;
}

TEST_F(OfficeConversionTest, DocumentsThatCannotBeReadFailWithinSecondsWritingNothing) {
  // The check box names the call and the office's reason.
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {{"password.doc", "The document is protected by a password."},
               {"truncated.docx", "The document is damaged."}};
  for (const auto& d : cases) {
    MessageBoxAnswerer boxes(IDYES);
    host_.ClearMessages();
    const auto started = Clock::now();
    EXPECT_EQ(Convert(Fixture(d.name), {1, 0, 0}), 0) << d.name;
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(30)) << d.name;
    EXPECT_TRUE(PageFiles().empty()) << d.name;
    EXPECT_TRUE(ReportedAFailedCall(boxes, "Open(")) << d.name << "\n"
                                                     << Describe(host_.Messages());
    EXPECT_TRUE(ReportedAFailedCall(boxes, d.reason)) << d.name;
  }
}

// Once a Word document went through, the library takes every later file for one: a PDF and
// random bytes then reach the word processor, which refuses them with the reason.
TEST_F(OfficeConversionTest, APdfOrRandomBytesAfterAWordFileAreRefusedWithTheReason) {
  ASSERT_EQ(Convert(Fixture("one-page.docx"), {1, 0, 0}), 1);
  std::string noise(64 * 1024, '\0');
  std::mt19937 random(11);
  for (char& c : noise) c = static_cast<char>(random());
  const std::string noisePath = temp_ / "noise.bin";
  std::ofstream(noisePath, std::ios::binary) << noise;
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {{Fixture("generation.pdf"), "The file is a PDF"},
               {noisePath, "not a document the word processor can read"}};
  for (const auto& c : cases) {
    fs::remove_all(Out());
    fs::create_directories(Out());
    MessageBoxAnswerer boxes(IDYES);
    host_.ClearMessages();
    EXPECT_EQ(Convert(c.path, {1, 0, 0}), 0) << c.path;
    EXPECT_TRUE(PageFiles().empty()) << c.path;
    EXPECT_TRUE(ReportedAFailedCall(boxes, c.reason)) << c.path << "\n"
                                                      << Describe(host_.Messages());
  }
}

}  // namespace
}  // namespace fv::testing
