/*
 * Turns a parsed body into PageBlocks with one Walker that visits the tree once, depth-first. Walk
 * sends text to AppendText, <br> and <img> to break and picture runs, and tables to ReadTable. It
 * wraps block elements in Flush calls, so each block starts and ends its own paragraph, and hands
 * any other element to WalkInline, which narrows emphasis and link for the element's children. The
 * Walker holds one open Paragraph, the vector out_ that Flush appends to, and the current heading
 * level, emphasis, link and pre state. Each nested element saves these with std::exchange and
 * restores them on the way out.
 */
#include "PageBlocks.h"

#include <algorithm>
#include <optional>
#include <cctype>
#include <string_view>
#include <utility>

#include "SymbolFonts.h"
#include "automation/office/HtmlText.h"
#include "automation/office/HtmlTree.h"
#include "automation/office/Utf8.h"

namespace fv::pagedata {

namespace html = office::html;

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsElement(const xmlNode* node) {
  return node->type == XML_ELEMENT_NODE;
}

// Hidden text: the export writes it with display:none.
bool IsHidden(const xmlNode* element) {
  // Spaces are removed and case is lowered before the search, so "Display : NONE" matches. Any
  // place in the style where display:none appears counts.
  const auto style = html::Attribute(element, "style");
  if (!style) return false;
  std::string compact;
  for (char c : Lower(*style)) {
    if (!std::isspace(static_cast<unsigned char>(c))) compact += c;
  }
  return compact.find("display:none") != std::string::npos;
}

// What a reader never sees: the head's parts, scripts, and tracked deletions (<del>).
bool ShowsNothing(const xmlNode* element) {
  // A hidden element of any name also counts, through IsHidden.
  static constexpr std::string_view kNames[] = {"head",     "title", "style",   "script",
                                                "noscript", "del",   "template"};
  for (std::string_view name : kNames) {
    if (html::NameIs(element, name)) return true;
  }
  return IsHidden(element);
}

// Elements that begin and end a paragraph of their own.
bool IsBlock(const xmlNode* element) {
  static constexpr std::string_view kNames[] = {
      "p",      "div",     "h1",   "h2",       "h3",         "h4",      "h5",       "h6",
      "li",     "ul",      "ol",   "dl",       "dt",         "dd",      "pre",      "blockquote",
      "center", "address", "hr",   "caption",  "section",    "article", "header",   "footer",
      "nav",    "aside",   "main", "figure",   "figcaption", "form",    "fieldset", "menu",
      "dir",    "listing", "xmp",  "multicol", "body"};
  for (std::string_view name : kNames) {
    if (html::NameIs(element, name)) return true;
  }
  return false;
}

bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The first thing inside `element` that shows or names something: white space skipped.
const xmlNode* FirstContent(const xmlNode* element) {
  for (const xmlNode* n = element->children; n != nullptr; n = n->next) {
    if (n->type == XML_TEXT_NODE && html::IsWhiteSpace(html::View(n->content))) continue;
    if (n->type == XML_COMMENT_NODE) continue;
    return n;
  }
  return nullptr;
}

// The elements of a table's rows (directly, or in its head, body or foot), in order.
std::vector<const xmlNode*> RowsOf(const xmlNode* table) {
  // Hidden rows and hidden head, body or foot sections are skipped. Rows are looked for only
  // directly under the table or one section deep.
  std::vector<const xmlNode*> rows;
  for (const xmlNode* n = table->children; n != nullptr; n = n->next) {
    if (!IsElement(n) || IsHidden(n)) continue;
    if (html::NameIs(n, "tr")) {
      rows.push_back(n);
    } else if (html::NameIs(n, "thead") || html::NameIs(n, "tbody") || html::NameIs(n, "tfoot")) {
      for (const xmlNode* r = n->children; r != nullptr; r = r->next) {
        if (IsElement(r) && html::NameIs(r, "tr") && !IsHidden(r)) rows.push_back(r);
      }
    }
  }
  return rows;
}

std::vector<const xmlNode*> CellsOf(const xmlNode* row) {
  std::vector<const xmlNode*> cells;
  for (const xmlNode* n = row->children; n != nullptr; n = n->next) {
    if (IsElement(n) && (html::NameIs(n, "td") || html::NameIs(n, "th")) && !IsHidden(n)) {
      cells.push_back(n);
    }
  }
  return cells;
}

// The frame table's one cell: the body's first element when it is a table of one row of one
// cell.
const xmlNode* FrameCell(const xmlNode* body) {
  // White space and comments before the table are passed over, but any other first content, text
  // or element, means there is no frame.
  const xmlNode* first = FirstContent(body);
  if (first == nullptr || !IsElement(first) || !html::NameIs(first, "table")) return nullptr;
  const auto rows = RowsOf(first);
  // Exactly one visible row with exactly one visible cell; a table whose second row is
  // display:none still counts as a frame.
  if (rows.size() != 1) return nullptr;
  const auto cells = CellsOf(rows[0]);
  return cells.size() == 1 ? cells[0] : nullptr;
}

// The face of the font that `node` is written in, as the nearest <font face> or font-family
// names it; empty when none does.
std::string FontOf(const xmlNode* node) {
  // Walks up from `node` through its ancestors; the first <font face>, or the first style
  // attribute that holds font-family, decides.
  for (const xmlNode* n = node; n != nullptr; n = n->parent) {
    if (!IsElement(n)) continue;
    if (html::NameIs(n, "font")) {
      if (const auto face = html::Attribute(n, "face")) return std::string(*face);
    }
    if (const auto style = html::Attribute(n, "style")) {
      const std::string lower = Lower(*style);
      const size_t at = lower.find("font-family");
      // A style without font-family does not stop the walk; the search moves on to the parent.
      if (at == std::string::npos) continue;
      size_t i = lower.find(':', at);
      if (i == std::string::npos) continue;
      ++i;
      // `i` indexes the lowered copy and the original alike, since Lower keeps the length. Leading
      // spaces and quotes are skipped and the rest of the style is returned in its own case:
      // font-family: "Wingdings", serif gives Wingdings", serif.
      while (i < style->size() &&
             (IsAsciiSpace((*style)[i]) || (*style)[i] == '"' || (*style)[i] == '\'')) {
        ++i;
      }
      return std::string(style->substr(i));
    }
  }
  return "";
}

class Walker {
 public:
  // frameTable_ is the frame cell's nearest table ancestor, found once, so Walk can recognise the
  // frame table by identity.
  Walker(const std::vector<HeadingAnchor>& headings, const xmlNode* frameCell)
      : headings_(headings), frameCell_(frameCell) {
    for (const xmlNode* n = frameCell; n != nullptr; n = n->parent) {
      if (IsElement(n) && html::NameIs(n, "table")) {
        frameTable_ = n;
        break;
      }
    }
  }

