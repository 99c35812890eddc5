// The page files of one document written from its cut export, without an office: each file
// with its pictures beside it, and the links between the files settled as their pages are
// written.
#include "automation/office/PageFiles.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "automation/office/CallFailure.h"
#include "automation/office/PageMarks.h"

namespace fv::office {
namespace {

namespace fs = std::filesystem;

constexpr char32_t kBase = kMarkAlphabets[0];

std::string M(int32_t page) {
  return EncodeMark(page, kBase);
}

// Four pages: page 1 links to a target on page 3 and shows pictures of several kinds, page 2
// links to page 4, page 3 links back to page 1.
std::string Export() {
  return "<html><head><title></title></head><body>"
         R"(<p><a name="start"></a><a href="#far">to three</a> )"
         R"(<img src="export_html_1.png"/><img src="logo.png"/><img src="sub/x.png"/>)"
         R"(<img src="missing.png"/><img src="http://example.com/a.png"/></p>)"
         "<p>" +
         M(2) +
         R"(two <a href="#last">to four</a><img src="export_html_2.png"/></p>)"
         "<p>" +
         M(3) +
         R"(<a name="far"></a>three <a href="#start">to one</a></p>)"
         "<p>" +
         M(4) + R"(<a name="last">four</a></p></body></html>)";
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PageFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/folivex-page-files-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    root_ = name;
    exportFolder_ = root_ / "export";
    fs::create_directories(exportFolder_ / "sub");
    std::ofstream(exportFolder_ / "export_html_1.png") << "first picture";
    std::ofstream(exportFolder_ / "export_html_2.png") << "second picture";
    std::ofstream(exportFolder_ / "logo.png") << "logo";
    std::ofstream(exportFolder_ / "sub" / "x.png") << "nested";
  }
  void TearDown() override { fs::remove_all(root_); }

  // The file of the export's page `page`, written at `path` under the root.
  PageFile File(int32_t page, const std::string& path) const {
    PageFile file;
    file.first = file.last = page;
    file.path = (root_ / path).string();
    file.title = "Page " + std::to_string(page);
    return file;
  }
  static void Write(PageFiles& files, const ExportedPages& pages, const PageFile& file) {
    files.Write(pages, file, file.first, file.last);
  }

  fs::path root_;
  fs::path exportFolder_;
  const ExportedPages pages_{Export(), kBase};
};

// A link to a page not written yet keeps its text until that page's file is written and the
// links are settled; then it leads to that file by the name it was given, whatever the
// numbering of the names and wherever the files lie.
TEST_F(PageFilesTest, LinksLeadToTheFilesOfTheirPagesOnceSettled) {
  struct Case {
    const char* first;
    const char* second;
    const char* third;
    const char* toThird;  // the link on page 1 to page 3, once settled
    const char* toFirst;  // the link on page 3 to page 1
  } cases[] = {
      {"000001.htm", "000002.htm", "000003.htm", "000003.htm#far", "000001.htm#start"},
      {"report_5.html", "report_6.html", "report_7.html", "report_7.html#far",
       "report_5.html#start"},
      {"a/000001.htm", "a/000002.htm", "b/000003.htm", "../b/000003.htm#far",
       "../a/000001.htm#start"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    for (const char* path : {c.first, c.third})
      fs::create_directories((root_ / path).parent_path());
    PageFiles files(exportFolder_.string(), "export");
    Write(files, pages_, File(1, c.first));
    EXPECT_NE(Contents(root_ / c.first).find("<a>to three</a>"), std::string::npos);
    Write(files, pages_, File(2, c.second));
    Write(files, pages_, File(3, c.third));
    // Page 1 was written before page 3: the link back leads there at once.
    EXPECT_NE(
        Contents(root_ / c.third).find(std::string("<a href=\"") + c.toFirst + "\">to one</a>"),
        std::string::npos)
        << Contents(root_ / c.third);
    files.Settle(pages_);
    const std::string first = Contents(root_ / c.first);
    EXPECT_NE(first.find(std::string("<a href=\"") + c.toThird + "\">to three</a>"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("<title>Page 1</title>"), std::string::npos) << first;
    // Page 4 was never written: its link keeps its text only.
    EXPECT_NE(Contents(root_ / c.second).find("<a>to four</a>"), std::string::npos);
    fs::remove_all(root_ / "a");
    fs::remove_all(root_ / "b");
    for (const char* path : {c.first, c.second, c.third}) fs::remove(root_ / path);
  }
}

// A file that holds several pages is the file of each of them for the links of the others.
TEST_F(PageFilesTest, AFileOfSeveralPagesIsTheFileOfEachOfThem) {
  PageFiles files(exportFolder_.string(), "export");
  PageFile middle = File(2, "000002.htm");
  middle.last = 3;
  files.Write(pages_, middle, 2, 3);
  EXPECT_NE(Contents(root_ / "000002.htm").find("<a>to one</a>"), std::string::npos);
  Write(files, pages_, File(1, "000001.htm"));
  EXPECT_NE(Contents(root_ / "000001.htm").find("<a href=\"000002.htm#far\">to three</a>"),
            std::string::npos);
  files.Settle(pages_);
  // The link on page 3 to page 1 waited for it.
  EXPECT_NE(Contents(root_ / "000002.htm").find("<a href=\"000001.htm#start\">to one</a>"),
            std::string::npos);
}

// A file that could not be written holds no page for the links of the others, and a file that
// the host took away is not written again by the settling of links.
TEST_F(PageFilesTest, OnlyFilesThatAreThereAreLinkedToOrWrittenAgain) {
  PageFiles files(exportFolder_.string(), "export");
  try {
    Write(files, pages_, File(3, "no-such-folder/000003.htm"));
    ADD_FAILURE() << "a file in a folder that is not there was written";
  } catch (const CallFailure& failure) {
    EXPECT_EQ(failure.result, static_cast<automation::HRESULT>(0x80070003));
  }
  Write(files, pages_, File(1, "000001.htm"));
  Write(files, pages_, File(2, "000002.htm"));
  fs::remove(root_ / "000002.htm");
  Write(files, pages_, File(4, "000004.htm"));
  files.Settle(pages_);
  EXPECT_NE(Contents(root_ / "000001.htm").find("<a>to three</a>"), std::string::npos);
  EXPECT_FALSE(fs::exists(root_ / "000002.htm"));
}

// The pictures a page shows are copied beside its file under names that begin with the
// file's own (the export's own name giving way to it); references to anything but a file of
// the export's folder stay as they are, and pictures of other pages are not copied.
TEST_F(PageFilesTest, PicturesOfAPageLieBesideItsFileUnderItsName) {
  PageFiles files(exportFolder_.string(), "export");
  Write(files, pages_, File(1, "000001.htm"));
  const std::string page = Contents(root_ / "000001.htm");
  for (const char* src : {"000001_html_1.png", "000001_logo.png", "sub/x.png", "missing.png",
                          "http://example.com/a.png"}) {
    EXPECT_NE(page.find(std::string("src=\"") + src + "\""), std::string::npos) << src << page;
  }
  EXPECT_EQ(Contents(root_ / "000001_html_1.png"), "first picture");
  EXPECT_EQ(Contents(root_ / "000001_logo.png"), "logo");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(root_)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"000001.htm", "000001_html_1.png", "000001_logo.png"}));
}

}  // namespace
}  // namespace fv::office
