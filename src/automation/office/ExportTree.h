// The office's HTML export read into libxml2's tree, with what the cut knows of each node of
// its body (in the node's `_private`): the pages it is on, and for an element with many
// children an index that finds the children on given pages by binary search. The walk
// (PageWalk.h) fills it in, the cutter (PageCutter.h) reads it.
#pragma once

#include <libxml/tree.h>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "automation/office/HtmlTree.h"

namespace fv::office {

// What the cut knows of a node of the body.
struct NodeInfo {
  int32_t lo = 0;  // the lowest and highest page the node is on; 0: none (yet)
  int32_t hi = 0;
  int32_t number = 0;    // a list item's number
  int32_t span = -1;     // the index of its children's NodeSpan, for an element with many
  uint16_t kind = 0;     // ElementKinds.h
  bool leafy = false;    // holds a leaf (else it is on its pages by the empty-element rule)
  bool firstLi = false;  // the first item of its ordered list
};

// Nodes in export order, with what lets the first and last of them on given pages be found
// by binary search: the highest page so far and the lowest page from here on.
struct NodeSpan {
  std::vector<xmlNode*> nodes;
  std::vector<int32_t> runHi;
  std::vector<int32_t> runLo;

  // The nodes [begin, end) on pages first..last, looked for from `from` on.
  std::pair<size_t, size_t> Range(int32_t first, int32_t last, size_t from) const;
  // The span of `nodes`, which have their pages.
  static NodeSpan Of(std::vector<xmlNode*> nodes);
};

struct ExportTree {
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

  // Reads the export (UTF-8 HTML) whose marks are of the alphabet `markBase` (0: none).
  // Throws std::runtime_error when the bytes are not HTML with a body.
  ExportTree(const std::string& html, char32_t markBase);
  ExportTree(const ExportTree&) = delete;
  ExportTree& operator=(const ExportTree&) = delete;

  static NodeInfo* Info(const xmlNode* node) { return static_cast<NodeInfo*>(node->_private); }
  NodeInfo& NewInfo(xmlNode* node);

  // The page on which a link target stands (an `<a name>` or an `id`, also percent-encoded);
  // 0 when there is none.
  int32_t PageOf(std::string_view target) const;

  // Gives each element with many children, once they have their pages, the span that finds
  // those of given pages.
  void IndexChildren();

  html::DocPtr doc;
  xmlNode* root = nullptr;
  xmlNode* head = nullptr;
  xmlNode* body = nullptr;
  char32_t base = 0;
  std::string markStart;  // the marks' start character in UTF-8; empty without marks
  int32_t lastMarked = 1;
  int32_t bodyEnd = 1;
  std::deque<NodeInfo> infos;
  std::vector<NodeSpan> spans;
  NodeSpan flow;                    // the body's children but notes, header and footer
  NodeSpan endnotes;                // endnote divs
  std::vector<Footnote> footnotes;  // by page, then export order
  std::unordered_map<std::string, xmlNode*> targets;
  std::unordered_map<const xmlNode*, std::vector<Cover>> covers;  // by row
  std::vector<int32_t> contentBefore;  // contentBefore[p]: content leaves on pages before p
};

}  // namespace fv::office
