/*
 * Copies the nodes of an exported HTML tree that fall on a page range into a page file's document,
 * using the page information (lo, hi, kind, span) the ExportTree keeps for each node. CopyPages
 * makes one Cutter per page file, sets the body's attributes, then has Content walk the body flow,
 * the footnotes and the endnotes, each narrowed to the pages by a range lookup. Node decides by
 * page whether a node is taken. Element copies an element shallowly, recurses into its children,
 * and frees the copy again when nothing of the pages ended up in it. Attributes and Link rewrite
 * picture references and links to other pages through the page's callbacks.
 */
#include "automation/office/PageCutter.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "automation/office/ElementKinds.h"
#include "automation/office/HtmlText.h"
#include "automation/office/HtmlTree.h"

namespace fv::office {

using namespace html;

namespace {

// Copies the part of the body that pages first..last hold into another document.
class Cutter {
 public:
  // first_ and last_ are the page range of the file being written; out_ is the document every copy
  // is made in.
  Cutter(const ExportTree& tree, const ExportedPages::Page& page, xmlDoc* out)
      : tree_(tree), page_(&page), first_(page.first), last_(page.last), out_(out) {}

  void Content(xmlNode* parent) {
    // Range gives the half-open index span of the top-level flow nodes that touch pages
    // first_..last_, searched from index 0.
    const auto [begin, end] = tree_.flow.Range(first_, last_, 0);
    for (size_t i = begin; i < end; ++i) Node(tree_.flow.nodes[i], parent, false);

    // The footnotes whose text is on these pages: sorted by their first page, and few reach
    // over more than one.
    std::vector<const ExportTree::Footnote*> notes;
    // The walk stops at the first footnote whose first page lies past last_, and keeps those whose
    // last page reaches first_: for pages 4..6, a note from page 3 to page 5 passes both tests and
    // is copied. Sorting by order then puts them back in document order.
    for (auto it = tree_.footnotes.begin(); it != tree_.footnotes.end() && it->page <= last_;
         ++it) {
      if (it->last >= first_) notes.push_back(&*it);
    }
    std::sort(notes.begin(), notes.end(),
              [](const ExportTree::Footnote* x, const ExportTree::Footnote* y) {
                return x->order < y->order;
              });
    for (const ExportTree::Footnote* note : notes) Node(note->div, parent, false);

    const auto [eb, ee] = tree_.endnotes.Range(first_, last_, 0);
    for (size_t i = eb; i < ee; ++i) Node(tree_.endnotes.nodes[i], parent, false);
  }

  // The body's own attributes name pictures too (background).
  void BodyAttributes(xmlNode* copy) { Attributes(copy, 0); }

 private:
  bool InRange(int32_t p) const { return p >= first_ && p <= last_; }
  // A lo of 0 marks a node without a page, which never overlaps any range.
  bool Overlaps(const NodeInfo& info) const {
    return info.lo != 0 && info.lo <= last_ && info.hi >= first_;
  }

  // Copies `n` under `parent` when it is on the pages (`all`: whatever its pages). Returns
  // whether what it copied holds something of these pages.
  bool Node(xmlNode* n, xmlNode* parent, bool all) {
    // Elements are taken when their pages overlap the range, text and comments only when their
    // first page lies in it; any other node type is never copied, and only leafy text counts as
    // holding something.
    const NodeInfo* info = ExportTree::Info(n);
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
    const NodeInfo* info = ExportTree::Info(e);
    const uint16_t kind = info != nullptr ? info->kind : KindOf(e->name);
    // Mode 2 copies the element with its attributes but without its children, which are added one
    // by one below.
    xmlNode* copy = xmlDocCopyNode(e, out_, 2);
    xmlAddChild(parent, copy);
    Attributes(copy, kind);

    // Leaves and note symbols are copied whole, their inner nodes not being cut by page.
    if (all || (kind & (kLeaf | kNoteSymbol))) {
      for (xmlNode* c = e->children; c != nullptr; c = c->next) Node(c, copy, true);
      return all || (kind & kLeaf) || InRange(info->lo);
    }
    bool held = false;
    // Each cell of the row is copied as forced, so it stays even when empty and the row keeps its
    // shape; the row's other children are cut by page as usual.
    if (kind & kRow) {
      for (xmlNode* c = e->children; c != nullptr; c = c->next) {
        if (c->type == XML_ELEMENT_NODE && (KindOf(c->name) & kCell)) {
          held |= Element(c, copy, false, true);
        } else {
          held |= Node(c, copy, false);
        }
      }
    } else {
      // from counts the table's leading children (columns, headings) so that the span lookup below
      // begins after them.
      size_t from = 0;
      xmlNode* c = e->children;
      if (kind & kTable) {
        // Its columns always, its heading rows again on a page after its first.
        for (; c != nullptr; c = c->next, ++from) {
          const uint16_t k = c->type == XML_ELEMENT_NODE ? KindOf(c->name) : 0;
          if (k & (kRow | kRowGroup)) break;
          const NodeInfo* child = ExportTree::Info(c);
          // A heading row is repeated only when the table began before these pages and the heading
          // itself is not on them; otherwise it is cut by page like any other child.
          const bool repeated =
              (k & kHead) && info->lo < first_ && (child == nullptr || !Overlaps(*child));
          if ((k & kColumns) || repeated) {
            Element(c, copy, true, false);
          } else {
            held |= Node(c, copy, false);
          }
        }
      }
      // Only the first held list item is looked at: when it is not the list's first li, start is
      // set to its number, so a list whose first item here is number 4 starts at 4.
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
          const NodeInfo* item = ExportTree::Info(n);
          if (!item->firstLi)
            xmlSetProp(copy, Xml("start"), Xml(std::to_string(item->number).c_str()));
        }
      };
      // A node with a span index has its children indexed by page, so only those in range are
      // visited; otherwise every child from c is walked.
      if (info->span >= 0) {
        const NodeSpan& span = tree_.spans[static_cast<size_t>(info->span)];
        const auto [b, end] = span.Range(first_, last_, from);
        for (size_t i = b; i < end; ++i) child(span.nodes[i]);
      } else {
        for (; c != nullptr; c = c->next) child(c);
      }
    }

