/*
 * Reads HTML bytes into a libxml2 document, writes one back as HTML, and offers the small node
 * edits done on such a tree. Read hands back an owning DocPtr. The other functions work on raw
 * nodes inside that document and never take ownership, except FreeNode, which frees what it is
 * given. JoinWrappedLines walks the tree with its own stack and rewrites text nodes in place
 * through JoinLines.
 */
#include "automation/office/HtmlTree.h"

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>

#include <climits>
#include <new>
#include <vector>

#include "automation/office/HtmlText.h"

namespace fv::office::html {

DocPtr Read(std::string_view bytes) {
  // htmlReadMemory takes an int length, so input longer than INT_MAX gives null rather than a
  // cut-off read.
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return nullptr;
  // NOERROR and NOWARNING keep the parser quiet, and NONET stops it from fetching anything over
  // the network.
  return DocPtr(htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, "UTF-8",
                               HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET));
}

std::string Serialize(xmlDoc* doc) {
  // Without an encoder the buffer holds the bytes libxml2 writes, unconverted.
  xmlOutputBuffer* buf = xmlAllocOutputBuffer(nullptr);
  if (buf == nullptr) throw std::bad_alloc();
  htmlDocContentDumpFormatOutput(buf, doc, nullptr, 0);
  // The content is copied out before xmlOutputBufferClose frees the buffer it lives in.
  std::string out(reinterpret_cast<const char*>(xmlOutputBufferGetContent(buf)),
                  xmlOutputBufferGetSize(buf));
  xmlOutputBufferClose(buf);
  return out;
}

std::optional<std::string_view> Attribute(const xmlNode* node, std::string_view name) {
  for (const xmlAttr* a = node->properties; a != nullptr; a = a->next) {
    // The first attribute with the name wins. An attribute with no value child, such as a bare
    // `disabled`, gives a present but empty value.
    if (View(a->name) != name) continue;
    if (a->children == nullptr) return std::string_view();
    return View(a->children->content);
  }
  return std::nullopt;
}

void AppendStyle(xmlNode* element, const char* declaration) {
  // The old value is copied into a string first, because xmlSetProp replaces the content that the
  // view pointed into; e.g. "color: red" plus "margin: 0" gives "color: red; margin: 0".
  const std::string style(Attribute(element, "style").value_or(""));
  const std::string joined = style.empty() ? declaration : style + "; " + declaration;
  xmlSetProp(element, Xml("style"), Xml(joined.c_str()));
}

void LinkAfter(xmlNode* at, xmlNode* node) {
  // `node` must not be linked anywhere else, since its old neighbours and parent are not updated.
  node->parent = at->parent;
  node->doc = at->doc;
  node->prev = at;
  node->next = at->next;
  if (at->next != nullptr) {
    at->next->prev = node;
  } else if (at->parent != nullptr) {
    at->parent->last = node;
  }
  at->next = node;
}

void FreeNode(xmlNode* node) {
  // Unlinking first leaves no parent or sibling pointing at the freed node or its freed children.
  xmlUnlinkNode(node);
  xmlFreeNode(node);
}

void JoinWrappedLines(xmlNode* root) {
  // An explicit stack keeps deep trees off the call stack.
  std::vector<xmlNode*> stack{root};
  while (!stack.empty()) {
    xmlNode* n = stack.back();
    stack.pop_back();
    for (xmlNode* c = n->children; c != nullptr; c = c->next) {
      if (c->type == XML_ELEMENT_NODE) {
        const std::string_view name = View(c->name);
        // These elements are not entered, so their text keeps its line breaks.
        if (name != "pre" && name != "textarea" && name != "script" && name != "style") {
          stack.push_back(c);
        }
        continue;
      }
      if (c->type != XML_TEXT_NODE) continue;
      const std::string_view text = View(c->content);
      // Text without a line break has nothing to join. Text that is only blanks, as between tags,
      // is left as it is.
      if (text.find('\n') == std::string_view::npos || IsWhiteSpace(text)) continue;
      const std::string joined = JoinLines(text);
      xmlNodeSetContentLen(c, Xml(joined.c_str()), static_cast<int>(joined.size()));
    }
  }
}

}  // namespace fv::office::html