  PageBlocks Read(const xmlNode* body) {
    // Top-level blocks go into page_.blocks; ReadCell redirects out_ while a cell is read.
    out_ = &page_.blocks;
    WalkChildren(body);
    // Closes the last paragraph, which no later block element would close.
    Flush();
    // page_ is moved out, so a second call would find it moved from.
    return std::move(page_);
  }

 private:
  void WalkChildren(const xmlNode* parent) {
    for (const xmlNode* n = parent->children; n != nullptr; n = n->next) Walk(n);
  }

  void Walk(const xmlNode* node) {
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
      AppendText(node);
      return;
    }
    if (!IsElement(node) || ShowsNothing(node)) return;  // comments among them
    if (html::NameIs(node, "br")) {
      AppendBreak();
    } else if (html::NameIs(node, "img")) {
      AppendPicture(node);
    } else if (html::NameIs(node, "table")) {
      // The frame table is not counted as a table, and no Flush surrounds it: its one cell's
      // children are walked in place of the table.
      if (frameCell_ != nullptr && node == frameTable_) {
        WalkChildren(frameCell_);
      } else {
        ReadTable(node);
      }
    } else if (IsBlock(node)) {
      Flush();
      // A block keeps the outer heading level unless it carries a heading anchor of its own, so a
      // <p> inside a heading's div stays part of that heading.
      const int level = HeadingLevelOf(node);
      const int outer = std::exchange(headingLevel_, level != 0 ? level : headingLevel_);
      // Once on, pre stays on for everything inside pre, listing or xmp, nested blocks included.
      const bool outerPre =
          std::exchange(pre_, pre_ || html::NameIs(node, "pre") || html::NameIs(node, "listing") ||
                                  html::NameIs(node, "xmp"));
      WalkChildren(node);
      // The Flush comes before the restore, so the block's last paragraph gets the block's heading
      // level, not the outer one.
      Flush();
      headingLevel_ = outer;
      pre_ = outerPre;
    } else {
      WalkInline(node);
    }
  }

