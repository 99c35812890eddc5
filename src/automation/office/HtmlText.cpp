/*
 * Small text helpers for HTML: a white space test, line joining, lenient number parsing, a
 * relative-reference test and percent decoding.
 */
#include "automation/office/HtmlText.h"

#include <algorithm>

namespace fv::office::html {

// Counts space, tab, LF, CR, FF and the UTF-8 no-break space (C2 A0) as white space; an empty text
// is white space.
bool IsWhiteSpace(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') continue;
    if (c == '\xC2' && i + 1 < s.size() && s[i + 1] == '\xA0') {
      ++i;
      continue;
    }
    return false;
  }
  return true;
}

// A run of spaces and tabs is kept as it is, while a run holding CR or LF becomes one space: "a \n
// b" gives "a b" and "a  b" stays.
std::string JoinLines(std::string_view text) {
  std::string joined;
  joined.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t end = i;
    bool lineBreak = false;
    while (end < text.size() &&
           (text[end] == ' ' || text[end] == '\t' || text[end] == '\n' || text[end] == '\r')) {
      lineBreak = lineBreak || text[end] == '\n' || text[end] == '\r';
      ++end;
    }
    if (end > i) {
      if (lineBreak) {
        joined += ' ';
      } else {
        joined.append(text.substr(i, end - i));
      }
      i = end;
    } else {
      joined += text[i++];
    }
  }
  return joined;
}

// Skips leading spaces and tabs, takes one sign, then reads digits up to the first other
// character: "12px" gives 12, "-" gives none. The loop stops once the value reaches INT32_MAX and
// the result is clamped, so "99999999999" gives 2147483647 and its negative form gives
// -2147483647.
std::optional<int32_t> ParseNumber(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
  int64_t v = 0;
  for (; !s.empty() && s.front() >= '0' && s.front() <= '9' && v < INT32_MAX; s.remove_prefix(1))
    v = v * 10 + (s.front() - '0');
  v = std::min<int64_t>(v, INT32_MAX);
  return static_cast<int32_t>(negative ? -v : v);
}

bool IsRelativeReference(std::string_view reference) {
  if (reference.empty() || reference.front() == '/' || reference.front() == '#') return false;
  for (const char c : reference) {
    if (c == ':') return false;
    if (c == '/' || c == '?' || c == '#') return true;
    const bool schemeChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!schemeChar) return true;
  }
  return true;
}

std::string PercentDecoded(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    auto hex = [](char c) {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    // Only a '%' followed by two hex digits is decoded ("a%20b" gives "a b"); anything else is
    // copied as it stands.
    if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace fv::office::html
