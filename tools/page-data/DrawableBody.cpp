/*
 * Parses page HTML, collects the CSS of every <style> element in the whole tree (the head
 * included) into one string, then cleans the first <body> in place and serializes its children as
 * the drawable HTML. Styles are collected before Clean runs, because Clean takes <style> elements
 * out along with the other kRemoved names. Clean walks the subtree once. Removed elements go with
 * everything they hold, and unwrapped ones leave their cleaned children in their place. Comments
 * and processing instructions go, and every other element has its attributes filtered by
 * CleanAttributes, which passes style values through SafeCss.
 */
#include "DrawableBody.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <regex>
#include <stdexcept>
#include <vector>

#include <libxml/HTMLtree.h>

#include "automation/office/HtmlText.h"
#include "automation/office/HtmlTree.h"

namespace fv::pagedata {
namespace {

namespace html = office::html;

// Elements that run, embed, submit or redirect: taken out with all they hold.
constexpr std::array kRemoved = {"script", "noscript", "iframe", "frame",  "frameset",
                                 "object", "applet",   "button", "select", "textarea",
                                 "style",  "template", "svg",    "math",   "portal"};
// Such elements that HTML makes empty, and the parser may make hold what follows them: they
// go, and what they hold stays. A form goes the same way.
constexpr std::array kUnwrapped = {"embed", "input", "base", "meta", "link", "form"};
// Attributes that name a resource the browser fetches by itself.
constexpr std::array kResources = {"src", "background", "poster", "lowsrc", "dynsrc", "data"};
// Attributes that name where a click or a submission goes.
constexpr std::array kAddresses = {"href", "action", "formaction", "xlink:href", "codebase"};

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Lowers `name` once and compares it with each entry, so "SCRIPT" and "Script" both match the
// lowercase lists.
bool NameIn(std::string_view name, const auto& names) {
  const std::string lower = Lower(name);
  return std::any_of(std::begin(names), std::end(names),
                     [&lower](const char* n) { return lower == n; });
}

// An address that runs script or makes a document of its own when followed. Browsers skip
// white space and control characters anywhere in the scheme ("java\tscript:").
bool RunsSomething(std::string_view address) {
  // Every byte at or below the space is dropped and the rest is lowered before the prefix test, so
  // " JaVa\nScript:x" is read as "javascript:x". Bytes above 0x7F are kept.
  std::string squeezed;
  for (unsigned char c : address) {
    if (c > ' ') squeezed += static_cast<char>(std::tolower(c));
  }
  return squeezed.starts_with("javascript:") || squeezed.starts_with("vbscript:") ||
         squeezed.starts_with("data:");
}

// CSS without @import and with every url() that leaves the folder made `none`.
std::string SafeCss(const std::string& css) {
  static const std::regex imports(R"(@import[^;]*;?)", std::regex::icase);
  // Group 1 is an optional quote that \1 must repeat to close the url; group 2, the address,
  // cannot hold a quote or ')'.
  static const std::regex urls(R"(url\(\s*(['"]?)([^'")]*)\1\s*\))", std::regex::icase);
  const std::string withoutImports = std::regex_replace(css, imports, "");
  std::string out;
  auto last = withoutImports.cbegin();
  // Text between matches is copied as it stands. Each whole url(...) is kept, its spaces and
  // quotes included, only when html::IsRelativeReference accepts its address and RunsSomething
  // does not; otherwise it becomes none.
  for (std::sregex_iterator it(withoutImports.begin(), withoutImports.end(), urls), end; it != end;
       ++it) {
    const std::smatch& match = *it;
    out.append(last, match[0].first);
    out += html::IsRelativeReference(match[2].str()) && !RunsSomething(match[2].str())
               ? match[0].str()
               : std::string("none");
    last = match[0].second;
  }
  // The tail after the last match, or all of the text when nothing matched.
  out.append(last, withoutImports.cend());
  return out;
}

std::string TextOf(const xmlNode* node) {
  std::string text;
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->content != nullptr) text += html::View(child->content);
  }
  return text;
}

void CleanAttributes(xmlNode* element) {
  // `next` is read first because xmlRemoveProp frees `a`.
  for (xmlAttr* a = element->properties; a != nullptr;) {
    xmlAttr* next = a->next;
    const std::string name = Lower(html::View(a->name));
    // Only the attribute's first child node is read as its value; an attribute with no children
    // reads as empty.
    const std::string value =
        a->children != nullptr ? std::string(html::View(a->children->content)) : std::string();
    // Any name starting with "on" goes, which covers every event-handler attribute.
    bool drop = name.starts_with("on") || name == "srcset" || name == "formaction";
    // For resource names this verdict replaces the one above. The address check below only adds to
    // it, so an absolute href stays and a javascript: href goes.
    if (NameIn(name, kResources)) drop = !html::IsRelativeReference(value) || RunsSomething(value);
    if (NameIn(name, kAddresses)) drop = drop || RunsSomething(value);
    if (drop) {
      xmlRemoveProp(a);
    } else if (name == "style") {
      xmlSetProp(element, a->name, html::Xml(SafeCss(value).c_str()));
    }
    a = next;
  }
}

// Makes `node`'s subtree safe.
void Clean(xmlNode* node) {
  // `next` is read before the child is freed or unwrapped. Hoisted children land before `child`,
  // so this loop does not visit them again.
  for (xmlNode* child = node->children; child != nullptr;) {
    xmlNode* next = child->next;
    if (child->type == XML_ELEMENT_NODE) {
      if (NameIn(html::View(child->name), kRemoved)) {
        html::FreeNode(child);
      } else if (NameIn(html::View(child->name), kUnwrapped)) {
        Clean(child);
        for (xmlNode* held = child->children; held != nullptr;) {
          xmlNode* after = held->next;
          xmlUnlinkNode(held);
          xmlAddPrevSibling(child, held);
          held = after;
        }
        html::FreeNode(child);
      } else {
        CleanAttributes(child);
        Clean(child);
      }
    } else if (child->type == XML_COMMENT_NODE || child->type == XML_PI_NODE) {
      html::FreeNode(child);
    }
    child = next;
  }
}

// Depth-first in document order. A <style>'s own children are not searched, and each style's CSS
// is followed by a newline.
void CollectStyles(const xmlNode* node, std::string& styles) {
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    if (html::NameIs(child, "style")) {
      styles += SafeCss(TextOf(child));
      styles += '\n';
    } else {
      CollectStyles(child, styles);
    }
  }
}

}  // namespace

