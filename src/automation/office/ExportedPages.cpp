#include "automation/office/ExportedPages.h"

#include <libxml/HTMLtree.h>
#include <libxml/tree.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "automation/office/HtmlText.h"
#include "automation/office/HtmlTree.h"
#include "automation/office/PageMarks.h"
#include "automation/office/Utf8.h"

namespace fv::office {

using namespace html;

namespace {

// What an element is to the cutter, by its name.
enum Kind : uint16_t {
  kLeaf = 1 << 0,       // decides a page by itself
  kContent = 1 << 1,    // a leaf that shows something (HasContent)
  kEmptiable = 1 << 2,  // goes when the removal of marks leaves it empty
  kInline = 1 << 3,     // part of a paragraph's text
  kCell = 1 << 4,
  kRow = 1 << 5,
  kTable = 1 << 6,
  kHead = 1 << 7,      // thead
  kRowGroup = 1 << 8,  // tbody, tfoot
  kColumns = 1 << 9,   // col, colgroup
  kOrderedList = 1 << 10,
  kListItem = 1 << 11,
  kPicture = 1 << 12,     // img
  kLink = 1 << 13,        // a
  kNoteSymbol = 1 << 14,  // a note's number before its text: copied whole, on its text's page
};

uint16_t KindOf(const xmlChar* name) {
  static const std::unordered_map<std::string_view, uint16_t> kinds = [] {
    std::unordered_map<std::string_view, uint16_t> k;
    for (const char* n : {"br", "hr"}) k[n] = kLeaf;
    for (const char* n : {"input", "select", "textarea", "object", "embed", "iframe"})
      k[n] = kLeaf | kContent;
    k["img"] = kLeaf | kContent | kPicture;
    for (const char* n : {"font", "span", "sup", "sub", "b", "i", "u", "em", "strong", "small",
                          "big", "s", "strike"})
      k[n] = kInline | kEmptiable;
    for (const char* n :
         {"abbr", "acronym", "bdo",  "cite",    "code", "del", "dfn",  "ins", "kbd", "label",
          "nobr", "q",       "samp", "sdfield", "tt",   "var", "ruby", "rt",  "rb",  "rp"})
      k[n] = kInline;
    k["a"] = kInline | kLink;
    k["td"] = k["th"] = kCell;
    k["tr"] = kRow;
    k["table"] = kTable;
    k["thead"] = kHead;
    k["tbody"] = k["tfoot"] = kRowGroup;
    k["col"] = k["colgroup"] = kColumns;
    k["ol"] = kOrderedList;
    k["li"] = kListItem;
    return k;
  }();
  if (name == nullptr) return 0;
  const auto it = kinds.find(reinterpret_cast<const char*>(name));
  return it == kinds.end() ? 0 : it->second;
}

// sdfootnoteN, sdendnoteN: the ids of the notes' divs.
bool IsNote(std::string_view id, std::string_view prefix) {
  if (id.size() <= prefix.size() || id.substr(0, prefix.size()) != prefix) return false;
  return std::all_of(id.begin() + static_cast<ptrdiff_t>(prefix.size()), id.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// The export read and given its pages; ExportedPages::Impl is this.
struct Export {
  // What the cutter knows of a node of the body, in its `_private`.
  struct NodeInfo {
    int32_t lo = 0;  // the lowest and highest page the node is on; 0: none (yet)
    int32_t hi = 0;
    int32_t number = 0;  // a list item's number
    int32_t span = -1;   // the index of its children's Span, for an element with many
    uint16_t kind = 0;
    bool leafy = false;    // holds a leaf (else it is on its pages by the empty-element rule)
    bool firstLi = false;  // the first item of its ordered list
  };

  // The children of an element in export order, with what lets a page's first and last child
  // be found by binary search: the highest page so far and the lowest page from here on.
  struct Span {
    std::vector<xmlNode*> nodes;
    std::vector<int32_t> runHi;
    std::vector<int32_t> runLo;

    std::pair<size_t, size_t> Range(int32_t first, int32_t last, size_t from) const {
      const auto b =
          std::lower_bound(runHi.begin() + static_cast<ptrdiff_t>(from), runHi.end(), first);
      const auto e = std::upper_bound(runLo.begin(), runLo.end(), last);
      const auto begin = static_cast<size_t>(b - runHi.begin());
      return {begin, std::max(begin, static_cast<size_t>(e - runLo.begin()))};
    }
  };

  // A cell of an earlier row that spans down into a row (rowspan): a row that begins a page
  // gets an empty copy of it, so that its own cells stay in their columns.
  struct Cover {
    xmlNode* cell;
    int32_t rows;   // the rows it spans from this one on
    size_t before;  // the row's own cell it stands before (their count: after the last)
  };

  struct Footnote {
    int32_t page;  // the first page of its text, and the last
    int32_t last;
    size_t order;
    xmlNode* div;
  };

  DocPtr doc;
  xmlNode* root = nullptr;
  xmlNode* head = nullptr;
  xmlNode* body = nullptr;
  char32_t base = 0;
  std::string markStart;
  int32_t lastMarked = 1;
  int32_t bodyEnd = 1;
  std::deque<NodeInfo> infos;
  std::vector<Span> spans;
  Span flow;                        // the body's children but notes, header and footer
  Span endnotes;                    // endnote divs
  std::vector<Footnote> footnotes;  // by page, then export order
  std::unordered_map<std::string, xmlNode*> targets;
  std::unordered_map<const xmlNode*, std::vector<Cover>> covers;  // by row
  std::vector<int32_t> contentBefore;  // contentBefore[p]: content leaves on pages before p

  static NodeInfo* Info(const xmlNode* node) { return static_cast<NodeInfo*>(node->_private); }

  NodeInfo& NewInfo(xmlNode* node) {
    infos.emplace_back();
    node->_private = &infos.back();
    return infos.back();
  }

  const xmlNode* FindTarget(std::string_view target) const {
    auto it = targets.find(std::string(target));
    if (it == targets.end() && target.find('%') != std::string_view::npos)
      it = targets.find(PercentDecoded(target));
    return it == targets.end() ? nullptr : it->second;
  }

  int32_t PageOf(std::string_view target) const {
    const xmlNode* node = FindTarget(target);
    return node == nullptr ? 0 : Info(node)->lo;
  }

  AddedTexts added;

  // A token found in the export, and where it stood.
  struct Token {
    DecodedToken::Kind kind = DecodedToken::Kind::Label;
    int32_t number = 0;  // from 1
    xmlNode* placeholder = nullptr;
    xmlNode* block = nullptr;  // the paragraph (or other block) it stands in
  };

  void Read(const std::string& html);
  std::vector<Token> Tokenize();
  void WriteLabel(const Token& token);
  void WriteDrawingTexts(const std::vector<Token>& tokens);
  void WriteRubies(const std::vector<Token>& tokens);
  void BuildSpans();
  static Span MakeSpan(std::vector<xmlNode*> nodes);
};

using NodeInfo = Export::NodeInfo;

// Gives each node of the body its pages, in one pass in export order, and takes the marks out.
class Walker {
 public:
  Walker(Export& im, std::vector<int32_t>& content) : im_(im), content_(content) {}

  // The body's flow in export order; the notes are set aside for Note.
  void Flow(xmlNode* body, std::vector<xmlNode*>& footnotes, std::vector<xmlNode*>& endnotes) {
    for (xmlNode* c = body->children; c != nullptr;) {
      switch (SetAside(c)) {
        case Aside::kNone:
          c = Child(c, nullptr);
          continue;
        case Aside::kFootnote:
          footnotes.push_back(c);
          break;
        case Aside::kEndnote:
          endnotes.push_back(c);
          break;
        case Aside::kPageFrame:
          break;
      }
      c = c->next;
    }
    ResolvePending(0, std::nullopt);
  }

  // A footnote begins on its anchor's page, an endnote where the body's flow ends; either
  // moves on at its marks (a note that the layout continues on the next page, or that it
  // puts on a later page as a whole).
  void Note(xmlNode* div, int32_t page) {
    cur_ = page;
    Element(div);
    ResolvePending(0, std::nullopt);
  }

  int32_t Current() const { return cur_; }
  int32_t LastMarked() const { return lastMarked_; }

  // The body's children that are not part of its flow.
  enum class Aside { kNone, kFootnote, kEndnote, kPageFrame };
  static Aside SetAside(const xmlNode* node) {
    if (node->type != XML_ELEMENT_NODE || !NameIs(node, "div")) return Aside::kNone;
    const auto title = Attribute(node, "title").value_or("");
    if (title == "header" || title == "footer") return Aside::kPageFrame;
    const auto id = Attribute(node, "id").value_or("");
    if (IsNote(id, "sdfootnote")) return Aside::kFootnote;
    if (IsNote(id, "sdendnote")) return Aside::kEndnote;
    return Aside::kNone;
  }

 private:
  struct Pending {
    xmlNode* node;
    int32_t standsOn;
  };

  // Walks `c`; returns the node to walk next. `removed` tells whether `c` went away.
  xmlNode* Child(xmlNode* c, bool* removed) {
    if (c->type == XML_TEXT_NODE) return TextNode(c, removed);
    xmlNode* next = c->next;
    if (c->type == XML_ELEMENT_NODE) {
      if (Element(c) && removed != nullptr) *removed = true;
    } else {
      NodeInfo& info = im_.NewInfo(c);
      info.lo = info.hi = cur_;
    }
    return next;
  }

  // Returns whether the element went away: an inline element that held nothing but marks.
  bool Element(xmlNode* e) {
    NodeInfo& info = im_.NewInfo(e);
    info.kind = KindOf(e->name);
    if ((info.kind & kLink) && IsNoteSymbol(e)) {
      // The export writes the note's number, not its text: it goes where the text goes.
      info.kind |= kNoteSymbol;
      pending_.push_back({e, cur_});
      Register(e);
      return false;
    }
    if (info.kind & kLeaf) {
      Leaf(e, cur_, (info.kind & kContent) != 0);
      Register(e);
      return false;
    }
    const bool block = (info.kind & kInline) == 0;
    const size_t outerBlock = blockStart_;
    if (block) blockStart_ = pending_.size();

    bool childRemoved = false;
    const bool rowGroup = (info.kind & (kTable | kHead | kRowGroup)) != 0;
    if (rowGroup) merged_.emplace_back();
    if (info.kind & kRow) {
      Row(e, childRemoved);
    } else {
      for (xmlNode* c = e->children; c != nullptr;) c = Child(c, &childRemoved);
    }
    if (rowGroup) {
      // What a merged cell holds beyond the group's last row still comes before what follows.
      for (const Merged& m : merged_.back()) cur_ = std::max(cur_, m.end);
      merged_.pop_back();
    }

    if (info.kind & kOrderedList) NumberItems(e);
    if (info.kind & kTable) {
      CoverRows(e);
      for (xmlNode* c = e->children; c != nullptr; c = c->next) {
        if (c->type == XML_ELEMENT_NODE && (KindOf(c->name) & (kHead | kRowGroup))) CoverRows(c);
      }
    }
    if ((info.kind & kEmptiable) && childRemoved && e->children == nullptr) {
      FreeNode(e);
      return true;
    }
    if (block) {
      ResolvePending(blockStart_, std::nullopt);
      blockStart_ = outerBlock;
      // Columns describe their table: they are on every page of it and decide none.
      if (info.lo == 0 && !(info.kind & kColumns)) Touch(e, cur_);
    } else if (info.lo == 0) {
      pending_.push_back({e, cur_});
    }
    Register(e);
    return false;
  }

  // Each cell is a flow of its own from the row's start; the row ends where the longest one
  // does. A cell merged down over rows (rowspan) is laid out beside them: where it ends counts
  // for the last of its rows, not for its first.
  void Row(xmlNode* row, bool& childRemoved) {
    const int32_t rowStart = cur_;
    int32_t rowEnd = cur_;
    std::vector<Merged> started;
    for (xmlNode* c = row->children; c != nullptr;) {
      const bool cell = c->type == XML_ELEMENT_NODE && (KindOf(c->name) & kCell);
      if (!cell) {
        c = Child(c, &childRemoved);
        continue;
      }
      int32_t rows = ParseNumber(Attribute(c, "rowspan").value_or("")).value_or(1);
      if (rows == 0) rows = INT32_MAX;  // to the group's end
      cur_ = rowStart;
      c = Child(c, &childRemoved);
      if (rows > 1 && !merged_.empty()) {
        started.push_back({rows - 1, cur_});
      } else {
        rowEnd = std::max(rowEnd, cur_);
      }
    }
    if (!merged_.empty()) {
      auto& merged = merged_.back();
      for (Merged& m : merged) {
        if (--m.rowsLeft == 0) rowEnd = std::max(rowEnd, m.end);
      }
      std::erase_if(merged, [](const Merged& m) { return m.rowsLeft <= 0; });
      merged.insert(merged.end(), started.begin(), started.end());
    }
    cur_ = rowEnd;
  }

  // Finds, for each row of a row group, the cells of earlier rows that span into it.
  void CoverRows(xmlNode* group) {
    struct Spanning {
      xmlNode* cell;
      int32_t column;
      int32_t width;
      int32_t rowsLeft;  // rows below its own that it spans
    };
    std::vector<Spanning> spanning;
    for (xmlNode* row = group->children; row != nullptr; row = row->next) {
      if (row->type != XML_ELEMENT_NODE || !(KindOf(row->name) & kRow)) continue;
      std::vector<int32_t> columns;  // of the row's own cells
      std::vector<Spanning> started;
      int32_t column = 0;
      for (xmlNode* cell = row->children; cell != nullptr; cell = cell->next) {
        if (cell->type != XML_ELEMENT_NODE || !(KindOf(cell->name) & kCell)) continue;
        for (bool moved = true; moved;) {
          moved = false;
          for (const Spanning& s : spanning) {
            if (column >= s.column && column < s.column + s.width) {
              column = s.column + s.width;
              moved = true;
            }
          }
        }
        columns.push_back(column);
        const int32_t width =
            std::max(1, ParseNumber(Attribute(cell, "colspan").value_or("")).value_or(1));
        int32_t rows = ParseNumber(Attribute(cell, "rowspan").value_or("")).value_or(1);
        if (rows == 0) rows = INT32_MAX;  // to the group's end
        if (rows > 1) started.push_back({cell, column, width, rows - 1});
        column += width;
      }
      if (!spanning.empty()) {
        std::sort(spanning.begin(), spanning.end(),
                  [](const Spanning& a, const Spanning& b) { return a.column < b.column; });
        auto& covers = im_.covers[row];
        for (const Spanning& s : spanning) {
          const auto before = std::lower_bound(columns.begin(), columns.end(), s.column);
          covers.push_back({s.cell, s.rowsLeft, static_cast<size_t>(before - columns.begin())});
        }
      }
      for (Spanning& s : spanning) --s.rowsLeft;
      std::erase_if(spanning, [](const Spanning& s) { return s.rowsLeft <= 0; });
      spanning.insert(spanning.end(), started.begin(), started.end());
    }
  }

  static bool IsNoteSymbol(const xmlNode* a) {
    const auto cls = Attribute(a, "class").value_or("");
    return cls == "sdfootnotesym" || cls == "sdendnotesym";
  }

  // Each item's number: the list's start, counted on, or the item's own value.
  static void NumberItems(xmlNode* ol) {
    int32_t n = ParseNumber(Attribute(ol, "start").value_or("")).value_or(1);
    bool first = true;
    for (xmlNode* c = ol->children; c != nullptr; c = c->next) {
      NodeInfo* item = Export::Info(c);
      if (c->type != XML_ELEMENT_NODE || item == nullptr || !(item->kind & kListItem)) continue;
      if (const auto value = Attribute(c, "value")) n = ParseNumber(*value).value_or(n);
      item->number = n++;
      item->firstLi = first;
      first = false;
    }
  }

  // Link targets: an `<a name>`, any element's `id`; the first of a name wins.
  void Register(xmlNode* e) {
    const NodeInfo* info = Export::Info(e);
    if (const auto id = Attribute(e, "id"); id && !id->empty()) im_.targets.emplace(*id, e);
    if (info->kind & kLink) {
      if (const auto name = Attribute(e, "name"); name && !name->empty())
        im_.targets.emplace(*name, e);
    }
  }

  // A text node: its marks go, and it is cut where a mark stood so that each piece is on one
  // page.
  xmlNode* TextNode(xmlNode* t, bool* removed) {
    const std::string_view s = View(t->content);
    if (im_.base == 0 || s.find(im_.markStart) == std::string_view::npos) {
      TextPiece(t);
      return t->next;
    }
    struct Piece {
      std::string text;
      int32_t page;
    };
    std::vector<Piece> pieces;
    size_t from = 0;
    size_t search = 0;
    for (size_t at; (at = s.find(im_.markStart, search)) != std::string_view::npos;) {
      size_t end = at;
      const auto page = DecodeMark(s, end, im_.base);
      if (!page) {
        search = at + im_.markStart.size();
        continue;
      }
      if (at > from) pieces.push_back({std::string(s.substr(from, at - from)), cur_});
      lastMarked_ = std::max(lastMarked_, *page);
      cur_ = *page;
      from = search = end;
    }
    if (from < s.size()) pieces.push_back({std::string(s.substr(from)), cur_});

    if (pieces.empty()) {
      xmlNode* next = t->next;
      FreeNode(t);
      if (removed != nullptr) *removed = true;
      return next;
    }
    xmlNodeSetContentLen(t, Xml(pieces[0].text.c_str()), static_cast<int>(pieces[0].text.size()));
    const int32_t after = cur_;
    cur_ = pieces[0].page;
    TextPiece(t);
    xmlNode* at = t;
    for (size_t i = 1; i < pieces.size(); ++i) {
      xmlNode* piece = xmlNewDocTextLen(t->doc, Xml(pieces[i].text.c_str()),
                                        static_cast<int>(pieces[i].text.size()));
      LinkAfter(at, piece);
      cur_ = pieces[i].page;
      TextPiece(piece);
      at = piece;
    }
    cur_ = after;
    return at->next;
  }

  void TextPiece(xmlNode* t) {
    NodeInfo& info = im_.NewInfo(t);
    if (IsWhiteSpace(View(t->content))) {
      info.lo = info.hi = cur_;
    } else {
      Leaf(t, cur_, true);
    }
  }

  void Leaf(xmlNode* node, int32_t page, bool content) {
    ResolvePending(blockStart_, page);
    Touch(node, page);
    for (xmlNode* n = node; n != nullptr && n != im_.body; n = n->parent) {
      NodeInfo* info = Export::Info(n);
      if (info->leafy) break;
      info->leafy = true;
    }
    if (content) {
      if (content_.size() <= static_cast<size_t>(page)) content_.resize(page + 1, 0);
      ++content_[page];
    }
  }

  // Puts `node` and its ancestors on `page`; an ancestor that has it already has it for all
  // above.
  void Touch(xmlNode* node, int32_t page) {
    for (xmlNode* n = node; n != nullptr && n != im_.body; n = n->parent) {
      NodeInfo* info = Export::Info(n);
      if (info->lo != 0 && info->lo <= page && page <= info->hi) break;
      if (info->lo == 0 || page < info->lo) info->lo = page;
      if (page > info->hi) info->hi = page;
    }
  }

  // Elements without leaves waiting since `from`: on `page` (that of the text that follows
  // them in their paragraph), else on the page where they stand.
  void ResolvePending(size_t from, std::optional<int32_t> page) {
    for (size_t i = from; i < pending_.size(); ++i)
      Touch(pending_[i].node, page.value_or(pending_[i].standsOn));
    pending_.resize(std::min(from, pending_.size()));
  }

  Export& im_;
  std::vector<int32_t>& content_;
  int32_t cur_ = 1;
  int32_t lastMarked_ = 1;
  // A cell merged down over rows: the rows it still spans and where its flow ended.
  struct Merged {
    int32_t rowsLeft;
    int32_t end;
  };
  std::vector<std::vector<Merged>> merged_;  // one list for each row group being walked
  std::vector<Pending> pending_;
  size_t blockStart_ = 0;  // the pending elements from here on are in the current paragraph
};

}  // namespace

void Export::Read(const std::string& html) {
  if (html.size() > static_cast<size_t>(INT_MAX)) throw std::runtime_error("export too large");
  doc = html::Read(html);
  if (!doc) throw std::runtime_error("the office's HTML export cannot be read");
  root = xmlDocGetRootElement(doc.get());
  for (xmlNode* c = root != nullptr ? root->children : nullptr; c != nullptr; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    if (head == nullptr && NameIs(c, "head")) head = c;
    if (body == nullptr && NameIs(c, "body")) body = c;
  }
  if (body == nullptr) throw std::runtime_error("the office's HTML export has no body");
  if (base != 0) {
    // A mark's characters share a block, and so their length in UTF-8: the start is a third.
    const std::string mark = EncodeMark(1, base);
    markStart = mark.substr(0, mark.size() / 3);
  }

  // The export wraps long lines of text where it likes, which moves when anything is added to
  // a paragraph: the text is taken as it shows, whatever the wrapping was.
  JoinWrappedLines(body);
  if (!added.labels.empty() || !added.drawingTexts.empty() || !added.rubies.empty()) {
    const std::vector<Token> tokens = Tokenize();
    WriteDrawingTexts(tokens);
    WriteRubies(tokens);
    for (const Token& token : tokens) {
      if (token.kind == DecodedToken::Kind::Label) WriteLabel(token);
      FreeNode(token.placeholder);
    }
  }

  std::vector<int32_t> content;
  Walker walker(*this, content);
  std::vector<xmlNode*> footnoteDivs, endnoteDivs;
  walker.Flow(body, footnoteDivs, endnoteDivs);
  bodyEnd = walker.Current();
  std::vector<xmlNode*> flowNodes;
  for (xmlNode* c = body->children; c != nullptr; c = c->next) {
    if (Walker::SetAside(c) == Walker::Aside::kNone) flowNodes.push_back(c);
  }

  for (size_t i = 0; i < footnoteDivs.size(); ++i) {
    xmlNode* div = footnoteDivs[i];
    // sdfootnoteN's anchor is sdfootnoteNanc; without one it ends the body.
    const std::string anchor = std::string(Attribute(div, "id").value_or("")) + "anc";
    const int32_t page = targets.count(anchor) ? Info(targets[anchor])->lo : bodyEnd;
    walker.Note(div, page);
    const NodeInfo* info = Info(div);
    const int32_t first = info != nullptr && info->lo != 0 ? info->lo : page;
    footnotes.push_back({first, std::max(first, info != nullptr ? info->hi : page), i, div});
  }
  std::stable_sort(footnotes.begin(), footnotes.end(),
                   [](const Footnote& a, const Footnote& b) { return a.page < b.page; });
  int32_t endnotePage = bodyEnd;
  for (xmlNode* div : endnoteDivs) {
    walker.Note(div, endnotePage);
    endnotePage = walker.Current();
  }
  lastMarked = walker.LastMarked();

  flow = MakeSpan(std::move(flowNodes));
  endnotes = MakeSpan(std::move(endnoteDivs));
  BuildSpans();

  contentBefore.assign(static_cast<size_t>(lastMarked) + 2, 0);
  for (size_t p = 1; p < contentBefore.size(); ++p)
    contentBefore[p] = contentBefore[p - 1] + (p - 1 < content.size() ? content[p - 1] : 0);
}

namespace {

// The nearest ancestor of `node` that is not part of a paragraph's text.
xmlNode* BlockOf(xmlNode* node, xmlNode* body) {
  xmlNode* n = node->parent;
  while (n != nullptr && n != body && (KindOf(n->name) & kInline)) n = n->parent;
  return n;
}

// The text nodes of `block` before `until`, in document order.
void TextBefore(xmlNode* block, const xmlNode* until, std::vector<xmlNode*>& texts, bool& done) {
  for (xmlNode* c = block->children; c != nullptr && !done; c = c->next) {
    if (c == until) {
      done = true;
    } else if (c->type == XML_TEXT_NODE) {
      texts.push_back(c);
    } else if (c->type == XML_ELEMENT_NODE) {
      TextBefore(c, until, texts, done);
    }
  }
}

}  // namespace

// Splits the text nodes of the body at the tokens put into the document (list labels,
// drawings): each token becomes a placeholder element, in document order. The export wraps a
// token in a run of its own script (a font, a span with a language); where the run holds
// nothing else but marks, the placeholders stand outside it.
std::vector<Export::Token> Export::Tokenize() {
  // A token's first character shares its UTF-8 lead bytes with the marks' alphabet; the
  // drawings' tokens are one character each, of the block whose UTF-8 begins so.
  const std::string_view alphabetLead = std::string_view(markStart).substr(0, markStart.size() - 1);
  const std::string_view drawingLead = "\xEE";
  std::vector<xmlNode*> texts;  // in document order
  std::vector<xmlNode*> stack{body};
  while (!stack.empty()) {
    xmlNode* n = stack.back();
    stack.pop_back();
    const std::string_view text = View(n->content);
    if (n->type == XML_TEXT_NODE &&
        ((!alphabetLead.empty() && text.find(alphabetLead) != std::string_view::npos) ||
         text.find(drawingLead) != std::string_view::npos)) {
      texts.push_back(n);
    }
    if (n->type != XML_ELEMENT_NODE) continue;
    for (xmlNode* c = n->last; c != nullptr; c = c->prev) stack.push_back(c);
  }
  std::vector<Token> tokens;
  for (xmlNode* t : texts) {
    const std::string s(View(t->content));
    struct Piece {
      std::string text;
      std::optional<Token> token;  // none: text
    };
    std::vector<Piece> pieces;
    std::string rest;  // what is not a token nor a mark
    size_t from = 0;
    for (size_t i = 0; i < s.size();) {
      const size_t at = i;
      const auto decoded = DecodeToken(s, i, base);
      if (!decoded) {
        // Not a token: kept as text.
        const char32_t c = DecodeUtf8(s, i);
        if (c == kNotUtf8 || !InMarkAlphabet(c, base)) rest.append(s, at, i - at);
        continue;
      }
      Token token;
      token.kind = decoded->kind;
      token.number = decoded->number;
      if (at > from) pieces.push_back({s.substr(from, at - from), std::nullopt});
      pieces.push_back({"", token});
      from = i;
    }
    if (from < s.size()) pieces.push_back({s.substr(from), std::nullopt});
    xmlNode* holder = t;
    if (IsWhiteSpace(rest)) {
      while (holder->parent != nullptr && holder->parent != body &&
             holder->parent->children == holder && holder->next == nullptr &&
             (KindOf(holder->parent->name) & kEmptiable)) {
        holder = holder->parent;
      }
    }
    xmlNode* at = holder;
    for (Piece& piece : pieces) {
      const bool token = piece.token.has_value();
      xmlNode* node = token ? xmlNewDocNode(t->doc, nullptr, Xml("folivex-token"), nullptr)
                            : xmlNewDocTextLen(t->doc, Xml(piece.text.c_str()),
                                               static_cast<int>(piece.text.size()));
      LinkAfter(at, node);
      at = node;
      if (!token) continue;
      piece.token->placeholder = node;
      piece.token->block = BlockOf(node, body);
      tokens.push_back(*piece.token);
    }
    FreeNode(holder);
  }
  return tokens;
}

// A label's token becomes the label as text, in a span of its own with a space after it; the
// list item it stands in shows no number of the browser's, and the number that the export
// wrote itself before the token (the chapter numbering) goes. Marks stay where they are.
void Export::WriteLabel(const Token& token) {
  xmlNode* placeholder = token.placeholder;
  xmlNode* block = token.block;
  if (token.number > static_cast<int32_t>(added.labels.size())) return;
  const ListLabel& label = added.labels[static_cast<size_t>(token.number - 1)];
  if (label.replacesExportedNumber && block != nullptr) {
    std::vector<xmlNode*> earlier;
    bool done = false;
    TextBefore(block, placeholder, earlier, done);
    for (xmlNode* e : earlier) {
      const std::string marks = MarkCharacters(View(e->content), base);
      xmlNodeSetContentLen(e, Xml(marks.c_str()), static_cast<int>(marks.size()));
    }
  }
  xmlNode* span = xmlNewDocNode(placeholder->doc, nullptr, Xml("span"), nullptr);
  xmlSetProp(span, Xml("class"), Xml("folivex-label"));
  xmlAddChild(span, xmlNewDocText(placeholder->doc, Xml(label.text.c_str())));
  LinkAfter(placeholder, span);
  LinkAfter(span, xmlNewDocText(placeholder->doc, Xml(" ")));
  for (xmlNode* item = block; item != nullptr && item != body; item = item->parent) {
    if (item->type == XML_ELEMENT_NODE && (KindOf(item->name) & kListItem)) {
      AppendStyle(item, "list-style-type: none");
      break;
    }
  }
}

// A drawing's token stands at its anchor, beside the picture the export drew of it, in the
// same paragraph: the tokens of a paragraph take its pictures in order (but those of the
// objects the export names as they are named) and give them the drawings' texts as `alt`.
void Export::WriteDrawingTexts(const std::vector<Token>& tokens) {
  std::unordered_map<const xmlNode*, std::vector<xmlNode*>> drawings;  // pictures by block
  std::unordered_map<const xmlNode*, size_t> taken;
  for (const Token& token : tokens) {
    if (token.kind != DecodedToken::Kind::Drawing || token.block == nullptr ||
        token.number > static_cast<int32_t>(added.drawingTexts.size())) {
      continue;
    }
    auto found = drawings.find(token.block);
    if (found == drawings.end()) {
      std::vector<xmlNode*> pictures;
      std::vector<xmlNode*> stack{token.block};
      while (!stack.empty()) {  // in document order
        xmlNode* n = stack.back();
        stack.pop_back();
        const auto name = Attribute(n, "name");
        if (n != token.block && (KindOf(n->name) & kPicture) &&
            !(name && added.objectTexts.count(std::string(*name)))) {
          pictures.push_back(n);
        }
        for (xmlNode* c = n->last; c != nullptr; c = c->prev) {
          if (c->type == XML_ELEMENT_NODE) stack.push_back(c);
        }
      }
      found = drawings.emplace(token.block, std::move(pictures)).first;
    }
    size_t& next = taken[token.block];
    if (next >= found->second.size()) continue;
    const std::string& text = added.drawingTexts[static_cast<size_t>(token.number - 1)];
    xmlSetProp(found->second[next++], Xml("alt"), Xml(text.c_str()));
  }
}

// A phonetic guide's tokens stand around its run of text: the run becomes a <ruby> with the
// guide as its <rt>. Where the export put the two tokens apart (in different elements), the
// guide follows its run in parentheses.
void Export::WriteRubies(const std::vector<Token>& tokens) {
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& start = tokens[i];
    if (start.kind != DecodedToken::Kind::RubyStart ||
        start.number > static_cast<int32_t>(added.rubies.size())) {
      continue;
    }
    const Token* end = nullptr;
    for (size_t j = i + 1; j < tokens.size() && end == nullptr; ++j) {
      if (tokens[j].kind == DecodedToken::Kind::RubyEnd) end = &tokens[j];
      if (tokens[j].kind == DecodedToken::Kind::RubyStart) break;
    }
    if (end == nullptr) continue;
    xmlDoc* out = start.placeholder->doc;
    const std::string& guide = added.rubies[static_cast<size_t>(start.number - 1)];
    xmlNode* rt = xmlNewDocNode(out, nullptr, Xml("rt"), nullptr);
    xmlAddChild(rt, xmlNewDocText(out, Xml(guide.c_str())));
    if (start.placeholder->parent != end->placeholder->parent) {
      xmlNode* text = xmlNewDocText(out, Xml((" (" + guide + ")").c_str()));
      LinkAfter(end->placeholder, text);
      xmlFreeNode(rt);
      continue;
    }
    xmlNode* ruby = xmlNewDocNode(out, nullptr, Xml("ruby"), nullptr);
    LinkAfter(start.placeholder, ruby);
    while (ruby->next != nullptr && ruby->next != end->placeholder) {
      xmlNode* guided = ruby->next;
      xmlUnlinkNode(guided);
      xmlAddChild(ruby, guided);
    }
    xmlAddChild(ruby, rt);
  }
}

Export::Span Export::MakeSpan(std::vector<xmlNode*> nodes) {
  Span span;
  span.runHi.resize(nodes.size());
  span.runLo.resize(nodes.size());
  int32_t hi = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const NodeInfo* info = Info(nodes[i]);
    if (info != nullptr && info->lo != 0) hi = std::max(hi, info->hi);
    span.runHi[i] = hi;
  }
  int32_t lo = INT32_MAX;
  for (size_t i = nodes.size(); i-- > 0;) {
    const NodeInfo* info = Info(nodes[i]);
    if (info != nullptr && info->lo != 0) lo = std::min(lo, info->lo);
    span.runLo[i] = lo;
  }
  span.nodes = std::move(nodes);
  return span;
}

// An element with few children is cut by looking at each; one with many by binary search.
void Export::BuildSpans() {
  constexpr size_t kManyChildren = 32;
  std::vector<xmlNode*> stack;
  for (xmlNode* c = body->children; c != nullptr; c = c->next) stack.push_back(c);
  while (!stack.empty()) {
    xmlNode* e = stack.back();
    stack.pop_back();
    NodeInfo* info = Info(e);
    if (e->type != XML_ELEMENT_NODE || info == nullptr || (info->kind & kLeaf)) continue;
    std::vector<xmlNode*> children;
    for (xmlNode* c = e->children; c != nullptr; c = c->next) {
      children.push_back(c);
      stack.push_back(c);
    }
    if (children.size() > kManyChildren) {
      info->span = static_cast<int32_t>(spans.size());
      spans.push_back(MakeSpan(std::move(children)));
    }
  }
}

namespace {

// Copies the part of the body that pages first..last hold into another document.
class Cutter {
 public:
  Cutter(const Export& im, const ExportedPages::Page& page, xmlDoc* out)
      : im_(im), page_(&page), first_(page.first), last_(page.last), out_(out) {}

