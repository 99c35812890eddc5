// The cut itself: the part of the export's body that given pages hold, copied into a page's
// file. Each node of those pages comes with its ancestors cloned (same element, same
// attributes); a row keeps all its cells, a table its columns and, on a later page, its
// heading rows; a numbered list goes on with its numbers; the pages' footnotes and endnotes
// follow their text. References to pictures and links to other pages are what the page's
// callbacks make of them.
#pragma once

#include <libxml/tree.h>

#include "automation/office/ExportTree.h"
#include "automation/office/ExportedPages.h"

namespace fv::office {

// Copies the part of the body of `tree` that pages page.first..page.last hold under `holder`
// (the page file's body, or the cell of its frame table), and the body's own attributes onto
// `bodyCopy`, both nodes of the page file's document.
void CopyPages(const ExportTree& tree, const ExportedPages::Page& page, xmlNode* bodyCopy,
               xmlNode* holder);

}  // namespace fv::office
