/*
 * Gives an element's ElementKind bits by its name from a table built on the first call and kept
 * for the program's life. Names must match exactly as listed; any other name, and a null one,
 * gives 0.
 */
#include "automation/office/ElementKinds.h"

#include <string_view>
#include <unordered_map>

namespace fv::office {

uint16_t KindOf(const xmlChar* name) {
  // The keys are views of string literals, which live as long as the program.
  static const std::unordered_map<std::string_view, uint16_t> kinds = [] {
    std::unordered_map<std::string_view, uint16_t> k;
    for (const char* n : {"br", "hr"}) k[n] = kLeaf;
    for (const char* n : {"input", "select", "textarea", "object", "embed", "iframe"})
      k[n] = kLeaf | kContent;
    // For example img gets kLeaf | kContent | kPicture, that is 1 + 2 + 4096 = 4099.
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
  // Checked after the table is built, so a null name still builds it once.
  if (name == nullptr) return 0;
  const auto it = kinds.find(reinterpret_cast<const char*>(name));
  return it == kinds.end() ? 0 : it->second;
}

}  // namespace fv::office