  void Content(xmlNode* parent) {
    const auto [begin, end] = im_.flow.Range(first_, last_, 0);
    for (size_t i = begin; i < end; ++i) Node(im_.flow.nodes[i], parent, false);

    // The footnotes whose text is on these pages: sorted by their first page, and few reach
    // over more than one.
    std::vector<const Export::Footnote*> notes;
    for (auto it = im_.footnotes.begin(); it != im_.footnotes.end() && it->page <= last_; ++it) {
      if (it->last >= first_) notes.push_back(&*it);
    }
    std::sort(notes.begin(), notes.end(), [](const Export::Footnote* x, const Export::Footnote* y) {
      return x->order < y->order;
    });
    for (const Export::Footnote* note : notes) Node(note->div, parent, false);

    const auto [eb, ee] = im_.endnotes.Range(first_, last_, 0);
    for (size_t i = eb; i < ee; ++i) Node(im_.endnotes.nodes[i], parent, false);
  }

  // The body's own attributes name pictures too (background).
  void BodyAttributes(xmlNode* copy) { Attributes(copy, 0); }

 private:
  bool InRange(int32_t p) const { return p >= first_ && p <= last_; }
  bool Overlaps(const NodeInfo& info) const {
    return info.lo != 0 && info.lo <= last_ && info.hi >= first_;
  }

