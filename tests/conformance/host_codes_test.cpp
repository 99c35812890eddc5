// The README's table of error codes is the public header's: every code it lists means there
// what the header says, and every code of the header is listed.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "folivex.h"

namespace {

std::map<std::string, std::string> HeaderMeanings() {
  std::map<std::string, std::string> meanings;
#define FOLIVEX_ROW(code, meaning) \
  meanings[code == 0xFFFFFFFFu ? std::string("0xFFFFFFFF") : std::to_string(code)] = meaning;
  FV_ERROR_MEANINGS(FOLIVEX_ROW)
#undef FOLIVEX_ROW
  return meanings;
}

// The rows "| code | meaning | what to do |" of the README.
std::map<std::string, std::string> ReadmeMeanings() {
  std::ifstream readme(FOLIVEX_SOURCE_DIR "/README.md");
  std::map<std::string, std::string> meanings;
  const std::regex row(R"(\| (1[0-9][0-9]|0xFFFFFFFF) \| ([^|]+) \| [^|]+ \|)");
  std::string line;
  std::smatch match;
  while (std::getline(readme, line)) {
    if (std::regex_match(line, match, row)) meanings[match[1]] = match[2];
  }
  return meanings;
}

TEST(HostCodes, TheReadmesTableIsThePublicHeaders) {
  const auto header = HeaderMeanings();
  EXPECT_EQ(header.size(), 12u);  // 100 to 110 and 0xFFFFFFFF
  EXPECT_EQ(ReadmeMeanings(), header);
}

}  // namespace
