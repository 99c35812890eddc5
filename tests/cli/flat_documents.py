"""Documents for the tests of pages as data, written as the office's flat XML (.fodt), which
the office reads as it reads a Word document: the layout is the office's either way, and a
flat file is made without an office."""
from xml.sax.saxutils import escape

WORDS = ("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron "
         "pi rho sigma tau upsilon phi chi psi omega").split()

HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls/>
<office:styles>
 <style:default-style style:family="paragraph">
  <style:text-properties fo:font-size="12pt" style:font-name="DejaVu Serif"/>
 </style:default-style>
 <style:style style:name="Standard" style:family="paragraph"/>
 <style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph"
  style:default-outline-level="1"><style:text-properties fo:font-size="16pt"/></style:style>
 <style:style style:name="Heading_20_2" style:display-name="Heading 2" style:family="paragraph"
  style:default-outline-level="2"><style:text-properties fo:font-size="14pt"/></style:style>
 <style:style style:name="Heading_20_3" style:display-name="Heading 3" style:family="paragraph"
  style:default-outline-level="3"><style:text-properties fo:font-size="13pt"/></style:style>
</office:styles>
<office:automatic-styles>
 <style:page-layout style:name="pm1">
  <style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm"
   fo:margin-top="2cm" fo:margin-bottom="2cm" fo:margin-left="2cm" fo:margin-right="2cm"
   style:num-format="1"/>
 </style:page-layout>
 <style:page-layout style:name="pm-roman">
  <style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm"
   fo:margin-top="2cm" fo:margin-bottom="2cm" fo:margin-left="2cm" fo:margin-right="2cm"
   style:num-format="i"/>
 </style:page-layout>
 <style:page-layout style:name="pm-letters">
  <style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm"
   fo:margin-top="2cm" fo:margin-bottom="2cm" fo:margin-left="2cm" fo:margin-right="2cm"
   style:num-format="A"/>
 </style:page-layout>
 <style:style style:name="Break" style:family="paragraph" style:parent-style-name="Standard">
  <style:paragraph-properties fo:break-before="page"/></style:style>
 <style:style style:name="H1Break" style:family="paragraph" style:parent-style-name="Heading_20_1">
  <style:paragraph-properties fo:break-before="page"/></style:style>
 <style:style style:name="H2Break" style:family="paragraph" style:parent-style-name="Heading_20_2">
  <style:paragraph-properties fo:break-before="page"/></style:style>
 <style:style style:name="H3Break" style:family="paragraph" style:parent-style-name="Heading_20_3">
  <style:paragraph-properties fo:break-before="page"/></style:style>
 <style:style style:name="FrontStart" style:family="paragraph" style:parent-style-name="Standard"
  style:master-page-name="Front"/>
 <style:style style:name="BodyStart" style:family="paragraph" style:parent-style-name="Standard"
  style:master-page-name="Standard"><style:paragraph-properties style:page-number="1"/></style:style>
 <style:style style:name="AppendixStart" style:family="paragraph"
  style:parent-style-name="Standard" style:master-page-name="Appendix">
  <style:paragraph-properties style:page-number="1"/></style:style>
</office:automatic-styles>
<office:master-styles>
 <style:master-page style:name="Standard" style:page-layout-name="pm1"/>
 <style:master-page style:name="Front" style:page-layout-name="pm-roman"/>
 <style:master-page style:name="Appendix" style:page-layout-name="pm-letters"/>
</office:master-styles>
<office:body><office:text>
"""
TAIL = "</office:text></office:body></office:document>\n"


def words(seed, count):
    return " ".join(WORDS[(seed * 7 + i * 3) % len(WORDS)] for i in range(count))


def paragraph(text, style="Standard"):
    return '<text:p text:style-name="%s">%s</text:p>\n' % (style, escape(text))


def heading(level, text, style=None):
    """A paragraph with an outline level: of a heading style, or of the style given."""
    return '<text:h text:style-name="%s" text:outline-level="%d">%s</text:h>\n' % (
        style or "Heading_20_%d" % level, level, escape(text))


def headings_document():
    """Ten pages with headings of three levels, each page begun by a break: headings of the
    heading styles, one a body paragraph with an outline level, one in a table cell; the
    text under "1.1 Scope" runs on over page 3."""
    body = [
        heading(1, "1 Introduction"), paragraph(words(1, 40)),
        heading(2, "1.1 Scope", "H2Break"), paragraph(words(2, 900)),
        paragraph("The end of the scope."),
        heading(1, "2 Methods", "H1Break"), heading(2, "2.1 Design"), paragraph(words(4, 40)),
        heading(3, "2.1.1 Sample", "H3Break"), paragraph(words(5, 40)),
        paragraph("Page six.", "Break"), heading(2, "2.2 Data", "Standard"),
        paragraph(words(6, 40)),
        paragraph("Page seven.", "Break"), paragraph(words(7, 40)),
        paragraph("Page eight.", "Break"),
        '<table:table table:name="Measures"><table:table-column table:number-columns-repeated="2"/>'
        '<table:table-row><table:table-cell>%s</table:table-cell>'
        '<table:table-cell>%s</table:table-cell></table:table-row></table:table>\n'
        % (heading(3, "2.2.1 Tables"), paragraph(words(8, 12))),
        heading(1, "3 Results", "H1Break"), paragraph(words(9, 40)),
        heading(2, "3.1 Numbers", "H2Break"), paragraph(words(10, 40)),
    ]
    return HEAD + "".join(body) + TAIL


def labels_document():
    """Ten pages: four of front matter numbered i to iv; a body that starts again at 1; an
    appendix numbered A, B. Each numbering starts on a right-hand page, so that the layout
    puts in no blank page."""
    body = [paragraph("Title page.", "FrontStart")]
    body += [paragraph("Front matter.", "Break") for _ in range(3)]
    body += [paragraph("Chapter one.", "BodyStart")]
    body += [paragraph("Another chapter.", "Break") for _ in range(3)]
    body += [paragraph("Appendix A.", "AppendixStart"), paragraph("More of it.", "Break")]
    return HEAD + "".join(body) + TAIL


def untrusted_document():
    """Two pages whose text would be markup or script if it were not kept as text: a script
    element, a line separator (U+2028, which ends a line in older JavaScript), a link to a
    javascript: address."""
    body = [paragraph("</script><script>window.ran = 1</script> <!-- and \u2028 too"),
            '<text:p text:style-name="Standard"><text:a xlink:type="simple" '
            'xlink:href="javascript:window.ran=1">a link that runs nothing</text:a></text:p>\n',
            paragraph("The second page.", "Break")]
    return HEAD + "".join(body) + TAIL