  // Copies `n` under `parent` when it is on the pages (`all`: whatever its pages). Returns
  // whether what it copied holds something of these pages.
  bool Node(xmlNode* n, xmlNode* parent, bool all) {
    const NodeInfo* info = Export::Info(n);
    if (n->type == XML_ELEMENT_NODE) {
      if (!all && (info == nullptr || !Overlaps(*info))) return false;
      return Element(n, parent, all, false);
    }
    if (!all && (info == nullptr || !InRange(info->lo))) return false;
    if (n->type != XML_TEXT_NODE && n->type != XML_COMMENT_NODE) return false;
    xmlAddChild(parent, xmlDocCopyNode(n, out_, 1));
    return n->type == XML_TEXT_NODE && (info != nullptr ? info->leafy : false);
  }

  bool Element(xmlNode* e, xmlNode* parent, bool all, bool forced) {
    const NodeInfo* info = Export::Info(e);
    const uint16_t kind = info != nullptr ? info->kind : KindOf(e->name);
    xmlNode* copy = xmlDocCopyNode(e, out_, 2);
    xmlAddChild(parent, copy);
    Attributes(copy, kind);

    if (all || (kind & (kLeaf | kNoteSymbol))) {
      for (xmlNode* c = e->children; c != nullptr; c = c->next) Node(c, copy, true);
      return all || (kind & kLeaf) || InRange(info->lo);
    }
    bool held = false;
    if (kind & kRow) {
      for (xmlNode* c = e->children; c != nullptr; c = c->next) {
        if (c->type == XML_ELEMENT_NODE && (KindOf(c->name) & kCell)) {
          held |= Element(c, copy, false, true);
        } else {
          held |= Node(c, copy, false);
        }
      }
    } else {
      size_t from = 0;
      xmlNode* c = e->children;
      if (kind & kTable) {
        // Its columns always, its heading rows again on a page after its first.
        for (; c != nullptr; c = c->next, ++from) {
          const uint16_t k = c->type == XML_ELEMENT_NODE ? KindOf(c->name) : 0;
          if (k & (kRow | kRowGroup)) break;
          const NodeInfo* child = Export::Info(c);
          const bool repeated =
              (k & kHead) && info->lo < first_ && (child == nullptr || !Overlaps(*child));
          if ((k & kColumns) || repeated) {
            Element(c, copy, true, false);
          } else {
            held |= Node(c, copy, false);
          }
        }
      }
      bool listGoesOn = (kind & kOrderedList) != 0;
      bool firstRow = (kind & (kTable | kRowGroup)) != 0;
      auto child = [&](xmlNode* n) {
        const bool h = Node(n, copy, false);
        held |= h;
        if (firstRow && h && n->type == XML_ELEMENT_NODE && (KindOf(n->name) & kRow)) {
          firstRow = false;
          StandIns(n, copy->last);
        }
        if (listGoesOn && h && n->type == XML_ELEMENT_NODE && (KindOf(n->name) & kListItem)) {
          listGoesOn = false;
          const NodeInfo* item = Export::Info(n);
          if (!item->firstLi)
            xmlSetProp(copy, Xml("start"), Xml(std::to_string(item->number).c_str()));
        }
      };
      if (info->span >= 0) {
        const Export::Span& span = im_.spans[static_cast<size_t>(info->span)];
        const auto [b, end] = span.Range(first_, last_, from);
        for (size_t i = b; i < end; ++i) child(span.nodes[i]);
      } else {
        for (; c != nullptr; c = c->next) child(c);
      }
    }

    // Without a leaf here, it is here by its own page (an empty paragraph, a bookmark).
    const bool own = !info->leafy && InRange(info->lo);
    if (!held && !own && !forced) {
      FreeNode(copy);
      return false;
    }
    return held || own;
  }

