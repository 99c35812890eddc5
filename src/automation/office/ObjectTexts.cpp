/*
 * Collects the text behind what the office's HTML export draws as pictures. ObjectTexts reads the
 * document's text frames, graphics and embedded objects through their name containers and maps
 * each name to the text it holds or shows, falling back to its description or title. DrawingTokens
 * reads the drawing page instead: each drawing with some text gets one token character at its
 * anchor through TemporaryTokens, and its text goes into texts_ at the same index, so Texts()[i]
 * belongs to token kDrawingTokens + i. The helpers in the first unnamed namespace build both kinds
 * of text, joining pieces with single spaces.
 */
#include "automation/office/ObjectTexts.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/chart/XChartDataArray.hpp>
#include <com/sun/star/chart/XChartDocument.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/document/XEmbeddedObjectSupplier.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/drawing/XShapes.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/util/XSearchable.hpp>
#include <rtl/ustrbuf.hxx>
#include <com/sun/star/text/XTextEmbeddedObjectsSupplier.hpp>
#include <com/sun/star/text/XTextFrame.hpp>
#include <com/sun/star/text/XTextFramesSupplier.hpp>
#include <com/sun/star/text/XTextGraphicObjectsSupplier.hpp>
#include <com/sun/star/xml/dom/XDocument.hpp>
#include <com/sun/star/xml/dom/XNodeList.hpp>

#include "automation/office/MarkPages.h"
#include "automation/office/PageMarks.h"
#include "automation/office/UnoConnection.h"

