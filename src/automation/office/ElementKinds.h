// What an HTML element of the export is to the cut into pages, by its name: whether it decides
// a page by itself, shows something, is part of a paragraph's text, or is a part of a table
// or a list that the cut treats in a way of its own.
#pragma once

#include <libxml/tree.h>

#include <cstdint>

namespace fv::office {

enum ElementKind : uint16_t {
  kLeaf = 1 << 0,       // decides a page by itself
  kContent = 1 << 1,    // a leaf that shows something (ExportedPages::HasContent)
  kEmptiable = 1 << 2,  // goes when the removal of marks leaves it empty
  kInline = 1 << 3,     // part of a paragraph's text
  kCell = 1 << 4,
  kRow = 1 << 5,
  kTable = 1 << 6,
  kHead = 1 << 7,      // thead
  kRowGroup = 1 << 8,  // tbody, tfoot
  kColumns = 1 << 9,   // col, colgroup
  kOrderedList = 1 << 10,
  kListItem = 1 << 11,
  kPicture = 1 << 12,     // img
  kLink = 1 << 13,        // a
  kNoteSymbol = 1 << 14,  // a note's number before its text: copied whole, on its text's page
};

// The kinds of the element named `name` (ElementKind bits); 0 for any other element.
uint16_t KindOf(const xmlChar* name);

}  // namespace fv::office