  // The empty stand-ins of the cells that span into a group's first row on these pages from
  // rows before them.
  void StandIns(const xmlNode* row, xmlNode* rowCopy) {
    const auto it = im_.covers.find(row);
    if (it == im_.covers.end()) return;
    std::vector<xmlNode*> cells;
    for (xmlNode* c = rowCopy->children; c != nullptr; c = c->next) {
      if (c->type == XML_ELEMENT_NODE && (KindOf(c->name) & kCell)) cells.push_back(c);
    }
    for (const Export::Cover& cover : it->second) {
      xmlNode* standIn = xmlDocCopyNode(cover.cell, out_, 2);
      Attributes(standIn, kCell);
      if (cover.rows > 1) {
        xmlSetProp(standIn, Xml("rowspan"), Xml(std::to_string(cover.rows).c_str()));
      } else {
        xmlUnsetProp(standIn, Xml("rowspan"));
      }
      if (cover.before < cells.size()) {
        xmlAddPrevSibling(cells[cover.before], standIn);
      } else {
        xmlAddChild(rowCopy, standIn);
      }
    }
  }

  void Attributes(xmlNode* copy, uint16_t kind) {
    for (xmlAttr* a = copy->properties; a != nullptr; a = a->next) {
      const std::string_view name = View(a->name);
      if (name != "src" && name != "background") continue;
      const std::string value(a->children != nullptr ? View(a->children->content) : "");
      if (!page_->picture || !IsRelativeReference(value)) continue;
      const std::string renamed = page_->picture(value);
      if (!renamed.empty()) xmlSetProp(copy, a->name, Xml(renamed.c_str()));
    }
    if (kind & kPicture) {
      if (const auto name = Attribute(copy, "name")) {
        const auto& texts = im_.added.objectTexts;
        if (const auto it = texts.find(std::string(*name));
            it != texts.end() && !it->second.empty())
          xmlSetProp(copy, Xml("alt"), Xml(it->second.c_str()));
      }
    }
    if (kind & kLink) Link(copy);
  }

