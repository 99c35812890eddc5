/*
 * Reads the export into libxml2's tree and finds its head and body among the root's direct
 * children. Each body node's NodeInfo lives in a deque so that the pointer kept in the node's
 * `_private` stays valid as more are added. NodeSpan keeps, for nodes in order, the highest page
 * so far and the lowest page from there on; both only grow, so two binary searches find the nodes
 * on given pages. IndexChildren runs once the pages are known and gives each element with more
 * than 32 children such a span.
 */
#include "automation/office/ExportTree.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "automation/office/ElementKinds.h"
#include "automation/office/HtmlText.h"
#include "automation/office/PageMarks.h"
#include "automation/office/Utf8.h"

namespace fv::office {

// runHi grows, so lower_bound finds the first node whose pages so far reach `first`; runLo grows,
// so upper_bound finds the first node from which every page lies after `last`. For runHi
// {1,1,2,3}, runLo {1,1,2,3} and pages 2..2 the nodes are [2, 3). The end is raised to the
// beginning so a miss gives an empty range.
std::pair<size_t, size_t> NodeSpan::Range(int32_t first, int32_t last, size_t from) const {
  const auto b = std::lower_bound(runHi.begin() + static_cast<ptrdiff_t>(from), runHi.end(), first);
  const auto e = std::upper_bound(runLo.begin(), runLo.end(), last);
  const auto begin = static_cast<size_t>(b - runHi.begin());
  return {begin, std::max(begin, static_cast<size_t>(e - runLo.begin()))};
}

NodeSpan NodeSpan::Of(std::vector<xmlNode*> nodes) {
  NodeSpan span;
  span.runHi.resize(nodes.size());
  span.runLo.resize(nodes.size());
  int32_t hi = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const NodeInfo* info = ExportTree::Info(nodes[i]);
    // Nodes with no page yet keep the value of the one before, so runHi starts at 0 and trailing
    // pageless nodes get INT32_MAX in runLo.
    if (info != nullptr && info->lo != 0) hi = std::max(hi, info->hi);
    span.runHi[i] = hi;
  }
  int32_t lo = INT32_MAX;
  for (size_t i = nodes.size(); i-- > 0;) {
    const NodeInfo* info = ExportTree::Info(nodes[i]);
    if (info != nullptr && info->lo != 0) lo = std::min(lo, info->lo);
    span.runLo[i] = lo;
  }
  span.nodes = std::move(nodes);
  return span;
}

ExportTree::ExportTree(const std::string& html, char32_t markBase) : base(markBase) {
  // Exports larger than INT_MAX bytes are refused before they are read.
  if (html.size() > static_cast<size_t>(INT_MAX)) throw std::runtime_error("export too large");
  doc = html::Read(html);
  if (!doc) throw std::runtime_error("the office's HTML export cannot be read");
  root = xmlDocGetRootElement(doc.get());
  // Only the root's direct children are looked at, and the first head and the first body found are
  // kept.
  for (xmlNode* c = root != nullptr ? root->children : nullptr; c != nullptr; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    if (head == nullptr && html::NameIs(c, "head")) head = c;
    if (body == nullptr && html::NameIs(c, "body")) body = c;
  }
  if (body == nullptr) throw std::runtime_error("the office's HTML export has no body");
  if (base != 0) AppendUtf8(markStart, MarkStart(base));
}

NodeInfo& ExportTree::NewInfo(xmlNode* node) {
  infos.emplace_back();
  // A deque keeps its elements in place when one is added at its end, which the pointer in
  // `_private` relies on.
  node->_private = &infos.back();
  return infos.back();
}

int32_t ExportTree::PageOf(std::string_view target) const {
  auto it = targets.find(std::string(target));
  // A target not found as written is looked for once more percent-decoded, and only when it holds
  // '%'.
  if (it == targets.end() && target.find('%') != std::string_view::npos)
    it = targets.find(html::PercentDecoded(target));
  // 0 for an unknown target, else the lowest page of the node that bears it.
  return it == targets.end() ? 0 : Info(it->second)->lo;
}

// An element with few children is cut by looking at each; one with many by binary search.
void ExportTree::IndexChildren() {
  constexpr size_t kManyChildren = 32;
  std::vector<xmlNode*> stack;
  // The walk starts at the body's children, so the body itself gets no span.
  for (xmlNode* c = body->children; c != nullptr; c = c->next) stack.push_back(c);
  while (!stack.empty()) {
    xmlNode* e = stack.back();
    stack.pop_back();
    NodeInfo* info = Info(e);
    // Leaves and nodes without info are not descended into, so nothing below them gets a span.
    if (e->type != XML_ELEMENT_NODE || info == nullptr || (info->kind & kLeaf)) continue;
    std::vector<xmlNode*> children;
    for (xmlNode* c = e->children; c != nullptr; c = c->next) {
      children.push_back(c);
      stack.push_back(c);
    }
    if (children.size() > kManyChildren) {
      info->span = static_cast<int32_t>(spans.size());
      spans.push_back(NodeSpan::Of(std::move(children)));
    }
  }
}

}  // namespace fv::office
