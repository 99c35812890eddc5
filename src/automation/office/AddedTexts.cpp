#include "automation/office/AddedTexts.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "automation/office/ElementKinds.h"
#include "automation/office/HeadingAnchors.h"
#include "automation/office/HtmlText.h"
#include "automation/office/HtmlTree.h"
#include "automation/office/PageMarks.h"
#include "automation/office/Utf8.h"

namespace fv::office {

using namespace html;

namespace {

// A token found in the export, and where it stood.
struct Token {
  DecodedToken::Kind kind = DecodedToken::Kind::Label;
  int32_t number = 0;  // from 1
  xmlNode* placeholder = nullptr;
  xmlNode* block = nullptr;  // the paragraph (or other block) it stands in
};

// The nearest ancestor of `node` that is not part of a paragraph's text.
xmlNode* BlockOf(xmlNode* node, xmlNode* body) {
  xmlNode* n = node->parent;
  while (n != nullptr && n != body && (KindOf(n->name) & kInline)) n = n->parent;
  return n;
}

// The text nodes of `block` before `until`, in document order.
void TextBefore(xmlNode* block, const xmlNode* until, std::vector<xmlNode*>& texts, bool& done) {
  for (xmlNode* c = block->children; c != nullptr && !done; c = c->next) {
    if (c == until) {
      done = true;
    } else if (c->type == XML_TEXT_NODE) {
      texts.push_back(c);
    } else if (c->type == XML_ELEMENT_NODE) {
      TextBefore(c, until, texts, done);
    }
  }
}

// Splits the text nodes of the body at the tokens put into the document (list labels,
// drawings): each token becomes a placeholder element, in document order. The export wraps a
// token in a run of its own script (a font, a span with a language); where the run holds
// nothing else but marks, the placeholders stand outside it.
std::vector<Token> Tokenize(xmlNode* body, char32_t base) {
  // A token's first character shares its UTF-8 lead bytes with the marks' alphabet; the
  // drawings' tokens are one character each, of the block whose UTF-8 begins so.
  std::string markStart;
  if (base != 0) AppendUtf8(markStart, MarkStart(base));
  const std::string_view alphabetLead = std::string_view(markStart).substr(0, markStart.size() - 1);
  const std::string_view drawingLead = "\xEE";
  std::vector<xmlNode*> texts;  // in document order
  std::vector<xmlNode*> stack{body};
  while (!stack.empty()) {
    xmlNode* n = stack.back();
    stack.pop_back();
    const std::string_view text = View(n->content);
    if (n->type == XML_TEXT_NODE &&
        ((!alphabetLead.empty() && text.find(alphabetLead) != std::string_view::npos) ||
         text.find(drawingLead) != std::string_view::npos)) {
      texts.push_back(n);
    }
    if (n->type != XML_ELEMENT_NODE) continue;
    for (xmlNode* c = n->last; c != nullptr; c = c->prev) stack.push_back(c);
  }
  std::vector<Token> tokens;
  for (xmlNode* t : texts) {
    const std::string s(View(t->content));
    struct Piece {
      std::string text;
      std::optional<Token> token;  // none: text
    };
    std::vector<Piece> pieces;
    std::string rest;  // what is not a token nor a mark
    size_t from = 0;
    for (size_t i = 0; i < s.size();) {
      const size_t at = i;
      const auto decoded = DecodeToken(s, i, base);
      if (!decoded) {
        // Not a token: kept as text.
        const char32_t c = DecodeUtf8(s, i);
        if (c == kNotUtf8 || !InMarkAlphabet(c, base)) rest.append(s, at, i - at);
        continue;
      }
      Token token;
      token.kind = decoded->kind;
      token.number = decoded->number;
      if (at > from) pieces.push_back({s.substr(from, at - from), std::nullopt});
      pieces.push_back({"", token});
      from = i;
    }
    if (from < s.size()) pieces.push_back({s.substr(from), std::nullopt});
    xmlNode* holder = t;
    if (IsWhiteSpace(rest)) {
      while (holder->parent != nullptr && holder->parent != body &&
             holder->parent->children == holder && holder->next == nullptr &&
             (KindOf(holder->parent->name) & kEmptiable)) {
        holder = holder->parent;
      }
    }
    xmlNode* at = holder;
    for (Piece& piece : pieces) {
      const bool token = piece.token.has_value();
      xmlNode* node = token ? xmlNewDocNode(t->doc, nullptr, Xml("folivex-token"), nullptr)
                            : xmlNewDocTextLen(t->doc, Xml(piece.text.c_str()),
                                               static_cast<int>(piece.text.size()));
      LinkAfter(at, node);
      at = node;
      if (!token) continue;
      piece.token->placeholder = node;
      piece.token->block = BlockOf(node, body);
      tokens.push_back(*piece.token);
    }
    FreeNode(holder);
  }
  return tokens;
}

// A label's token becomes the label as text, in a span of its own with a space after it; the
// list item it stands in shows no number of the browser's, and the number that the export
// wrote itself before the token (the chapter numbering) goes. Marks stay where they are.
void WriteLabel(const Token& token, xmlNode* body, char32_t base,
                const std::vector<ListLabel>& labels) {
  xmlNode* placeholder = token.placeholder;
  xmlNode* block = token.block;
  if (token.number > static_cast<int32_t>(labels.size())) return;
  const ListLabel& label = labels[static_cast<size_t>(token.number - 1)];
  if (label.replacesExportedNumber && block != nullptr) {
    std::vector<xmlNode*> earlier;
    bool done = false;
    TextBefore(block, placeholder, earlier, done);
    for (xmlNode* e : earlier) {
      const std::string marks = MarkCharacters(View(e->content), base);
      xmlNodeSetContentLen(e, Xml(marks.c_str()), static_cast<int>(marks.size()));
    }
  }
  xmlNode* span = xmlNewDocNode(placeholder->doc, nullptr, Xml("span"), nullptr);
  xmlSetProp(span, Xml("class"), Xml("folivex-label"));
  xmlAddChild(span, xmlNewDocText(placeholder->doc, Xml(label.text.c_str())));
  LinkAfter(placeholder, span);
  LinkAfter(span, xmlNewDocText(placeholder->doc, Xml(" ")));
  for (xmlNode* item = block; item != nullptr && item != body; item = item->parent) {
    if (item->type == XML_ELEMENT_NODE && (KindOf(item->name) & kListItem)) {
      AppendStyle(item, "list-style-type: none");
      break;
    }
  }
}

// A drawing's token stands at its anchor, beside the picture the export drew of it, in the
// same paragraph: the tokens of a paragraph take its pictures in order (but those of the
// objects the export names as they are named) and give them the drawings' texts as `alt`.
void WriteDrawingTexts(const std::vector<Token>& tokens, const AddedTexts& added) {
  std::unordered_map<const xmlNode*, std::vector<xmlNode*>> drawings;  // pictures by block
  std::unordered_map<const xmlNode*, size_t> taken;
  for (const Token& token : tokens) {
    if (token.kind != DecodedToken::Kind::Drawing || token.block == nullptr ||
        token.number > static_cast<int32_t>(added.drawingTexts.size())) {
      continue;
    }
    auto found = drawings.find(token.block);
    if (found == drawings.end()) {
      std::vector<xmlNode*> pictures;
      std::vector<xmlNode*> stack{token.block};
      while (!stack.empty()) {  // in document order
        xmlNode* n = stack.back();
        stack.pop_back();
        const auto name = Attribute(n, "name");
        if (n != token.block && (KindOf(n->name) & kPicture) &&
            !(name && added.objectTexts.count(std::string(*name)))) {
          pictures.push_back(n);
        }
        for (xmlNode* c = n->last; c != nullptr; c = c->prev) {
          if (c->type == XML_ELEMENT_NODE) stack.push_back(c);
        }
      }
      found = drawings.emplace(token.block, std::move(pictures)).first;
    }
    size_t& next = taken[token.block];
    if (next >= found->second.size()) continue;
    const std::string& text = added.drawingTexts[static_cast<size_t>(token.number - 1)];
    xmlSetProp(found->second[next++], Xml("alt"), Xml(text.c_str()));
  }
}

// A phonetic guide's tokens stand around its run of text: the run becomes a <ruby> with the
// guide as its <rt>. Where the export put the two tokens apart (in different elements), the
// guide follows its run in parentheses.
void WriteRubies(const std::vector<Token>& tokens, const std::vector<std::string>& rubies) {
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& start = tokens[i];
    if (start.kind != DecodedToken::Kind::RubyStart ||
        start.number > static_cast<int32_t>(rubies.size())) {
      continue;
    }
    const Token* end = nullptr;
    for (size_t j = i + 1; j < tokens.size() && end == nullptr; ++j) {
      if (tokens[j].kind == DecodedToken::Kind::RubyEnd) end = &tokens[j];
      if (tokens[j].kind == DecodedToken::Kind::RubyStart) break;
    }
    if (end == nullptr) continue;
    xmlDoc* out = start.placeholder->doc;
    const std::string& guide = rubies[static_cast<size_t>(start.number - 1)];
    xmlNode* rt = xmlNewDocNode(out, nullptr, Xml("rt"), nullptr);
    xmlAddChild(rt, xmlNewDocText(out, Xml(guide.c_str())));
    if (start.placeholder->parent != end->placeholder->parent) {
      xmlNode* text = xmlNewDocText(out, Xml((" (" + guide + ")").c_str()));
      LinkAfter(end->placeholder, text);
      xmlFreeNode(rt);
      continue;
    }
    xmlNode* ruby = xmlNewDocNode(out, nullptr, Xml("ruby"), nullptr);
    LinkAfter(start.placeholder, ruby);
    while (ruby->next != nullptr && ruby->next != end->placeholder) {
      xmlNode* guided = ruby->next;
      xmlUnlinkNode(guided);
      xmlAddChild(ruby, guided);
    }
    xmlAddChild(ruby, rt);
  }
}

// The objects that the export draws under their own names: their pictures get their texts.
void WriteObjectTexts(xmlNode* body, const std::unordered_map<std::string, std::string>& texts) {
  std::vector<xmlNode*> stack{body};
  while (!stack.empty()) {
    xmlNode* n = stack.back();
    stack.pop_back();
    if (KindOf(n->name) & kPicture) {
      if (const auto name = Attribute(n, "name")) {
        if (const auto it = texts.find(std::string(*name));
            it != texts.end() && !it->second.empty())
          xmlSetProp(n, Xml("alt"), Xml(it->second.c_str()));
      }
    }
    for (xmlNode* c = n->children; c != nullptr; c = c->next) {
      if (c->type == XML_ELEMENT_NODE) stack.push_back(c);
    }
  }
}

// Takes out a token that stands for nothing in the text, leaving the text as the export writes
// it without the token: the texts on either side of it become one, with wrapped lines joined.
// (Where the export wraps its lines still moves with the token: white space at a block's end
// may differ.)
void FreeJoining(xmlNode* placeholder) {
  xmlNode* before = placeholder->prev;
  xmlNode* after = placeholder->next;
  FreeNode(placeholder);
  if (before == nullptr || after == nullptr || before->type != XML_TEXT_NODE ||
      after->type != XML_TEXT_NODE) {
    return;
  }
  std::string text(View(before->content));
  text += View(after->content);
  if (text.find('\n') != std::string::npos && !IsWhiteSpace(text)) text = JoinLines(text);
  xmlNodeSetContentLen(before, Xml(text.c_str()), static_cast<int>(text.size()));
  FreeNode(after);
}

}  // namespace