  void Link(xmlNode* copy) {
    const auto href = Attribute(copy, "href");
    if (!href || href->size() < 2 || href->front() != '#') return;
    const std::string target(href->substr(1));
    const int32_t page = im_.PageOf(target);
    if (page == 0 || InRange(page)) return;
    std::optional<std::string> to;
    if (page_->link) to = page_->link(target, page);
    if (to) {
      xmlSetProp(copy, Xml("href"), Xml(to->c_str()));
    } else {
      xmlUnsetProp(copy, Xml("href"));
    }
  }

  const Export& im_;
  const ExportedPages::Page* page_;
  int32_t first_;
  int32_t last_;
  xmlDoc* out_;
};

}  // namespace

struct ExportedPages::Impl : Export {};

ExportedPages::ExportedPages(const std::string& html, char32_t markBase, AddedTexts added)
    : impl_(std::make_unique<Impl>()) {
  impl_->base = markBase;
  impl_->added = std::move(added);
  impl_->Read(html);
}

ExportedPages::~ExportedPages() = default;

int32_t ExportedPages::LastMarkedPage() const {
  return impl_->lastMarked;
}

bool ExportedPages::HasContent(int32_t first, int32_t last) const {
  const auto& before = impl_->contentBefore;
  const int32_t top = static_cast<int32_t>(before.size()) - 1;
  first = std::max(first, 1);
  last = std::min(last, top - 1);
  if (first > last) return false;
  return before[static_cast<size_t>(last) + 1] > before[static_cast<size_t>(first)];
}

int32_t ExportedPages::PageOfTarget(const std::string& target) const {
  return impl_->PageOf(target);
}

std::string ExportedPages::Render(const Page& page) const {
  const Export& im = *impl_;
  DocPtr out(htmlNewDocNoDtD(nullptr, nullptr));
  if (!out) throw std::bad_alloc();
  xmlCreateIntSubset(out.get(), Xml("html"), nullptr, nullptr);
  xmlNode* html = im.root != nullptr ? xmlDocCopyNode(im.root, out.get(), 2)
                                     : xmlNewDocNode(out.get(), nullptr, Xml("html"), nullptr);
  xmlDocSetRootElement(out.get(), html);

  xmlNode* head = im.head != nullptr ? xmlDocCopyNode(im.head, out.get(), 1)
                                     : xmlNewDocNode(out.get(), nullptr, Xml("head"), nullptr);
  xmlAddChild(html, head);
  xmlNode* title = head->children;
  while (title != nullptr && !(title->type == XML_ELEMENT_NODE && NameIs(title, "title")))
    title = title->next;
  if (title == nullptr) {
    title = xmlNewDocNode(out.get(), nullptr, Xml("title"), nullptr);
    xmlAddChild(head, title);
  }
  while (title->children != nullptr) FreeNode(title->children);
  xmlAddChild(title, xmlNewDocText(out.get(), Xml(page.title.c_str())));

  Cutter cutter(im, page, out.get());
  xmlNode* body = xmlDocCopyNode(im.body, out.get(), 2);
  xmlAddChild(html, body);
  cutter.BodyAttributes(body);

  xmlNode* holder = body;
  if (page.frame) {
    const Frame& frame = *page.frame;
    xmlNode* table = xmlNewDocNode(out.get(), nullptr, Xml("table"), nullptr);
    if (frame.widthPixels > 0)
      xmlSetProp(table, Xml("width"), Xml(std::to_string(frame.widthPixels).c_str()));
    xmlSetProp(table, Xml("cellpadding"), Xml("0"));
    xmlSetProp(table, Xml("cellspacing"), Xml("0"));
    static const char* const kAlign[] = {"left", "center", "right"};
    if (frame.alignment >= 0 && frame.alignment <= 2)
      xmlSetProp(table, Xml("align"), Xml(kAlign[frame.alignment]));
    static const char* const kSides[] = {"top", "left", "bottom", "right"};
    std::string style;
    for (int i = 0; i < 4; ++i) {
      if (!frame.borders[i]) continue;
      if (!style.empty()) style += "; ";
      style += std::string("border-") + kSides[i] + ": 1px solid #000000";
    }
    if (!style.empty()) xmlSetProp(table, Xml("style"), Xml(style.c_str()));
    xmlAddChild(body, table);
    xmlNode* row = xmlNewDocNode(out.get(), nullptr, Xml("tr"), nullptr);
    xmlAddChild(table, row);
    holder = xmlNewDocNode(out.get(), nullptr, Xml("td"), nullptr);
    xmlAddChild(row, holder);
  }
  cutter.Content(holder);
  return Serialize(out.get());
}

}  // namespace fv::office
