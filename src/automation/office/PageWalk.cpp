#include "automation/office/PageWalk.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/office/ElementKinds.h"
#include "automation/office/HtmlText.h"
#include "automation/office/HtmlTree.h"
#include "automation/office/PageMarks.h"

namespace fv::office {

using namespace html;

namespace {

// sdfootnoteN, sdendnoteN: the ids of the notes' divs.
bool IsNote(std::string_view id, std::string_view prefix) {
  if (id.size() <= prefix.size() || id.substr(0, prefix.size()) != prefix) return false;
  return std::all_of(id.begin() + static_cast<ptrdiff_t>(prefix.size()), id.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// Gives each node of the body its pages, in one pass in export order, and takes the marks out.
class Walker {
 public:
  Walker(ExportTree& tree, std::vector<int32_t>& content) : tree_(tree), content_(content) {}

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
      NodeInfo& info = tree_.NewInfo(c);
      info.lo = info.hi = cur_;
    }
    return next;
  }

  // Returns whether the element went away: an inline element that held nothing but marks.
  bool Element(xmlNode* e) {
    NodeInfo& info = tree_.NewInfo(e);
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
        auto& covers = tree_.covers[row];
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
      NodeInfo* item = ExportTree::Info(c);
      if (c->type != XML_ELEMENT_NODE || item == nullptr || !(item->kind & kListItem)) continue;
      if (const auto value = Attribute(c, "value")) n = ParseNumber(*value).value_or(n);
      item->number = n++;
      item->firstLi = first;
      first = false;
    }
  }

  // Link targets: an `<a name>`, any element's `id`; the first of a name wins.
  void Register(xmlNode* e) {
    const NodeInfo* info = ExportTree::Info(e);
    if (const auto id = Attribute(e, "id"); id && !id->empty()) tree_.targets.emplace(*id, e);
    if (info->kind & kLink) {
      if (const auto name = Attribute(e, "name"); name && !name->empty())
        tree_.targets.emplace(*name, e);
    }
  }

  // A text node: its marks go, and it is cut where a mark stood so that each piece is on one
  // page.
  xmlNode* TextNode(xmlNode* t, bool* removed) {
    const std::string_view s = View(t->content);
    if (tree_.base == 0 || s.find(tree_.markStart) == std::string_view::npos) {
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
    for (size_t at; (at = s.find(tree_.markStart, search)) != std::string_view::npos;) {
      size_t end = at;
      const auto page = DecodeMark(s, end, tree_.base);
      if (!page) {
        search = at + tree_.markStart.size();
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
    NodeInfo& info = tree_.NewInfo(t);
    if (IsWhiteSpace(View(t->content))) {
      info.lo = info.hi = cur_;
    } else {
      Leaf(t, cur_, true);
    }
  }

  void Leaf(xmlNode* node, int32_t page, bool content) {
    ResolvePending(blockStart_, page);
    Touch(node, page);
    for (xmlNode* n = node; n != nullptr && n != tree_.body; n = n->parent) {
      NodeInfo* info = ExportTree::Info(n);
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
    for (xmlNode* n = node; n != nullptr && n != tree_.body; n = n->parent) {
      NodeInfo* info = ExportTree::Info(n);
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

  ExportTree& tree_;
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

void WalkPages(ExportTree& tree) {
  std::vector<int32_t> content;
  Walker walker(tree, content);
  std::vector<xmlNode*> footnoteDivs, endnoteDivs;
  walker.Flow(tree.body, footnoteDivs, endnoteDivs);
  tree.bodyEnd = walker.Current();
  std::vector<xmlNode*> flowNodes;
  for (xmlNode* c = tree.body->children; c != nullptr; c = c->next) {
    if (Walker::SetAside(c) == Walker::Aside::kNone) flowNodes.push_back(c);
  }

  for (size_t i = 0; i < footnoteDivs.size(); ++i) {
    xmlNode* div = footnoteDivs[i];
    // sdfootnoteN's anchor is sdfootnoteNanc; without one it ends the body.
    const std::string anchor = std::string(Attribute(div, "id").value_or("")) + "anc";
    const auto target = tree.targets.find(anchor);
    const int32_t page =
        target != tree.targets.end() ? ExportTree::Info(target->second)->lo : tree.bodyEnd;
    walker.Note(div, page);
    const NodeInfo* info = ExportTree::Info(div);
    const int32_t first = info != nullptr && info->lo != 0 ? info->lo : page;
    tree.footnotes.push_back({first, std::max(first, info != nullptr ? info->hi : page), i, div});
  }
  std::stable_sort(
      tree.footnotes.begin(), tree.footnotes.end(),
      [](const ExportTree::Footnote& a, const ExportTree::Footnote& b) { return a.page < b.page; });
  int32_t endnotePage = tree.bodyEnd;
  for (xmlNode* div : endnoteDivs) {
    walker.Note(div, endnotePage);
    endnotePage = walker.Current();
  }
  tree.lastMarked = walker.LastMarked();
  tree.flow = NodeSpan::Of(std::move(flowNodes));
  tree.endnotes = NodeSpan::Of(std::move(endnoteDivs));

  auto& before = tree.contentBefore;
  before.assign(static_cast<size_t>(tree.lastMarked) + 2, 0);
  for (size_t p = 1; p < before.size(); ++p)
    before[p] = before[p - 1] + (p - 1 < content.size() ? content[p - 1] : 0);
}

}  // namespace fv::office
