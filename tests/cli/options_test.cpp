// The command's reading of page ranges, colours and name patterns: what each text becomes
// in the library's terms.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "options.h"

namespace fvc {
namespace {

TEST(PagesOption, BecomesTheLibrarysRangeRecord) {
  struct Case {
    const char* text;
    bool valid;
    int32_t from, to;
  };
  const Case cases[] = {
      {"5", true, 5, 5},
      {"3-7", true, 3, 7},
      {"7-3", true, 7, 3},  // the library puts the bounds in order
      // An open end must not become 0: the library reads (3, 0) as pages 1 to 3.
      {"3-", true, 3, INT32_MAX},
      {"-7", true, 1, 7},
      {"2147483647", true, INT32_MAX, INT32_MAX},
      {"0", false, 0, 0},
      {"2147483648", false, 0, 0},
      {"-", false, 0, 0},
      {"", false, 0, 0},
      {"3-x", false, 0, 0},
      {"3--7", false, 0, 0},
      {"+3", false, 0, 0},
      {" 3", false, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t from = 0, to = 0;
    EXPECT_EQ(ParsePages(c.text, from, to), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(from, c.from) << c.text;
      EXPECT_EQ(to, c.to) << c.text;
    }
  }
}

TEST(ColorOption, BecomesTheWindowsColourLayout) {
  struct Case {
    const char* text;
    bool valid;
    int32_t color;
  };
  const Case cases[] = {
      {"#ff0000", true, 0x0000FF},  // red lives in the low byte
      {"#0080ff", true, 0xFF8000}, {"0x00BBGGRR", false, 0}, {"0x123456", true, 0x123456},
      {"255", true, 255},          {"-5", true, -5},  // a system colour
      {"0x1000000", false, 0},     {"#fff", false, 0},       {"#-12345", false, 0},
      {"red", false, 0},           {"", false, 0},
  };
  for (const Case& c : cases) {
    int32_t color = 0;
    EXPECT_EQ(ParseColor(c.text, color), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(color, c.color) << c.text;
    }
  }
}

TEST(NamePattern, ExpandsTheInputsName) {
  struct Case {
    const char* pattern;
    const char* input;
    bool valid;
    const char* expanded;
  };
  const Case cases[] = {
      {"out/%n", "docs/Report 2024.docx", true, "out/Report 2024"},
      {"%n-", "archive.tar.doc", true, "archive.tar-"},
      {"100%%", "a.doc", true, "100%"},
      {"plain", "a.doc", true, "plain"},
      {"%", "a.doc", false, ""},
      {"%d", "a.doc", false, ""},
  };
  for (const Case& c : cases) {
    std::string expanded;
    EXPECT_EQ(ExpandPattern(c.pattern, c.input, expanded), c.valid) << c.pattern;
    if (c.valid) {
      EXPECT_EQ(expanded, c.expanded) << c.pattern;
    }
  }
}

// %n must name a file or a folder of its own: "..." would make it "..", and the pages would
// land above the output folder.
TEST(NamePattern, ANameThatLeavesItsPlaceIsRefusedBeforeAnything) {
  struct Case {
    std::vector<std::string> arguments;
    bool refused;
  };
  const Case cases[] = {
      {{"-o", "out/%n", "...docx"}, true},  // %n is ".."
      {{"-o", "out/%n", "..doc"}, true},    // %n is "."
      {{"-o", "out/%n", "docs/.."}, true},  // no extension: %n is ".."
      {{"-o", "out/%n", "docs/"}, true},    // %n is empty
      {{"-o", "%n", "..docx"}, true},       // the folder itself, not one beside it
      {{"-p", "%n-", "...docx"}, true},     // the same rule in the prefix
      {{"-o", "out", "a.doc", "-p", "%n", "...docx"}, true},  // one bad input of several
      {{"-o", "out/%%n", "...docx"}, false},                  // a literal "%n": no name is used
      {{"-o", "out", "...docx"}, false},                      // no %n at all
      {{"-o", "out/%n", ".hidden.doc"}, false},               // %n is ".hidden"
      {{"-o", "out/%n", "a..doc"}, false},                    // %n is "a."
      {{"-o", "out/%n", "docs/...x.doc"}, false},             // %n is "...x"
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"folivex-convert"};
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const ParsedCommandLine parsed = ParseCommandLine(static_cast<int>(words.size()), argv.data());
    const std::string shown = words.back() + " " + c.arguments[1];
    if (c.refused) {
      EXPECT_EQ(parsed.kind, ParsedCommandLine::Kind::UsageError) << shown;
      // The message names the input, so that the user knows which one to rename.
      EXPECT_NE(parsed.error.find("'" + words.back() + "'"), std::string::npos)
          << shown << ": " << parsed.error;
    } else {
      EXPECT_EQ(parsed.kind, ParsedCommandLine::Kind::Run) << shown << ": " << parsed.error;
    }
  }
}

}  // namespace
}  // namespace fvc
