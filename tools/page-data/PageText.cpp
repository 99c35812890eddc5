/*
 * Flattens a page's blocks into plain text. For a paragraph, text runs are concatenated, breaks
 * become newlines and each picture's alt sits on a line of its own; the result is split into
 * lines, trimmed and joined with empty lines dropped. A table gives one line per row, with its
 * cells apart by a tab. Tables nested in cells are flattened onto one line with spaces through the
 * mutual recursion of CellText and TableText. PageText puts a blank line between non-empty blocks.
 */
#include "PageText.h"

#include <string_view>

namespace fv::pagedata {

namespace {

// Trims only spaces and tabs, so newlines survive for JoinedLines to split on.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string PictureText(const Run& run) {
  const std::string_view alt = Trimmed(run.text);
  // An alt of only spaces or tabs yields nothing, so such a picture adds no line.
  return alt.empty() ? std::string() : "[" + std::string(alt) + "]";
}

// Lines of `raw` trimmed, the empty ones left out.
std::string JoinedLines(std::string_view raw, std::string_view separator) {
  std::string out;
  size_t start = 0;
  // The `<=` reads the piece after the last newline; for "a\n" it reads "a", then an empty line at
  // start 2, which is skipped.
  while (start <= raw.size()) {
    size_t end = raw.find('\n', start);
    if (end == std::string_view::npos) end = raw.size();
    const std::string_view line = Trimmed(raw.substr(start, end - start));
    if (!line.empty()) {
      if (!out.empty()) out += separator;
      out += line;
    }
    start = end + 1;
  }
  return out;
}

std::string ParagraphText(const Block& block, bool oneLine) {
  std::string raw;
  for (const Run& run : block.runs) {
    switch (run.kind) {
      case Run::Kind::kText:
        raw += run.text;
        break;
      case Run::Kind::kBreak:
        raw += '\n';
        break;
      case Run::Kind::kPicture:
        if (const std::string picture = PictureText(run); !picture.empty()) {
          // The newlines on both sides keep the alt off its neighbours' lines, or apart by spaces
          // when joined on one line.
          raw += '\n' + picture + '\n';
        }
        break;
    }
  }
  return JoinedLines(raw, oneLine ? " " : "\n");
}

// Declared ahead because CellText calls it for tables inside cells.
std::string TableText(const Table& table, bool oneLine);

// A cell's text on one line: its paragraphs (and the tables in it) apart by a space.
std::string CellText(const Cell& cell) {
  std::string out;
  for (const Block& block : cell.blocks) {
    const std::string text =
        block.table != nullptr ? TableText(*block.table, true) : ParagraphText(block, true);
    if (text.empty()) continue;
    if (!out.empty()) out += ' ';
    out += text;
  }
  return out;
}

std::string TableText(const Table& table, bool oneLine) {
  std::string out;
  for (const auto& row : table.rows) {
    std::string line;
    bool shows = false;
    for (size_t i = 0; i < row.size(); ++i) {
      const std::string text = CellText(row[i]);
      shows = shows || !text.empty();
      if (i > 0) line += oneLine ? " " : "\t";
      line += text;
    }
    // A row whose cells are all empty is dropped, but a shown row keeps a tab for each empty cell,
    // e.g. "a\t\tb".
    if (!shows) continue;
    if (!out.empty()) out += oneLine ? " " : "\n";
    // Cell texts hold no newlines here, so this only trims the row's ends; an empty first cell
    // leaves no leading space.
    out += oneLine ? JoinedLines(line, " ") : line;
  }
  return out;
}

}  // namespace

std::string PageText(const std::vector<Block>& blocks) {
  std::string out;
  for (const Block& block : blocks) {
    const std::string text =
        block.table != nullptr ? TableText(*block.table, false) : ParagraphText(block, false);
    if (text.empty()) continue;
    if (!out.empty()) out += "\n\n";
    out += text;
  }
  if (!out.empty()) out += '\n';
  return out;
}

}  // namespace fv::pagedata
