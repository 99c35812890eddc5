// The anchors of a document's headings in its export: where a heading's token (HeadingTokens.h)
// stands, its element gets a name that a link `file#name` opens at the heading. No office here.
#pragma once

#include <libxml/tree.h>

#include <cstdint>
#include <string>

namespace fv::office {

// The anchor of heading `number` (from 1), whose token is `token` in `block` (the paragraph or
// other block of the export's body that holds it): the export's own where it wrote one at the
// heading's start (the block's `id`, or an `<a name>` or `<a id>` before any of its text, which
// is moved ahead of a list label put there), else `id="folivex-heading-N"` set on the block.
// Without a block (a token in the body itself), an empty `<a id>` of that name takes the
// token's place. Marks (of the alphabet `markBase`) and tokens show nothing and are passed by.
// Returns the anchor's name.
std::string AnchorHeading(xmlNode* body, xmlNode* block, xmlNode* token, int32_t number,
                          char32_t markBase);

// The name given to a heading without an anchor of the export's.
std::string HeadingId(int32_t number);

}  // namespace fv::office