namespace fv::office {

using css::beans::XPropertySet;
using uno::Reference;
using uno::UNO_QUERY;
using uno::UNO_QUERY_THROW;

namespace {

// A property's text, when the object has the property.
rtl::OUString TextProperty(const Reference<uno::XInterface>& object, const char* name) {
  // A null object, or one without XPropertySet, leaves this null, and the result is empty; so is a
  // value that is not a string, since >>= then leaves value untouched.
  Reference<XPropertySet> properties(object, UNO_QUERY);
  rtl::OUString value;
  if (properties.is() &&
      properties->getPropertySetInfo()->hasPropertyByName(rtl::OUString::createFromAscii(name))) {
    properties->getPropertyValue(rtl::OUString::createFromAscii(name)) >>= value;
  }
  // Trimmed, so a property of only white space counts as empty, and callers such as Described go
  // on to their fallback.
  return value.trim();
}

// Empty pieces are skipped, so no doubled spaces appear: joining "A", "" and "B" in turn gives "A
// B".
void Join(rtl::OUString& all, const rtl::OUString& text) {
  if (text.isEmpty()) return;
  all = all.isEmpty() ? text : all + " " + text;
}

// The texts of a diagram (SmartArt) that the office keeps as a picture, from the diagram's
// data that it keeps beside it.
rtl::OUString DiagramText(const Reference<XPropertySet>& shape) {
  rtl::OUString all;
  // A shape without InteropGrabBag yields an empty string, so DrawingText simply moves on to its
  // other sources.
  if (!shape.is() || !shape->getPropertySetInfo()->hasPropertyByName("InteropGrabBag")) return all;
  uno::Sequence<css::beans::PropertyValue> kept;
  shape->getPropertyValue("InteropGrabBag") >>= kept;
  for (const auto& entry : kept) {
    Reference<css::xml::dom::XDocument> data;
    // Only the "OOXData" entry that holds a DOM document is read; any other entry of the grab bag
    // is passed over.
    if (entry.Name != "OOXData" || !(entry.Value >>= data) || !data.is()) continue;
    const auto texts =
        data->getElementsByTagNameNS("http://schemas.openxmlformats.org/drawingml/2006/main", "t");
    for (sal_Int32 i = 0; texts.is() && i < texts->getLength(); ++i) {
      const auto element = texts->item(i);
      // Every child node of each "t" element is trimmed and joined, so the text comes out in
      // document order, one space between pieces.
      for (auto c = element.is() ? element->getFirstChild() : nullptr; c.is();
           c = c->getNextSibling()) {
        Join(all, c->getNodeValue().trim());
      }
    }
  }
  return all;
}

// The text a drawing shows: its own, its text box's, its parts' for a group, a diagram's.
rtl::OUString DrawingText(const Reference<uno::XInterface>& shape, int depth = 0) {
  rtl::OUString all;
  // The depth cap bounds the recursion through nested groups; parts nested deeper than 32 levels
  // add nothing.
  if (depth > 32) return all;
  Join(all, DiagramText(Reference<XPropertySet>(shape, UNO_QUERY)));
  // A group's text is its diagram text plus its parts' texts, in drawing order; the group returns
  // here without reading a text box or text of its own.
  if (Reference<css::drawing::XShapes> group(shape, UNO_QUERY); group.is()) {
    for (sal_Int32 i = 0; i < group->getCount(); ++i) {
      Join(all,
           DrawingText(Reference<uno::XInterface>(group->getByIndex(i), UNO_QUERY), depth + 1));
    }
    return all;
  }
  Reference<XPropertySet> properties(shape, UNO_QUERY);
  bool textBox = false;
  if (properties.is() && properties->getPropertySetInfo()->hasPropertyByName("TextBox")) {
    properties->getPropertyValue("TextBox") >>= textBox;
  }
  // textBox can only be true when properties is set and has TextBox, so the dereference here is on
  // a valid reference.
  if (textBox && properties->getPropertySetInfo()->hasPropertyByName("TextBoxContent")) {
    Reference<css::text::XTextFrame> frame;
    properties->getPropertyValue("TextBoxContent") >>= frame;
    if (frame.is()) Join(all, frame->getText()->getString().trim());
  }
  // The shape's own XText is read only when neither a diagram nor a text box gave anything.
  if (all.isEmpty()) {
    if (Reference<css::text::XText> text(shape, UNO_QUERY); text.is()) {
      Join(all, text->getString().trim());
    }
  }
  return all;
}

// What a chart shows as text: its titles, its axes' titles, its series and categories.
rtl::OUString ChartText(const Reference<css::chart::XChartDocument>& chart) {
  rtl::OUString all;
  // getTitle and getSubTitle may give null references; TextProperty then yields empty and Join
  // drops it.
  Join(all, TextProperty(chart->getTitle(), "String"));
  Join(all, TextProperty(chart->getSubTitle(), "String"));
  // Column descriptions (series names) and row descriptions (categories) are read only when the
  // data supports XChartDataArray; otherwise only the titles count.
  if (Reference<css::chart::XChartDataArray> data(chart->getData(), UNO_QUERY); data.is()) {
    for (const auto& name : data->getColumnDescriptions()) Join(all, name.trim());
    for (const auto& name : data->getRowDescriptions()) Join(all, name.trim());
  }
  return all;
}

// What an embedded object shows as text: a chart's texts, a formula.
rtl::OUString EmbeddedText(const Reference<uno::XInterface>& object) {
  // Without a supplier the model stays null: it is no chart, and TextProperty on null gives an
  // empty string.
  Reference<css::document::XEmbeddedObjectSupplier> supplier(object, UNO_QUERY);
  const Reference<uno::XInterface> model =
      supplier.is() ? Reference<uno::XInterface>(supplier->getEmbeddedObject(), UNO_QUERY)
                    : nullptr;
  if (Reference<css::chart::XChartDocument> chart(model, UNO_QUERY); chart.is()) {
    return ChartText(chart);
  }
  // Any object that is not a chart is read for a Formula property; one without it yields empty.
  return TextProperty(model, "Formula");
}

// What an object says of itself: its description, else its title.
rtl::OUString Described(const Reference<uno::XInterface>& object) {
  // The title is used only when the description is empty after trimming.
  const rtl::OUString description = TextProperty(object, "Description");
  return description.isEmpty() ? TextProperty(object, "Title") : description;
}

// Skips a null container; each element is passed with its name, as an XInterface that is null when
// the element is not one.
template <class Visit>
void EachOf(const Reference<css::container::XNameAccess>& objects, Visit visit) {
  if (!objects.is()) return;
  for (const auto& name : objects->getElementNames()) {
    visit(name, Reference<uno::XInterface>(objects->getByName(name), UNO_QUERY));
  }
}

}  // namespace

std::unordered_map<std::string, std::string> ObjectTexts(
    const Reference<css::text::XTextDocument>& document) {
  std::unordered_map<std::string, std::string> texts;
  // An object with no text of its own falls back to its description or title; a later entry under
  // the same name replaces an earlier one in the map.
  auto add = [&](const rtl::OUString& name, rtl::OUString text,
                 const Reference<uno::XInterface>& object) {
    if (text.isEmpty()) text = Described(object);
    texts[ToUtf8(name)] = ToUtf8(text);
  };
  // One try covers all three walks, so a failure ends the rest: what was gathered before it is
  // still returned.
  try {
    if (Reference<css::text::XTextFramesSupplier> frames(document, UNO_QUERY); frames.is()) {
      EachOf(frames->getTextFrames(), [&](const rtl::OUString& name, const auto& frame) {
        Reference<css::text::XText> text(frame, UNO_QUERY);
        add(name, text.is() ? text->getString().trim() : rtl::OUString(), frame);
      });
    }
    if (Reference<css::text::XTextGraphicObjectsSupplier> graphics(document, UNO_QUERY);
        graphics.is()) {
      EachOf(graphics->getGraphicObjects(),
             [&](const rtl::OUString& name, const auto& graphic) { add(name, "", graphic); });
    }
    if (Reference<css::text::XTextEmbeddedObjectsSupplier> objects(document, UNO_QUERY);
        objects.is()) {
      EachOf(objects->getEmbeddedObjects(), [&](const rtl::OUString& name, const auto& object) {
        add(name, EmbeddedText(object), object);
      });
    }
  } catch (const css::lang::DisposedException&) {
    // A disposed document is passed on to the caller instead of being swallowed like the failure
    // of one object.
    throw;
  } catch (const uno::Exception&) {
    // An object whose text cannot be read keeps what the export says of it.
  }
  return texts;
}

namespace {

// Whether the document holds a character of the drawings' tokens itself.
bool HoldsDrawingTokens(const Reference<css::text::XTextDocument>& document) {
  // UNO_QUERY_THROW: a document without XSearchable makes the constructor throw.
  Reference<css::util::XSearchable> searchable(document, UNO_QUERY_THROW);
  auto descriptor = searchable->createSearchDescriptor();
  Reference<XPropertySet>(descriptor, UNO_QUERY_THROW)
      ->setPropertyValue("SearchRegularExpression", uno::Any(true));
  // A regular-expression character class spanning the whole token range, so one search finds any
  // token character.
  rtl::OUStringBuffer pattern("[");
  pattern.appendUtf32(static_cast<sal_uInt32>(kDrawingTokens));
  pattern.append("-");
  pattern.appendUtf32(static_cast<sal_uInt32>(kLastDrawingToken));
  pattern.append("]");
  descriptor->setSearchString(pattern.makeStringAndClear());
  // True when the text holds any character of the range; the constructor then inserts nothing,
  // since such characters could not be told from its own tokens.
  return searchable->findFirst(descriptor).is();
}

}  // namespace

// tokens_ is built from the document even when nothing is inserted; its destructor then has
// nothing to take out.
DrawingTokens::DrawingTokens(const Reference<css::text::XTextDocument>& document)
    : tokens_(document) {
  Reference<css::drawing::XDrawPageSupplier> drawing(document, UNO_QUERY);
  // Still the way to a text document's shapes, though marked as old.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  Reference<css::container::XIndexAccess> shapes(drawing.is() ? drawing->getDrawPage() : nullptr,
                                                 UNO_QUERY);
#pragma GCC diagnostic pop
  // No drawing page, an empty one, or token characters already in the text: Texts() stays empty
  // and the document is left unchanged.
  if (!shapes.is() || shapes->getCount() == 0 || HoldsDrawingTokens(document)) return;
  // Held through the whole loop, so views are not repainted while the tokens go in.
  const LockedControllers locked(document);
  for (sal_Int32 i = 0; i < shapes->getCount(); ++i) {
    Reference<css::lang::XServiceInfo> shape(shapes->getByIndex(i), UNO_QUERY);
    // Frames, graphics and embedded objects are on the drawing page too.
    if (!shape.is() || shape->supportsService("com.sun.star.text.BaseFrame")) continue;
    // A drawing whose own texts are empty falls back to its description or title; one without
    // either gets no token and no entry, which keeps the indexes of texts_ and tokens aligned.
    rtl::OUString text = DrawingText(shape);
    if (text.isEmpty()) text = Described(shape);
    if (text.isEmpty()) continue;
    Reference<css::text::XTextContent> content(shape, UNO_QUERY);
    const Reference<css::text::XTextRange> anchor = content.is() ? content->getAnchor() : nullptr;
    // anchorText is the text holding the anchor (body, cell or frame); the cursor starts at the
    // anchor's start.
    if (!anchor.is()) continue;  // anchored to a page: no text to stand beside
    const Reference<css::text::XText> anchorText = anchor->getText();
    auto cursor =
        anchorText.is() ? anchorText->createTextCursorByRange(anchor->getStart()) : nullptr;
    if (!cursor.is()) continue;
    // The token follows from the count of texts so far: the third drawing with text gets
    // kDrawingTokens + 2.
    const auto token = kDrawingTokens + static_cast<char32_t>(texts_.size());
    // Once the range is used up, no later drawing gets a token.
    if (token > kLastDrawingToken) break;
    // The export draws the objects of one place in the order of the drawing page: their
    // tokens go in that order, after those already there.
    for (int before = 0; before < 4096; ++before) {
      // Each probe selects the one character right of the cursor; when it is a drawing token, the
      // cursor moves past it. For example, with two earlier tokens at the anchor, the new one goes
      // third. The walk stops at any other character, at the end of the text, or after 4096 steps.
      auto probe = anchorText->createTextCursorByRange(cursor->getStart());
      if (!probe.is() || !probe->goRight(1, true)) break;
      const rtl::OUString next = probe->getString();
      if (next.getLength() != 1 || next[0] < kDrawingTokens || next[0] > kLastDrawingToken) break;
      cursor->gotoRange(probe->getEnd(), false);
    }
    // Pushed just before the insertion, so texts_[i] stays the text of token kDrawingTokens + i.
    texts_.push_back(ToUtf8(text));
    tokens_.Insert(anchorText, Reference<css::text::XTextRange>(cursor, UNO_QUERY_THROW),
                   rtl::OUString(static_cast<sal_Unicode>(token)));
  }
}

}  // namespace fv::office
