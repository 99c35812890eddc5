// Prints what the page-data library reads from one page file, as JSON: its text, Markdown,
// counts, pictures and links. For the tests that render the Markdown and check the text
// against the corpus.
//
//   page_text [--framed] [--heading ID=LEVEL]... FILE
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "PageData.h"

// Exit status is 2 for a bad argument or an unreadable file, 1 when ReadPage throws, and 0 after
// the JSON is printed.
int main(int argc, char** argv) {
  bool framed = false;
  std::vector<fv::pagedata::HeadingAnchor> headings;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--framed") {
      framed = true;
    } else if (argument == "--heading" && i + 1 < argc) {
      const std::string anchor = argv[++i];
      // The split is at the last '=', so an ID holding '=' keeps it: "a=b=2" gives ID "a=b" and
      // level 2.
      const size_t equals = anchor.rfind('=');
      if (equals == std::string::npos) {
        std::cerr << "page_text: --heading wants ID=LEVEL\n";
        return 2;
      }
      // atoi returns 0 for a level that is not a number, and no error is reported.
      headings.push_back({anchor.substr(0, equals), std::atoi(anchor.c_str() + equals + 1)});
    } else if (path.empty()) {
      path = argument;
    } else {
      std::cerr << "usage: page_text [--framed] [--heading ID=LEVEL]... FILE\n";
      return 2;
    }
  }
  std::ifstream file(path, std::ios::binary);
  // An empty path is refused here, together with a file that could not be opened.
  if (path.empty() || !file) {
    std::cerr << "page_text: cannot read " << path << "\n";
    return 2;
  }
  std::ostringstream bytes;
  bytes << file.rdbuf();
  try {
    const auto page = fv::pagedata::ReadPage(bytes.str(), headings, framed);
    nlohmann::json links = nlohmann::json::array();
    for (const auto& link : page.links) links.push_back(link.href);
    const nlohmann::json out = {{"text", page.text},
                                {"markdown", page.markdown},
                                {"characters", page.characters},
                                {"words", page.words},
                                {"tables", page.tables},
                                {"pictures", page.pictures},
                                {"picture_files", page.pictureFiles},
                                {"links", links}};
    // dump(1) indents each nesting level by one space.
    std::cout << out.dump(1) << "\n";
  } catch (const std::exception& e) {
    std::cerr << "page_text: " << path << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
