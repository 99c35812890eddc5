/*
 * Parses the page, takes the first <body> among the root's children, and reads it into blocks
 * once. The text, the Markdown and the counts all come from those same blocks. Characters and
 * words are counted from the plain text, not from the Markdown.
 */
#include "PageData.h"

#include <stdexcept>

#include "PageBlocks.h"
#include "PageMarkdown.h"
#include "PageText.h"
#include "TextCounts.h"
#include "automation/office/HtmlText.h"
#include "automation/office/HtmlTree.h"

namespace fv::pagedata {

namespace html = office::html;

PageContent ReadPage(std::string_view htmlBytes, const std::vector<HeadingAnchor>& headings,
                     bool framed) {
  const html::DocPtr doc = html::Read(htmlBytes);
  const xmlNode* root = doc != nullptr ? xmlDocGetRootElement(doc.get()) : nullptr;
  if (root == nullptr) throw std::runtime_error("the page file is not HTML that can be read");
  const xmlNode* body = nullptr;
  for (const xmlNode* n = root->children; n != nullptr && body == nullptr; n = n->next) {
    if (n->type == XML_ELEMENT_NODE && html::NameIs(n, "body")) body = n;
  }
  PageContent content;
  if (body == nullptr) return content;  // a page with a head only shows nothing

  const PageBlocks page = ReadBlocks(body, headings, framed);
  content.text = PageText(page.blocks);
  content.markdown = PageMarkdown(page.blocks);
  content.characters = CountCharacters(content.text);
  content.words = CountWords(content.text);
  content.tables = page.tables;
  content.pictures = page.pictures;
  for (const std::string& source : page.pictureFiles) {
    content.pictureFiles.push_back(html::PercentDecoded(source));
  }
  for (const std::string& href : page.links) {
    // Everything from the first '#' is dropped before decoding, so "a%20b.html#top" names the file
    // "a b.html".
    content.links.push_back({href, html::PercentDecoded(href.substr(0, href.find('#')))});
  }
  return content;
}

}  // namespace fv::pagedata
