/*
 * Writes blocks as CommonMark, one block at a time. Paragraphs are written by an InlineWriter,
 * headings as ATX lines of at most six #, and tables as a pipe grid, or as raw HTML from HtmlTable
 * when needsHtml is set. InlineWriter groups consecutive runs that share an href into one link and
 * escapes text with Escaped. It writes emphasis delimiters only where Opens and Closes say they
 * would take effect; otherwise the text is written plain. lineStart_ tracks whether the next text
 * begins a line, so block markers are escaped only there.
 */
#include "PageMarkdown.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "HtmlEscaped.h"
#include "automation/office/Utf8.h"

namespace fv::pagedata {

namespace {

// Where inline content goes: a paragraph's lines keep their breaks; a heading and a table's
// cell are one line.
enum class Place { kParagraph, kHeading, kCell };

bool IsAsciiPunctuation(char32_t c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E);
}

// Unicode's white space as CommonMark takes it (its Zs, tabs and line ends).
bool IsSpace(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsKnownPunctuation(char32_t c) {
  return IsAsciiPunctuation(c) || (c >= 0xA1 && c <= 0xBF && c != 0xAA && c != 0xBA) ||
         (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) ||
         (c >= 0x3001 && c <= 0x3003) || (c >= 0x3008 && c <= 0x3011) ||
         (c >= 0xFF01 && c <= 0xFF0F);
}

bool IsKnownLetter(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x370 && c <= 0x52F) ||
         (c >= 0x3040 && c <= 0x30FA) || (c >= 0x3400 && c <= 0x9FFF) ||
         (c >= 0xAC00 && c <= 0xD7AF);
}

// What the check of a delimiter must take as punctuation when it cannot tell.
bool MayBePunctuation(char32_t c) {
  // Characters outside the known ranges count as punctuation. This only makes Opens and Closes
  // stricter, so uncertain emphasis is left out rather than written as stray asterisks.
  return IsKnownPunctuation(c) || !IsKnownLetter(c);
}

std::optional<char32_t> FirstOf(std::string_view s) {
  if (s.empty()) return std::nullopt;
  size_t i = 0;
  return office::DecodeUtf8(s, i);
}

std::optional<char32_t> LastOf(std::string_view s) {
  if (s.empty()) return std::nullopt;
  size_t start = s.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  size_t i = start;
  return office::DecodeUtf8(s, i);
}

// Whether a run of `*` between `before` and `after` opens emphasis (left-flanking), or closes
// it (right-flanking); none: the start or end of the line.
bool Opens(std::optional<char32_t> before, std::optional<char32_t> after) {
  // Not followed by white space, and either not followed by punctuation or preceded by white
  // space, punctuation or the line's start. With 'a' before and '(' after, it does not open.
  if (!after || IsSpace(*after)) return false;
  return !MayBePunctuation(*after) || !before || IsSpace(*before) || IsKnownPunctuation(*before);
}
bool Closes(std::optional<char32_t> before, std::optional<char32_t> after) {
  // The mirror of Opens: not preceded by white space, and either not preceded by punctuation or
  // followed by white space, punctuation or the line's end.
  if (!before || IsSpace(*before)) return false;
  return !MayBePunctuation(*before) || !after || IsSpace(*after) || IsKnownPunctuation(*after);
}

// `text` with Markdown's syntax escaped. `lineStart`: the text begins a line, where a list
// marker, a heading's #, a quote or a rule would begin.
std::string Escaped(std::string_view text, bool lineStart, Place place) {
  std::string out;
  size_t i = 0;
  if (lineStart) {
    size_t digits = 0;
    // Counting stops at ten digits, and ten rules out a marker, since a marker has at most nine.
    while (digits < text.size() && digits < 10 && text[digits] >= '0' && text[digits] <= '9') {
      ++digits;
    }
    // An ordered list's marker: up to nine digits, "." or ")", then a space or the end.
    const bool marker = digits > 0 && digits <= 9 && digits < text.size() &&
                        (text[digits] == '.' || text[digits] == ')') &&
                        (digits + 1 == text.size() || text[digits + 1] == ' ');
    if (marker) {
      out.append(text.substr(0, digits));
      out += '\\';
      out += text[digits];
      i = digits + 1;
    } else if (!text.empty() &&
               (text[0] == '#' || text[0] == '+' || text[0] == '-' || text[0] == '=')) {
      out += '\\';
      out += text[0];
      i = 1;
    }
  }
  for (; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '\\':
      case '`':
      case '*':
      case '_':
      case '[':
      case ']':
      case '<':
      case '>':
      case '|':
      case '~':
        out += '\\';
        break;
      case '#':
        if (place == Place::kHeading) out += '\\';  // a closing sequence would go
        break;
      case '&':
        // & is escaped only before a letter, digit or #, where it could start a reference; "a & b"
        // stays.
        if (i + 1 < text.size() &&
            (std::isalnum(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '#')) {
          out += '\\';
        }
        break;
      default:
        break;
    }
    out += c;
  }
  return out;
}

// A link's or picture's destination: in <> where it holds what ends one.
std::string Destination(std::string_view href) {
  // Angle brackets are used for an empty destination or one with white space, <, > or control
  // bytes; otherwise parentheses are escaped instead. "my file.png" becomes "<my file.png>".
  const bool angled = href.empty() || href.find_first_of(" \t\n<>") != std::string_view::npos ||
                      std::any_of(href.begin(), href.end(),
                                  [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  std::string out = angled ? "<" : "";
  for (size_t i = 0; i < href.size(); ++i) {
    const char c = href[i];
    if (angled ? (c == '<' || c == '>') : (c == '(' || c == ')')) out += '\\';
    // A backslash before ASCII punctuation is doubled, so it stays literal instead of escaping
    // what follows.
    if (c == '\\' && i + 1 < href.size() &&
        IsAsciiPunctuation(static_cast<unsigned char>(href[i + 1]))) {
      out += '\\';
    }
    // No destination may hold a line ending, so a newline is written as %0A.
    if (c == '\n') {
      out += "%0A";
      continue;
    }
    out += c;
  }
  if (angled) out += '>';
  return out;
}

void AppendOpeningBracket(std::string& out) {
  // A "!" of the text before a link would make it a picture.
  if (!out.empty() && out.back() == '!') out.insert(out.size() - 1, "\\");
  out += '[';
}

// Only spaces and tabs are trimmed, not newlines.
std::string Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

class InlineWriter {
 public:
  // Only a paragraph's lines can begin a block of their own.
  explicit InlineWriter(Place place) : place_(place), lineStart_(place == Place::kParagraph) {}

  std::string Write(const std::vector<Run>& runs) {
    size_t i = 0;
    while (i < runs.size()) {
      size_t end = i;
      while (end < runs.size() && runs[end].href == runs[i].href) ++end;
      if (runs[i].href.empty()) {
        WriteRuns(runs, i, end);
      } else {
        WriteLink(runs, i, end);
      }
      i = end;
    }
    // Trimmed at both ends, so a heading or a cell carries no stray padding.
    return Trimmed(out_);
  }

 private:
  void WriteLink(const std::vector<Run>& runs, size_t begin, size_t end) {
    // Its text must show something, or the link is left out with its empty text.
    bool shows = false;
    for (size_t i = begin; i < end; ++i) {
      shows = shows || runs[i].kind == Run::Kind::kPicture ||
              (runs[i].kind == Run::Kind::kText && !Trimmed(runs[i].text).empty());
    }
    // A link that holds only white space or breaks has its runs written without brackets.
    if (!shows) {
      WriteRuns(runs, begin, end);
      return;
    }
    AppendOpeningBracket(out_);
    WriteRuns(runs, begin, end);
    // All runs in the group share one href, so the first run's href serves for all of them.
    out_ += "](" + Destination(runs[begin].href) + ")";
    lineStart_ = false;
  }

  void WriteRuns(const std::vector<Run>& runs, size_t begin, size_t end) {
    // Emphasis that would touch the emphasis of the run before it, with no space between, is
    // left out: delimiters side by side would not read as two.
    std::vector<unsigned> emphasis(end - begin, 0);
    // Bold "a" followed by italic "b" gives "**a**b": the second run's emphasis is dropped because
    // neither run has a space at the seam.
    for (size_t i = begin; i < end; ++i) {
      if (runs[i].kind != Run::Kind::kText) continue;
      unsigned e = runs[i].emphasis;
      if (i > begin && runs[i - 1].kind == Run::Kind::kText && emphasis[i - 1 - begin] != 0) {
        const bool apart = runs[i].text.starts_with(' ') || runs[i - 1].text.ends_with(' ');
        if (!apart) e = 0;
      }
      emphasis[i - begin] = e;
    }
    for (size_t i = begin; i < end; ++i) {
      const Run& run = runs[i];
      switch (run.kind) {
        case Run::Kind::kBreak:
          // In a paragraph, a break becomes a backslash hard break and the next line counts as a
          // line start; in a heading or a cell, which hold one line, it becomes a space.
          if (place_ == Place::kParagraph) {
            out_ += "\\\n";
            lineStart_ = true;
          } else {
            out_ += ' ';
          }
          break;
        case Run::Kind::kPicture:
          if (!out_.empty() && out_.back() == '!') out_.insert(out_.size() - 1, "\\");
          out_ += "![" + Escaped(Trimmed(run.text), false, place_) + "](" +
                  Destination(run.source) + ")";
          lineStart_ = false;
          break;
        case Run::Kind::kText: {
          WriteText(run.text, emphasis[i - begin], i + 1 < end ? &runs[i + 1] : nullptr);
          break;
        }
      }
    }
  }

  void WriteText(std::string_view text, unsigned emphasis, const Run* next) {
    if (emphasis == 0) {
      out_ += Escaped(text, lineStart_, place_);
      if (!text.empty()) lineStart_ = false;
      return;
    }
    // The delimiters go inside the spaces around the text.
    size_t first = 0, last = text.size();
    while (first < last && text[first] == ' ') ++first;
    while (last > first && text[last - 1] == ' ') --last;
    out_.append(text.substr(0, first));
    const std::string inner = Escaped(text.substr(first, last - first), lineStart_, place_);
    const std::string_view delimiter = emphasis == (kBold | kItalic) ? "***"
                                       : emphasis == kBold           ? "**"
                                                                     : "*";
    // What follows the closing delimiter: a space when the text had trailing spaces, else the next
    // run's first written character ('!' for a picture's "![", '\\' for a break); none at the
    // group's end.
    std::optional<char32_t> after;
    if (last < text.size()) {
      after = U' ';
    } else if (next != nullptr) {
      after = next->kind == Run::Kind::kText ? FirstOf(Escaped(next->text, false, place_))
                                             : std::optional<char32_t>(U'!');
      if (next->kind == Run::Kind::kBreak) after = U'\\';
    }
    // Delimiters are written only when they would both open and close: italic "(a)" after "b"
    // fails Opens and is written plain, as "b(a)".
    if (!inner.empty() && Opens(LastOf(out_), FirstOf(inner)) && Closes(LastOf(inner), after)) {
      out_ += delimiter;
      out_ += inner;
      out_ += delimiter;
    } else {
      out_ += inner;
    }
    out_.append(text.substr(last));
    if (!inner.empty()) lineStart_ = false;
  }

  Place place_;
  std::string out_;
  bool lineStart_;
};

std::string Inlines(const std::vector<Run>& runs, Place place) {
  return InlineWriter(place).Write(runs);
}

// Each run is wrapped on its own: bold-italic text becomes <strong><em>…</em></strong>, and a link
// over two runs becomes two <a> elements with the same href.
std::string HtmlInlines(const std::vector<Run>& runs) {
  std::string out;
  for (const Run& run : runs) {
    std::string piece;
    switch (run.kind) {
      case Run::Kind::kBreak:
        piece = "<br>";
        break;
      case Run::Kind::kPicture:
        piece = "<img src=\"" + HtmlEscaped(run.source) + "\" alt=\"" +
                HtmlEscaped(Trimmed(run.text)) + "\">";
        break;
      case Run::Kind::kText:
        piece = HtmlEscaped(run.text);
        if (run.emphasis & kItalic) piece = "<em>" + piece + "</em>";
        if (run.emphasis & kBold) piece = "<strong>" + piece + "</strong>";
        break;
    }
    if (!run.href.empty()) piece = "<a href=\"" + HtmlEscaped(run.href) + "\">" + piece + "</a>";
    out += piece;
  }
  return out;
}

std::string HtmlTable(const Table& table);

// Heading levels above 6 are written as h6, and a table block nests its own HTML table.
std::string HtmlBlocks(const std::vector<Block>& blocks) {
  std::string out;
  for (const Block& block : blocks) {
    if (block.table != nullptr) {
      out += HtmlTable(*block.table);
      continue;
    }
    const std::string tag =
        block.headingLevel != 0 ? "h" + std::to_string(std::min(block.headingLevel, 6)) : "p";
    out += "<" + tag + ">" + HtmlInlines(block.runs) + "</" + tag + ">";
  }
  return out;
}

// A table as HTML, a row a line and no line empty: Markdown takes it whole as one block.
std::string HtmlTable(const Table& table) {
  std::string out = "<table>";
  for (const auto& row : table.rows) {
    out += "\n<tr>";
    for (const Cell& cell : row) {
      const std::string tag = cell.header ? "th" : "td";
      out += "<" + tag;
      if (cell.rowSpan > 1) out += " rowspan=\"" + std::to_string(cell.rowSpan) + "\"";
      if (cell.colSpan > 1) out += " colspan=\"" + std::to_string(cell.colSpan) + "\"";
      out += ">" + HtmlBlocks(cell.blocks) + "</" + tag + ">";
    }
    out += "</tr>";
  }
  return out + "\n</table>";
}

// Rows are padded with empty cells to the widest row. The first row always becomes the header row,
// followed by the --- line. A table whose rows are all empty gives "", and PageMarkdown skips it.
std::string GridTable(const Table& table) {
  size_t columns = 0;
  for (const auto& row : table.rows) columns = std::max(columns, row.size());
  if (columns == 0) return "";
  std::string out;
  for (size_t r = 0; r < table.rows.size(); ++r) {
    std::string line = "|";
    for (size_t c = 0; c < columns; ++c) {
      std::string text;
      if (c < table.rows[r].size()) {
        for (const Block& block : table.rows[r][c].blocks) {
          // A cell's blocks join with one space, since a grid cell holds one line; blocks that
          // write nothing are dropped.
          const std::string piece = Inlines(block.runs, Place::kCell);
          if (piece.empty()) continue;
          if (!text.empty()) text += ' ';
          text += piece;
        }
      }
      line += " " + text + " |";
    }
    out += line + "\n";
    if (r == 0) {
      out += "|";
      for (size_t c = 0; c < columns; ++c) out += " --- |";
      out += "\n";
    }
  }
  // Drops the last newline; out is not empty here, since columns > 0 means at least one row was
  // written.
  out.pop_back();
  return out;
}

std::string BlockMarkdown(const Block& block) {
  if (block.table != nullptr) {
    return block.table->needsHtml ? HtmlTable(*block.table) : GridTable(*block.table);
  }
  if (block.headingLevel != 0) {
    const std::string text = Inlines(block.runs, Place::kHeading);
    // A heading whose text is empty after trimming is left out rather than written as a bare #.
    if (text.empty()) return "";
    return std::string(std::min(block.headingLevel, 6), '#') + " " + text;
  }
  return Inlines(block.runs, Place::kParagraph);
}

}  // namespace

std::string PageMarkdown(const std::vector<Block>& blocks) {
  std::string out;
  for (const Block& block : blocks) {
    const std::string markdown = BlockMarkdown(block);
    // Blocks that write nothing are skipped, so no extra blank lines appear.
    if (markdown.empty()) continue;
    if (!out.empty()) out += "\n\n";
    out += markdown;
  }
  if (!out.empty()) out += '\n';
  return out;
}

}  // namespace fv::pagedata