std::vector<std::string> PutAddedTexts(xmlNode* body, char32_t markBase, const AddedTexts& added) {
  std::vector<std::string> anchors(static_cast<size_t>(std::max(added.headings, 0)));
  if (!added.labels.empty() || !added.drawingTexts.empty() || !added.rubies.empty() ||
      added.headings > 0) {
    const std::vector<Token> tokens = Tokenize(body, markBase);
    WriteDrawingTexts(tokens, added);
    WriteRubies(tokens, added.rubies);
    for (const Token& token : tokens) {
      if (token.kind == DecodedToken::Kind::Label) WriteLabel(token, body, markBase, added.labels);
    }
    // After the labels, which go before a heading's text: the anchor stands ahead of them.
    for (const Token& token : tokens) {
      if (token.kind == DecodedToken::Kind::Heading && token.number <= added.headings &&
          anchors[static_cast<size_t>(token.number - 1)].empty()) {
        anchors[static_cast<size_t>(token.number - 1)] =
            AnchorHeading(body, token.block, token.placeholder, token.number, markBase);
      }
      if (token.kind == DecodedToken::Kind::Heading) {
        FreeJoining(token.placeholder);
      } else {
        FreeNode(token.placeholder);
      }
    }
  }
  if (!added.objectTexts.empty()) WriteObjectTexts(body, added.objectTexts);
  return anchors;
}

}  // namespace fv::office
