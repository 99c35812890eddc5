// The page-data library over small page files, a fixture for each behaviour
// (fixtures/NAME.htm), with the text and Markdown each must give (NAME.txt, NAME.md) and its
// counts, pictures and links (fixtures/cases.json, which the rendering test reads too).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "PageData.h"

namespace {

using fv::pagedata::HeadingAnchor;
using fv::pagedata::ReadPage;

std::string Fixture(const std::string& name) {
  std::ifstream file(std::string(FOLIVEX_PAGE_DATA_FIXTURES) + "/" + name, std::ios::binary);
  if (!file) throw std::runtime_error("no fixture " + name);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

struct Case {
  std::string name;
  bool framed = false;
  std::vector<HeadingAnchor> headings;
  nlohmann::json expected;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const auto& entry : nlohmann::json::parse(Fixture("cases.json"))) {
    Case c{entry.at("name"), entry.at("framed"), {}, entry};
    for (const auto& anchor : entry.at("headings")) c.headings.push_back({anchor[0], anchor[1]});
    cases.push_back(std::move(c));
  }
  return cases;
}

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class PageFixture : public ::testing::TestWithParam<Case> {};

TEST_P(PageFixture, GivesItsTextMarkdownCountsPicturesAndLinks) {
  const Case& c = GetParam();
  const auto page = ReadPage(Fixture(c.name + ".htm"), c.headings, c.framed);
  EXPECT_EQ(page.text, Fixture(c.name + ".txt"));
  EXPECT_EQ(page.markdown, Fixture(c.name + ".md"));
  EXPECT_EQ(page.characters, c.expected.at("characters").get<int64_t>());
  EXPECT_EQ(page.words, c.expected.at("words").get<int64_t>());
  EXPECT_EQ(page.tables, c.expected.at("tables").get<int64_t>());
  EXPECT_EQ(page.pictures, c.expected.at("pictures").get<int64_t>());
  EXPECT_EQ(page.pictureFiles, c.expected.at("picture_files").get<std::vector<std::string>>());
  std::vector<std::string> links;
  for (const auto& link : page.links) links.push_back(link.href);
  EXPECT_EQ(links, c.expected.at("links").get<std::vector<std::string>>());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PageFixture, ::testing::ValuesIn(Cases()),
                         [](const auto& fixture) { return fixture.param.name; });

// The frame table is unwrapped only where the page was asked for in one; the --whole file's
// first table is a table of the document.
TEST(PageData, AFirstTableIsTheDocumentsWithoutTheFrame) {
  const auto page = ReadPage(Fixture("frame.htm"), {}, false);
  EXPECT_EQ(page.tables, 2);
  EXPECT_EQ(page.text, "The page's text. A B\n");
}

// A table of more than one cell first in a framed page is no frame.
TEST(PageData, AFramedPageWithoutItsFrameKeepsItsTable) {
  const auto page = ReadPage(Fixture("table.htm"), {}, true);
  EXPECT_EQ(page.tables, 1);
  EXPECT_EQ(page.text, Fixture("table.txt"));
}

TEST(PageData, AnEmptyBodyGivesNothing) {
  const auto page = ReadPage("<html><body><p> </p><p><br></p></body></html>", {}, true);
  EXPECT_EQ(page.text, "");
  EXPECT_EQ(page.markdown, "");
  EXPECT_EQ(page.characters, 0);
  EXPECT_EQ(page.words, 0);
}

TEST(PageData, BytesTheParserCannotReadThrow) {
  EXPECT_THROW(ReadPage("", {}, false), std::runtime_error);
}

}  // namespace