    // Without a leaf here, it is here by its own page (an empty paragraph, a bookmark).
    const bool own = !info->leafy && InRange(info->lo);
    // A forced cell is kept even when empty; any other copy that holds nothing and is not here by
    // its own page is freed, and its parent is told false.
    if (!held && !own && !forced) {
      FreeNode(copy);
      return false;
    }
    return held || own;
  }

  // The empty stand-ins of the cells that span into a group's first row on these pages from
  // rows before them.
  void StandIns(const xmlNode* row, xmlNode* rowCopy) {
    // covers maps a row of the export to the cells of earlier rows whose rowspan reaches into it.
    const auto it = tree_.covers.find(row);
    if (it == tree_.covers.end()) return;
    std::vector<xmlNode*> cells;
    for (xmlNode* c = rowCopy->children; c != nullptr; c = c->next) {
      if (c->type == XML_ELEMENT_NODE && (KindOf(c->name) & kCell)) cells.push_back(c);
    }
    for (const ExportTree::Cover& cover : it->second) {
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

  // Only src and background values that are relative references are passed to page_->picture, and
  // an empty answer keeps the old value; links then have their href looked at.
  void Attributes(xmlNode* copy, uint16_t kind) {
    for (xmlAttr* a = copy->properties; a != nullptr; a = a->next) {
      const std::string_view name = View(a->name);
      if (name != "src" && name != "background") continue;
      const std::string value(a->children != nullptr ? View(a->children->content) : "");
      if (!page_->picture || !IsRelativeReference(value)) continue;
      const std::string renamed = page_->picture(value);
      if (!renamed.empty()) xmlSetProp(copy, a->name, Xml(renamed.c_str()));
    }
    if (kind & kLink) Link(copy);
  }

  void Link(xmlNode* copy) {
    const auto href = Attribute(copy, "href");
    // Only links inside the document ("#name" with a name) are handled; a target with no known
    // page (0), or one on these pages, keeps its href.
    if (!href || href->size() < 2 || href->front() != '#') return;
    const std::string target(href->substr(1));
    const int32_t page = tree_.PageOf(target);
    if (page == 0 || InRange(page)) return;
    std::optional<std::string> to;
    // Without a link callback, or when it gives nothing, the href is removed.
    if (page_->link) to = page_->link(target, page);
    if (to) {
      xmlSetProp(copy, Xml("href"), Xml(to->c_str()));
    } else {
      xmlUnsetProp(copy, Xml("href"));
    }
  }

  const ExportTree& tree_;
  const ExportedPages::Page* page_;
  int32_t first_;
  int32_t last_;
  xmlDoc* out_;
};

}  // namespace

void CopyPages(const ExportTree& tree, const ExportedPages::Page& page, xmlNode* bodyCopy,
               xmlNode* holder) {
  // The output document is taken from bodyCopy, so holder must be a node of that same document.
  Cutter cutter(tree, page, bodyCopy->doc);
  cutter.BodyAttributes(bodyCopy);
  cutter.Content(holder);
}

}  // namespace fv::office