  void WalkInline(const xmlNode* element) {
    // Emphasis bits only add up: <i> inside <b> gives kBold|kItalic, and nothing inside an element
    // clears them.
    unsigned emphasis = emphasis_;
    if (html::NameIs(element, "b") || html::NameIs(element, "strong")) emphasis |= kBold;
    if (html::NameIs(element, "i") || html::NameIs(element, "em")) emphasis |= kItalic;
    std::string href = href_;
    if (html::NameIs(element, "a")) {
      if (const auto target = html::Attribute(element, "href")) {
        href = std::string(*target);
        // Only non-empty, non-fragment relative links are recorded, once each. Any href, absolute
        // or #fragment, still marks the runs inside it.
        if (!href.empty() && href[0] != '#' && html::IsRelativeReference(href)) {
          AddOnce(page_.links, href);
        }
      }
    }
    const unsigned outerEmphasis = std::exchange(emphasis_, emphasis);
    std::string outerHref = std::exchange(href_, std::move(href));
    WalkChildren(element);
    emphasis_ = outerEmphasis;
    href_ = std::move(outerHref);
  }

  // The level of the heading whose anchor `element` carries (its id) or starts with (the
  // <a name> or <a id> elements that are the first things in it, or in its first child); 0
  // for none.
  int HeadingLevelOf(const xmlNode* element) const {
    // The element's own id wins; otherwise anchors at the start of its chain of first content are
    // tried.
    if (const int level = LevelOf(html::Attribute(element, "id"))) return level;
    // Descends through first content while it is an element: for <h2><span><a
    // name=x></a>Title</span></h2> it reaches the <a> through the span.
    for (const xmlNode* n = FirstContent(element); n != nullptr && IsElement(n);
         n = FirstContent(n)) {
      if (!html::NameIs(n, "a")) continue;
      // Consecutive anchors are tried in order, with white space and comments between them
      // skipped; the first with a known name or id decides.
      for (const xmlNode* a = n; a != nullptr; a = a->next) {
        if (a->type == XML_COMMENT_NODE ||
            (a->type == XML_TEXT_NODE && html::IsWhiteSpace(html::View(a->content)))) {
          continue;
        }
        if (!IsElement(a) || !html::NameIs(a, "a")) break;
        for (const char* attribute : {"name", "id"}) {
          if (const int level = LevelOf(html::Attribute(a, attribute))) return level;
        }
        if (FirstContent(a) != nullptr) break;  // an anchor around text ends the anchors
      }
      // Only the first <a> met on the chain is examined; a miss there ends the search.
      break;
    }
    return 0;
  }

  int LevelOf(std::optional<std::string_view> id) const {
    if (!id) return 0;
    for (const HeadingAnchor& anchor : headings_) {
      // The first anchor with the id wins, and its sidecar level is clamped to 1..9, so a match
      // never returns 0.
      if (anchor.id == *id) return std::clamp(anchor.level, 1, 9);
    }
    return 0;
  }