DrawableBody ReadDrawableBody(std::string_view bytes) {
  const html::DocPtr doc = html::Read(bytes);
  xmlNode* root = doc != nullptr ? xmlDocGetRootElement(doc.get()) : nullptr;
  if (root == nullptr) throw std::runtime_error("the page file is not HTML that can be read");
  DrawableBody drawable;
  CollectStyles(root, drawable.styles);
  xmlNode* body = nullptr;
  for (xmlNode* n = root->children; n != nullptr && body == nullptr; n = n->next) {
    if (n->type == XML_ELEMENT_NODE && html::NameIs(n, "body")) body = n;
  }
  if (body == nullptr) return drawable;
  // The body's own attributes never pass through CleanAttributes; only lang and dir are taken from
  // it.
  drawable.lang = html::Attribute(body, "lang").value_or("");
  drawable.dir = html::Attribute(body, "dir").value_or("");
  Clean(body);
  xmlOutputBuffer* out = xmlAllocOutputBuffer(nullptr);
  if (out == nullptr) throw std::bad_alloc();
  // The <body> tag itself is not written, and format 0 adds no indentation.
  for (xmlNode* child = body->children; child != nullptr; child = child->next) {
    htmlNodeDumpFormatOutput(out, doc.get(), child, nullptr, 0);
  }
  // Content and size are read before the buffer is closed, since closing releases them.
  drawable.body.assign(reinterpret_cast<const char*>(xmlOutputBufferGetContent(out)),
                       xmlOutputBufferGetSize(out));
  xmlOutputBufferClose(out);
  return drawable;
}

}  // namespace fv::pagedata
