// HTML read into libxml2's tree and written back, with the few tree operations the readers of
// the office's export and of the page files need: names, attributes, a node put after another
// or taken out, text whose lines the export wrapped. No office here.
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fv::office::html {

struct DocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// Reads UTF-8 HTML with libxml2's HTML parser, quietly and without the network; null when
// the parser makes nothing of it or it is longer than the parser takes.
DocPtr Read(std::string_view bytes);

// The document as HTML, as libxml2 writes it without adding line breaks of its own.
std::string Serialize(xmlDoc* doc);

// libxml2's strings as ours and back.
inline std::string_view View(const xmlChar* s) {
  return s == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(s));
}
inline const xmlChar* Xml(const char* s) {
  return reinterpret_cast<const xmlChar*>(s);
}

inline bool NameIs(const xmlNode* node, std::string_view name) {
  return View(node->name) == name;
}

// An attribute's value as the parser left it (one text child); none when absent.
std::optional<std::string_view> Attribute(const xmlNode* node, std::string_view name);

// Adds a declaration to an element's `style`, after what it holds.
void AppendStyle(xmlNode* element, const char* declaration);

// Links `node` after `at` as it is: xmlAddNextSibling would merge two text nodes, and pieces
// of a text cut apart must stay apart.
void LinkAfter(xmlNode* at, xmlNode* node);

// Takes `node` out of its tree and frees it.
void FreeNode(xmlNode* node);

// Makes each line break inside the text under `root` the space it stands for (JoinLines), but
// in the elements that keep their white space (<pre>, <textarea>, <script>, <style>).
void JoinWrappedLines(xmlNode* root);

}  // namespace fv::office::html
