/*
 * Builds the one-cell table that a page's content is placed in, and converts page lengths to the
 * pixels used for its width.
 */
#include "automation/office/FrameTable.h"

#include <string>

#include "automation/office/HtmlTree.h"

namespace fv::office {

using html::Xml;

xmlNode* AddFrameTable(xmlNode* body, const PageFrame& frame) {
  xmlDoc* out = body->doc;
  xmlNode* table = xmlNewDocNode(out, nullptr, Xml("table"), nullptr);
  // A width of 0 or less leaves the table without a width attribute.
  if (frame.widthPixels > 0)
    xmlSetProp(table, Xml("width"), Xml(std::to_string(frame.widthPixels).c_str()));
  xmlSetProp(table, Xml("cellpadding"), Xml("0"));
  xmlSetProp(table, Xml("cellspacing"), Xml("0"));
  static const char* const kAlign[] = {"left", "center", "right"};
  // An alignment outside 0 to 2, such as the default -1, sets no align attribute.
  if (frame.alignment >= 0 && frame.alignment <= 2)
    xmlSetProp(table, Xml("align"), Xml(kAlign[frame.alignment]));
  static const char* const kSides[] = {"top", "left", "bottom", "right"};
  std::string style;
  // Sides follow the order of borders; with top and right set, the style is "border-top: 1px solid
  // #000000; border-right: 1px solid #000000".
  for (int i = 0; i < 4; ++i) {
    if (!frame.borders[i]) continue;
    if (!style.empty()) style += "; ";
    style += std::string("border-") + kSides[i] + ": 1px solid #000000";
  }
  if (!style.empty()) xmlSetProp(table, Xml("style"), Xml(style.c_str()));
  xmlAddChild(body, table);
  xmlNode* row = xmlNewDocNode(out, nullptr, Xml("tr"), nullptr);
  xmlAddChild(table, row);
  xmlNode* cell = xmlNewDocNode(out, nullptr, Xml("td"), nullptr);
  xmlAddChild(row, cell);
  return cell;
}

int32_t FramePixels(int32_t hundredthsOfMillimetre) {
  // Truncates toward zero in 64 bits so large inputs cannot overflow: 21000 (210 mm) gives 2016000
  // / 2540, which is 793.
  return static_cast<int32_t>(int64_t{hundredthsOfMillimetre} * 96 / 2540);
}

}  // namespace fv::office
