/*
 * Replaces &, <, > and " byte by byte with their references; single quotes stay, so attribute
 * values must use double quotes.
 */
#include "HtmlEscaped.h"

namespace fv::pagedata {

std::string HtmlEscaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace fv::pagedata
