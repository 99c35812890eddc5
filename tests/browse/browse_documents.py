"""The document the viewer's tests browse, as the office's flat XML (see
tests/cli/flat_documents.py): ten pages, each begun by a break, with headings, a link on page 1
to a bookmark in a heading on page 8, a phrase with accents only on page 7, a CJK phrase on
page 9 and, on page 9, text that looks like markup and a javascript: link; a picture on page 10."""
import base64
import os
import struct
import sys
import zlib
from xml.sax.saxutils import escape, quoteattr

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cli"))
from flat_documents import HEAD, TAIL, heading, paragraph, words  # noqa: E402

# The links need the XLink namespace (declared once), the picture those of drawings.
LINK_HEAD = HEAD if "xmlns:xlink=" in HEAD else HEAD.replace(
    " xmlns:fo=", ' xmlns:xlink="http://www.w3.org/1999/xlink"\n xmlns:fo=', 1)
LINK_HEAD = LINK_HEAD.replace(" xmlns:fo=", ' xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"\n'
                              ' xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"\n xmlns:fo=', 1)
PICTURE_ALT = "a red square"

ACCENTED = "Crème brûlée à la façon de Noël"
CJK = "东京大学的图书馆"
SCRIPT_TEXT = '<script>document.title="ran"</script><img src=x onerror="document.title=\'ran\'">'
SCRIPT_LINK = "javascript:document.title='ran'"
BOOKMARK = "results-start"
HEADING_ON_6 = "3.2 Measures"
HEADING_ON_8 = "4 Results"


def link(href, text):
    return '<text:p text:style-name="Standard"><text:a xlink:type="simple" xlink:href=%s>%s</text:a></text:p>\n' % (
        quoteattr(href), escape(text))


def bookmarked_heading(level, name, text, style):
    return '<text:h text:style-name="%s" text:outline-level="%d"><text:bookmark text:name=%s/>%s</text:h>\n' % (
        style, level, quoteattr(name), escape(text))


def png(width, height, rgb):
    """A PNG of one colour."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def picture():
    return ('<text:p text:style-name="Standard"><draw:frame draw:name="square" text:anchor-type="as-char" '
            'svg:width="2cm" svg:height="2cm"><draw:image><office:binary-data>%s</office:binary-data>'
            '</draw:image><svg:desc>%s</svg:desc></draw:frame></text:p>\n'
            % (base64.b64encode(png(32, 32, (200, 30, 30))).decode(), escape(PICTURE_ALT)))


def browse_document():
    body = [
        heading(1, "1 Overview"), paragraph("Contents"), link("#" + BOOKMARK, "See the results"),
        paragraph(words(1, 40)),
        heading(1, "2 Background", "H1Break"), paragraph(words(2, 40)),
        heading(2, "2.1 History", "H2Break"), paragraph(words(3, 40)),
        heading(1, "3 Methods", "H1Break"), paragraph(words(4, 40)),
        heading(2, "3.1 Setup", "H2Break"), paragraph(words(5, 40)),
        # Page 6: its heading well below the top, so that opening it has to scroll.
        paragraph("Page six.", "Break"), paragraph(words(6, 450)), heading(2, HEADING_ON_6),
        paragraph(words(16, 40)),
        paragraph("Page seven.", "Break"), paragraph("The dessert: %s, served cold." % ACCENTED),
        paragraph(words(7, 40)),
        bookmarked_heading(1, BOOKMARK, HEADING_ON_8, "H1Break"), paragraph(words(8, 40)),
        paragraph("Page nine.", "Break"), paragraph("在%s里读书。" % CJK), paragraph(SCRIPT_TEXT),
        link(SCRIPT_LINK, "a link that would run a script"), paragraph(words(9, 40)),
        heading(1, "5 Appendix", "H1Break"), paragraph(words(10, 40)), picture(),
    ]
    return LINK_HEAD + "".join(body) + TAIL


def write(folder):
    """Writes browse.fodt and the ten-page labelled document into folder; their paths."""
    from flat_documents import labels_document
    paths = {}
    for name, text in (("browse", browse_document()), ("labels", labels_document())):
        paths[name] = os.path.join(folder, name + ".fodt")
        with open(paths[name], "w", encoding="utf-8") as f:
            f.write(text)
    return paths
