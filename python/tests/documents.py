"""Small documents for the tests, written as flat OpenDocument text (.fodt), which the
command converts as it converts a Word document: the office reads them by their contents."""

from __future__ import annotations

from xml.sax.saxutils import escape

_HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
    xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
    xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
    xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
    office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:styles>
  <style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph"
      style:default-outline-level="1" style:class="text">
   <style:text-properties fo:font-size="16pt" fo:font-weight="bold"/>
  </style:style>
  <style:style style:name="Heading_20_2" style:display-name="Heading 2" style:family="paragraph"
      style:default-outline-level="2" style:class="text">
   <style:text-properties fo:font-size="13pt" fo:font-weight="bold"/>
  </style:style>
 </office:styles>
 <office:automatic-styles>
  <style:page-layout style:name="FrontLayout">
   <style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm"
       style:num-format="i"/>
  </style:page-layout>
  <style:page-layout style:name="BodyLayout">
   <style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm"
       style:num-format="1"/>
  </style:page-layout>
  <style:style style:name="FrontStart" style:family="paragraph"
      style:parent-style-name="Heading_20_1" style:master-page-name="Front"/>
  <style:style style:name="BodyStart" style:family="paragraph"
      style:parent-style-name="Heading_20_1" style:master-page-name="Body">
   <style:paragraph-properties style:page-number="1"/>
  </style:style>
  <style:style style:name="NewPage" style:family="paragraph">
   <style:paragraph-properties fo:break-before="page"/>
  </style:style>
  <style:style style:name="NewPageHeading" style:family="paragraph"
      style:parent-style-name="Heading_20_2">
   <style:paragraph-properties fo:break-before="page"/>
  </style:style>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Front" style:page-layout-name="FrontLayout"/>
  <style:master-page style:name="Body" style:page-layout-name="BodyLayout"/>
 </office:master-styles>
 <office:body>
  <office:text>
"""
_TAIL = """  </office:text>
 </office:body>
</office:document>
"""


def _paragraph(text, style=None, level=None):
    style_attribute = f' text:style-name="{style}"' if style else ""
    if level:
        return (f'   <text:h{style_attribute} text:outline-level="{level}">'
                f"{escape(text)}</text:h>\n")
    return f"   <text:p{style_attribute}>{escape(text)}</text:p>\n"


def page_words(number):
    """Words that stand on page `number` of the documents below and on no other page."""
    return f"marker{number:03d}x"


# The labelled document: two front pages numbered i, ii, then the body numbered from 1.
LABELLED_LABELS = ["i", "ii", "1", "2"]
# (page, level, text) of its headings.
LABELLED_HEADINGS = [(1, 1, "Preface"), (3, 1, "1 Introduction"), (4, 2, "1.1 Scope")]


def write_labelled(path):
    body = [
        _paragraph("Preface", "FrontStart", 1),
        _paragraph(f"The preface begins here. {page_words(1)}"),
        _paragraph(f"The preface goes on. {page_words(2)}", "NewPage"),
        _paragraph("1 Introduction", "BodyStart", 1),
        _paragraph(f"The body begins here. {page_words(3)}"),
        _paragraph("1.1 Scope", "NewPageHeading", 2),
        _paragraph(f"What the work covers. {page_words(4)}"),
    ]
    _write(path, body)


def write_pages(path, pages, title="Document"):
    """A document of `pages` pages, each starting with a page break and naming its page."""
    body = []
    for number in range(1, pages + 1):
        # The title heads page 1; every other page starts with a break.
        body.append(_paragraph(title, "FrontStart", 1) if number == 1 else
                    _paragraph("", "NewPage"))
        body.append(_paragraph(f"{title}, page {number}. {page_words(number)}"))
        body.append(_paragraph("Some more words to fill the page a little. " * 8))
    _write(path, body)


def _write(path, body):
    with open(path, "w", encoding="utf-8") as out:
        out.write(_HEAD + "".join(body) + _TAIL)
