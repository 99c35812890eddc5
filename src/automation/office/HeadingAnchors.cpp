#include "automation/office/HeadingAnchors.h"

#include <string_view>

#include "automation/office/ElementKinds.h"
#include "automation/office/HtmlText.h"
#include "automation/office/HtmlTree.h"
#include "automation/office/PageMarks.h"
#include "automation/office/Utf8.h"

namespace fv::office {

using namespace html;

namespace {

// Whether a text shows nothing once its marks go: white space and characters of the alphabet.
bool ShowsNothing(std::string_view text, char32_t base) {
  std::string rest;
  for (size_t i = 0; i < text.size();) {
    const size_t at = i;
    const char32_t c = DecodeUtf8(text, i);
    if (c == kNotUtf8 || base == 0 || !InMarkAlphabet(c, base)) rest.append(text, at, i - at);
  }
  return IsWhiteSpace(rest);
}

bool IsLabel(const xmlNode* n) {
  return NameIs(n, "span") && Attribute(n, "class") == std::string_view("folivex-label");
}

std::optional<std::string_view> AnchorName(const xmlNode* a) {
  for (const char* attribute : {"id", "name"}) {
    if (const auto name = Attribute(a, attribute); name && !name->empty()) return name;
  }
  return std::nullopt;
}

// Looks through what stands before the first text of `parent` for the export's anchor.
struct Search {
  char32_t base;
  xmlNode* label = nullptr;  // a list label passed on the way
  xmlNode* found = nullptr;
  bool stopped = false;

  void In(xmlNode* parent) {
    for (xmlNode* c = parent->children; c != nullptr && !found && !stopped; c = c->next) {
      if (c->type == XML_TEXT_NODE) {
        stopped = !ShowsNothing(View(c->content), base);
      } else if (c->type != XML_ELEMENT_NODE || NameIs(c, "folivex-token")) {
        continue;
      } else if (IsLabel(c)) {
        if (label == nullptr) label = c;
      } else if (NameIs(c, "a") && AnchorName(c)) {
        found = c;
      } else if (KindOf(c->name) & kInline) {
        In(c);
      } else {
        stopped = true;  // a picture, a line break, a block: the heading's start has passed
      }
    }
  }
};

}  // namespace

std::string HeadingId(int32_t number) {
  return "folivex-heading-" + std::to_string(number);
}

std::string AnchorHeading(xmlNode* body, xmlNode* block, xmlNode* token, int32_t number,
                          char32_t markBase) {
  if (block == nullptr || block == body) {
    const std::string id = HeadingId(number);
    xmlNode* a = xmlNewDocNode(token->doc, nullptr, Xml("a"), nullptr);
    xmlSetProp(a, Xml("id"), Xml(id.c_str()));
    LinkAfter(token, a);
    return id;
  }
  if (const auto id = Attribute(block, "id"); id && !id->empty()) return std::string(*id);
  Search search{markBase};
  search.In(block);
  if (search.found != nullptr) {
    const std::string name(*AnchorName(search.found));
    if (search.label == nullptr) return name;
    // A label put in before it would make it no longer the first thing of the heading: an
    // empty anchor moves ahead of the label (its text stays as it was).
    xmlChar* text = xmlNodeGetContent(search.found);
    const bool empty = text == nullptr || ShowsNothing(View(text), markBase);
    xmlFree(text);
    if (empty) {
      xmlUnlinkNode(search.found);
      xmlAddPrevSibling(search.label, search.found);
      return name;
    }
  }
  const std::string id = HeadingId(number);
  xmlSetProp(block, Xml("id"), Xml(id.c_str()));
  return id;
}

}  // namespace fv::office