  void ReadTable(const xmlNode* element) {
    // The open paragraph is closed first, so text before the table stays before it. Every table,
    // nested ones too, adds to page_.tables.
    Flush();
    ++page_.tables;
    auto table = std::make_unique<Table>();
    for (const xmlNode* caption = element->children; caption != nullptr; caption = caption->next) {
      // Captions are walked into the current out_, not into the table. caption is a block name, so
      // each caption becomes paragraphs placed before the table block.
      if (IsElement(caption) && html::NameIs(caption, "caption")) Walk(caption);
    }
    for (const xmlNode* row : RowsOf(element)) {
      std::vector<Cell>& cells = table->rows.emplace_back();
      for (const xmlNode* td : CellsOf(row)) {
        Cell& cell = cells.emplace_back();
        cell.header = html::NameIs(td, "th");
        // A missing, unreadable or sub-1 value becomes 1: no attribute gives value_or(1), and
        // rowspan="0" gives max(1, 0) = 1.
        cell.rowSpan =
            std::max(1, html::ParseNumber(html::Attribute(td, "rowspan").value_or("")).value_or(1));
        cell.colSpan =
            std::max(1, html::ParseNumber(html::Attribute(td, "colspan").value_or("")).value_or(1));
        ReadCell(td, cell.blocks);
        // Any span, nested table or heading in any cell sets needsHtml.
        if (cell.rowSpan > 1 || cell.colSpan > 1) table->needsHtml = true;
        for (const Block& block : cell.blocks) {
          if (block.table != nullptr || block.headingLevel != 0) table->needsHtml = true;
        }
      }
    }
    // The table block goes into whatever out_ is now, so a nested table lands in its outer cell's
    // blocks.
    Block block;
    block.table = std::move(table);
    out_->push_back(std::move(block));
  }

  void ReadCell(const xmlNode* td, std::vector<Block>& blocks) {
    // The paragraph saved here is empty, because ReadTable flushed it. A fresh paragraph is used
    // for the cell, and the outer one is restored afterwards.
    std::vector<Block>* outer = std::exchange(out_, &blocks);
    Paragraph outerParagraph = std::exchange(paragraph_, Paragraph{});
    WalkChildren(td);
    Flush();
    out_ = outer;
    paragraph_ = std::move(outerParagraph);
  }

  void AppendText(const xmlNode* node) {
    const std::string_view text = html::View(node->content);
    size_t i = 0;
    std::string font;
    bool fontRead = false;
    while (i < text.size()) {
      if (IsAsciiSpace(text[i])) {
        // In pre, a newline becomes a break run, a tab stays a tab, and \r, \f or a space becomes
        // one space. Outside pre, any run of white space marks one pending space.
        if (pre_ && text[i] == '\n') {
          AppendBreak();
        } else if (pre_) {
          AddCharacters(std::string(1, text[i] == '\t' ? '\t' : ' '));
        } else {
          SetSpacePending();
        }
        ++i;
        continue;
      }
      const size_t start = i;
      // DecodeUtf8 moves i past one character. Ordinary characters are copied from the original
      // bytes, so nothing is re-encoded.
      char32_t c = office::DecodeUtf8(text, i);
      if (IsSymbolFontCharacter(c)) {
        // The font is looked up at most once per text node, and only when a symbol-font character
        // occurs.
        if (!fontRead) font = FontOf(node->parent);
        fontRead = true;
        c = SymbolFontCharacter(c, font);
        std::string shown;
        office::AppendUtf8(shown, c);
        AddCharacters(shown);
      } else if (c == office::kNotUtf8) {
        AddCharacters("\uFFFD");
      } else {
        AddCharacters(text.substr(start, i - start));
      }
    }
  }

  // Characters that show, after the one space that stands for any white space before them.
  void AddCharacters(std::string_view characters) {
    AddPendingSpace();
    // Characters join the last run when it is text with the same emphasis and link; otherwise a
    // new run starts.
    Run* last = paragraph_.runs.empty() ? nullptr : &paragraph_.runs.back();
    if (last != nullptr && last->kind == Run::Kind::kText && last->emphasis == emphasis_ &&
        last->href == href_) {
      last->text += characters;
    } else {
      Run run;
      run.text = std::string(characters);
      run.emphasis = emphasis_;
      run.href = href_;
      paragraph_.runs.push_back(std::move(run));
    }
    paragraph_.hasContent = true;
  }

