/*
 * Reads an office HTML export once and answers page questions from the parsed tree. The
 * constructor builds an ExportTree, joins wrapped lines, puts in the added texts (keeping each
 * heading's anchor), assigns nodes to pages with WalkPages, then indexes children. LastMarkedPage,
 * HasContent and PageOfTarget only read what the constructor left in the tree. Render builds a
 * fresh libxml2 document for each page range from copies of the export's html, head and body, then
 * fills it through CopyPages.
 */
#include "automation/office/ExportedPages.h"

#include <libxml/HTMLtree.h>

#include <algorithm>
#include <new>

#include "automation/office/ExportTree.h"
#include "automation/office/HtmlTree.h"
#include "automation/office/PageCutter.h"
#include "automation/office/PageWalk.h"

namespace fv::office {

using namespace html;

ExportedPages::ExportedPages(const std::string& html, char32_t markBase, const AddedTexts& added)
    : tree_(std::make_unique<ExportTree>(html, markBase)) {
  // The export wraps long lines of text where it likes, which moves when anything is added to
  // a paragraph: the text is taken as it shows, whatever the wrapping was.
  JoinWrappedLines(tree_->body);
  // Entry i holds the anchor of heading i + 1; an empty entry means the heading's token was not
  // found, which PlaceOfHeading reports as none.
  headingAnchors_ = PutAddedTexts(tree_->body, markBase, added);
  WalkPages(*tree_);
  tree_->IndexChildren();
}

ExportedPages::~ExportedPages() = default;

int32_t ExportedPages::LastMarkedPage() const {
  return tree_->lastMarked;
}

bool ExportedPages::HasContent(int32_t first, int32_t last) const {
  const auto& before = tree_->contentBefore;
  // contentBefore[p] counts content before page p, so a range has content when the count rises
  // across it. With size 5, top is 4 and last is clamped to 3, which keeps the index last + 1 in
  // bounds; HasContent(2, 9) then compares before[4] with before[2].
  const int32_t top = static_cast<int32_t>(before.size()) - 1;
  first = std::max(first, 1);
  last = std::min(last, top - 1);
  if (first > last) return false;
  return before[static_cast<size_t>(last) + 1] > before[static_cast<size_t>(first)];
}

int32_t ExportedPages::PageOfTarget(const std::string& target) const {
  return tree_->PageOf(target);
}

std::optional<ExportedPages::HeadingPlace> ExportedPages::PlaceOfHeading(int32_t heading) const {
  if (heading < 1 || heading > static_cast<int32_t>(headingAnchors_.size())) return std::nullopt;
  const std::string& id = headingAnchors_[static_cast<size_t>(heading - 1)];
  if (id.empty()) return std::nullopt;
  return HeadingPlace{id, tree_->PageOf(id)};
}

std::string ExportedPages::Render(const Page& page) const {
  const ExportTree& tree = *tree_;
  DocPtr out(htmlNewDocNoDtD(nullptr, nullptr));
  // htmlNewDocNoDtD gives null when it cannot allocate.
  if (!out) throw std::bad_alloc();
  xmlCreateIntSubset(out.get(), Xml("html"), nullptr, nullptr);
  // Option 2 copies the element with its attributes but not its children; the head below uses 1, a
  // full copy.
  xmlNode* html = tree.root != nullptr ? xmlDocCopyNode(tree.root, out.get(), 2)
                                       : xmlNewDocNode(out.get(), nullptr, Xml("html"), nullptr);
  xmlDocSetRootElement(out.get(), html);

  xmlNode* head = tree.head != nullptr ? xmlDocCopyNode(tree.head, out.get(), 1)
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

  xmlNode* body = xmlDocCopyNode(tree.body, out.get(), 2);
  xmlAddChild(html, body);
  // With a frame, the pages' content goes into the table's one cell, else straight into the copied
  // body.
  xmlNode* holder = page.frame ? AddFrameTable(body, *page.frame) : body;
  CopyPages(tree, page, body, holder);
  return Serialize(out.get());
}

}  // namespace fv::office