  // The one space that white space before new content stands for, in the link and emphasis
  // where the white space stood.
  void AddPendingSpace() {
    // The space is written only between pieces of content: never at a paragraph's start, and never
    // right after a break. In "<b>a </b>b" the space takes bold from where it stood and joins the
    // bold run "a ".
    const bool pending = paragraph_.spacePending && paragraph_.hasContent && !EndsWithBreak();
    paragraph_.spacePending = false;
    if (!pending) return;
    Run& last = paragraph_.runs.back();
    if (last.kind == Run::Kind::kText && last.emphasis == paragraph_.spaceEmphasis &&
        last.href == paragraph_.spaceHref) {
      last.text += ' ';
      return;
    }
    Run space;
    space.text = " ";
    space.emphasis = paragraph_.spaceEmphasis;
    space.href = paragraph_.spaceHref;
    paragraph_.runs.push_back(std::move(space));
  }

  void SetSpacePending() {
    // Only the first white space of a stretch sets the space's emphasis and link.
    if (paragraph_.spacePending) return;
    paragraph_.spacePending = true;
    paragraph_.spaceEmphasis = emphasis_;
    paragraph_.spaceHref = href_;
  }

  bool EndsWithBreak() const {
    return !paragraph_.runs.empty() && paragraph_.runs.back().kind == Run::Kind::kBreak;
  }

  void AppendBreak() {
    paragraph_.spacePending = false;
    if (!paragraph_.hasContent) return;  // a break that begins a paragraph shows nothing
    Run run;
    run.kind = Run::Kind::kBreak;
    paragraph_.runs.push_back(std::move(run));
  }

  void AppendPicture(const xmlNode* img) {
    // Every <img> counts, even one without a src; only non-empty relative sources join
    // pictureFiles, once each.
    ++page_.pictures;
    Run run;
    run.kind = Run::Kind::kPicture;
    run.source = std::string(html::Attribute(img, "src").value_or(""));
    run.text = html::JoinLines(html::Attribute(img, "alt").value_or(""));
    run.href = href_;
    if (!run.source.empty() && html::IsRelativeReference(run.source)) {
      AddOnce(page_.pictureFiles, run.source);
    }
    // A pending space goes before the picture, the same as before text.
    AddPendingSpace();
    paragraph_.runs.push_back(std::move(run));
    paragraph_.hasContent = true;
  }

  // Ends the paragraph being read: kept when it shows anything, without the white space and
  // line breaks at its end.
  void Flush() {
    // Trailing breaks are dropped before the test, and text runs of white space alone do not
    // count, so a paragraph of breaks or spaces leaves no block.
    while (!paragraph_.runs.empty() && paragraph_.runs.back().kind == Run::Kind::kBreak) {
      paragraph_.runs.pop_back();
    }
    bool shows = false;
    for (const Run& run : paragraph_.runs) {
      if (run.kind == Run::Kind::kPicture ||
          (run.kind == Run::Kind::kText && !html::IsWhiteSpace(run.text))) {
        shows = true;
      }
    }
    if (shows) {
      Block block;
      block.headingLevel = headingLevel_;
      block.runs = std::move(paragraph_.runs);
      out_->push_back(std::move(block));
    }
    // The paragraph is reset whether or not it was kept.
    paragraph_ = Paragraph{};
  }

  // A linear search keeps the order in which items were first seen.
  static void AddOnce(std::vector<std::string>& list, const std::string& item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
  }

  // hasContent decides whether a pending space or a break may be written. spaceEmphasis and
  // spaceHref remember the style at the place where the white space appeared.
  struct Paragraph {
    std::vector<Run> runs;
    bool hasContent = false;
    bool spacePending = false;
    unsigned spaceEmphasis = 0;
    std::string spaceHref;
  };

  // Held by reference: the vector given to ReadBlocks must outlive the Walker.
  const std::vector<HeadingAnchor>& headings_;
  const xmlNode* frameCell_;
  const xmlNode* frameTable_ = nullptr;
  PageBlocks page_;
  std::vector<Block>* out_ = nullptr;
  Paragraph paragraph_;
  int headingLevel_ = 0;
  unsigned emphasis_ = 0;
  std::string href_;
  bool pre_ = false;
};

}  // namespace

PageBlocks ReadBlocks(const xmlNode* body, const std::vector<HeadingAnchor>& headings,
                      bool framed) {
  // Even with `framed`, FrameCell may find no frame; the body is then read whole.
  return Walker(headings, framed ? FrameCell(body) : nullptr).Read(body);
}

}  // namespace fv::pagedata
