#!/usr/bin/python3
"""Writes the documents that the office tests convert, with an office of its own.

usage: make_fixtures.py FOLDER

Each document shows one thing that page location must get right, in Writer's own layout:
tables that cross page boundaries (rows split over two pages, a repeated heading row, a
table that starts a page, tables right after one another, a column merged down a table),
hard page breaks, a section with another page style, an image, footnotes, a header and a
footer, endnotes, CJK text, a paragraph that runs over pages, tracked deletions shown
struck through, a document of one page, a numbered list over a page boundary, lists whose labels take
several forms, a chart and drawings with text (one alone on its page), phonetic guides, a
footnote continued on the next page, a table of
contents with links to later pages, a footnote and a picture on the second page, a row of a
nested table split over two pages, a nested row over three pages, cells that begin with a
table, a cell merged down over rows that runs over pages, a body of tables under a table in
the page header, text
in content controls, text that holds the characters pages are marked with, a blank page the
layout puts in, paragraphs whose style hides their visibly formatted text; and the three
file kinds the library meets: Word 97 (.doc), Word 2007 (.docx), and rich text named .doc; the
same two pages in every other form the office writes (templates, macro-enabled, RTF, Word
2003 XML, the office's own text, PDF). Two more are not documents one can convert: one
protected by a password and one cut short.

The office runs headless with a profile folder and a pipe of this script's own; it is ended
(and its process group with it) when the script ends, also on failure.
"""
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.style.BreakType import PAGE_BEFORE
from com.sun.star.style.NumberingType import ARABIC, CHARS_LOWER_LETTER, ROMAN_LOWER
from com.sun.star.text.ControlCharacter import PARAGRAPH_BREAK
from com.sun.star.awt import Point, Size
from com.sun.star.text.TextContentAnchorType import AS_CHARACTER, AT_PARAGRAPH

SOFFICE = os.environ.get("FOLIVEX_SOFFICE", "/usr/lib/libreoffice/program/soffice.bin")
WORDS = ("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron "
         "pi rho sigma tau upsilon phi chi psi omega").split()
CJK = "汉字测试文本页面边界表格图片脚注页眉页脚段落跨页中文内容示例转换检查"


def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


def words(seed, count):
    return " ".join(WORDS[(seed * 7 + i * 3) % len(WORDS)] for i in range(count))


class Office:
    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="folivex-fixtures-")
        self.pipe = "folivex-fixtures-%d" % os.getpid()
        template = os.environ.get("FOLIVEX_OFFICE_PROFILE") or os.path.join(
            os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "folivex",
            "office-profile")
        profile = os.path.join(self.folder, "profile")
        if os.path.isfile(os.path.join(template, "folivex-profile.stamp")):
            shutil.copytree(template, profile, symlinks=True)
        self.proc = subprocess.Popen(
            [SOFFICE, "-env:UserInstallation=" + uno.systemPathToFileUrl(profile), "--headless",
             "--invisible", "--nologo", "--norestore", "--nodefault", "--nolockcheck",
             "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.time() + 120
        while True:
            try:
                ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe)
                break
            except Exception:
                if self.proc.poll() is not None and self.proc.returncode != 81:
                    raise RuntimeError("the office ended while starting")
                if self.proc.poll() is not None:  # asked for a restart after making the profile
                    self.proc = subprocess.Popen(self.proc.args, stdout=subprocess.DEVNULL,
                                                 stderr=subprocess.DEVNULL, start_new_session=True)
                if time.time() > deadline:
                    raise RuntimeError("the office did not answer")
                time.sleep(0.1)
        self.ctx = ctx
        self.desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)

    def new_document(self):
        return self.desktop.loadComponentFromURL("private:factory/swriter", "_blank", 0,
                                                 (prop("Hidden", True),))

    def close(self):
        try:
            self.desktop.terminate()
        except Exception:
            pass
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            pass
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.proc.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


class Writer:
    """Appends to a document at its end."""

    def __init__(self, doc):
        self.doc, self.text = doc, doc.Text
        self.cursor = self.text.createTextCursor()
        self.cursor.gotoEnd(False)

    def paragraph(self, text, page_break=False, page_style=None, style=None):
        if page_break:
            self.cursor.BreakType = PAGE_BEFORE
        if page_style:
            self.cursor.PageDescName = page_style
        if style:
            self.cursor.ParaStyleName = style
        self.text.insertString(self.cursor, text, False)
        self.text.insertControlCharacter(self.cursor, PARAGRAPH_BREAK, False)
        self.cursor.BreakType = uno.Enum("com.sun.star.style.BreakType", "NONE")
        if style:
            self.cursor.ParaStyleName = "Standard"

    def table(self, rows, columns, cell_text, heading=False, page_break=False):
        table = self.doc.createInstance("com.sun.star.text.TextTable")
        table.initialize(rows, columns)
        self.text.insertTextContent(self.cursor, table, False)
        if heading:
            table.RepeatHeadline = True
            table.HeaderRowCount = 1
        if page_break:
            table.BreakType = PAGE_BEFORE
        for r in range(rows):
            for c in range(columns):
                table.getCellByPosition(c, r).setString(cell_text(r, c))
        return table

    def nested_table(self, cell, rows, columns, cell_text):
        """A table at the end of a table's cell."""
        table = self.doc.createInstance("com.sun.star.text.TextTable")
        table.initialize(rows, columns)
        cell.insertTextContent(cell.getEnd(), table, False)
        for r in range(rows):
            for c in range(columns):
                table.getCellByPosition(c, r).setString(cell_text(r, c))
        return table

    def footnote(self, before, note):
        self.text.insertString(self.cursor, before, False)
        footnote = self.doc.createInstance("com.sun.star.text.Footnote")
        self.text.insertTextContent(self.cursor, footnote, False)
        footnote.setString(note)
        self.text.insertControlCharacter(self.cursor, PARAGRAPH_BREAK, False)

    def image(self, png_path):
        graphic = self.doc.createInstance("com.sun.star.text.TextGraphicObject")
        graphic.GraphicURL = uno.systemPathToFileUrl(png_path)
        graphic.AnchorType = AS_CHARACTER
        graphic.Width, graphic.Height = 4000, 3000
        self.text.insertTextContent(self.cursor, graphic, False)
        self.text.insertControlCharacter(self.cursor, PARAGRAPH_BREAK, False)


def write_png(path, width=64, height=48):
    rows = b"".join(b"\x00" + b"".join(bytes((x * 4 % 256, y * 5 % 256, 160)) for x in range(width))
                    for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def save(doc, path, filter_name):
    doc.storeToURL(uno.systemPathToFileUrl(path), (prop("FilterName", filter_name),))


def tables_document(office):
    """Tables crossing pages: split rows, a repeated heading row, a table that starts a
    page, two tables right after one another, and a table nested in a cell."""
    doc = office.new_document()
    w = Writer(doc)
    for k in range(4):
        w.paragraph("Opening paragraph %d. %s" % (k, words(k, 60)))
    # Every seventh row is tall, so that some rows are split over two pages.
    w.table(70, 3, lambda r, c: "Heading %d" % c if r == 0 else
            "Row %d cell %d %s" % (r, c, words(r + c, 40 if r % 7 == 3 else 2)), heading=True)
    w.paragraph("Between the tables. " + words(3, 30))
    w.table(12, 2, lambda r, c: "Starts a page, row %d cell %d %s" % (r, c, words(r, 3)),
            page_break=True)
    w.table(30, 4, lambda r, c: "Adjacent %d.%d %s" % (r, c, words(r * c, 5)))
    w.paragraph("After the adjacent tables. " + words(5, 50))
    outer = w.table(3, 2, lambda r, c: "Outer %d %d" % (r, c))
    w.nested_table(outer.getCellByName("B2"), 40, 2,
                   lambda r, c: "Nested %d %d %s" % (r, c, words(r, 4)))
    for k in range(6):
        w.paragraph("Closing paragraph %d. %s" % (k, words(k + 9, 70)))
    return doc


def layout_document(office, png):
    """Hard page breaks, a section with another page style, an image, footnotes, a header
    and a footer, and a paragraph that runs over two pages."""
    doc = office.new_document()
    styles = doc.StyleFamilies.getByName("PageStyles")
    standard = styles.getByName("Standard")
    standard.HeaderIsOn = True
    standard.FooterIsOn = True
    standard.HeaderText.setString("Header of the document")
    standard.FooterText.setString("Footer of the document")
    w = Writer(doc)
    w.paragraph("First page. " + words(1, 40))
    w.footnote("A sentence with a footnote. ", "The footnote's own text.")
    w.paragraph("A picture follows.")
    w.image(png)
    w.paragraph("Second page after a hard break. " + words(2, 40), page_break=True)
    w.footnote("Another footnote here. ", "Second footnote text.")
    w.paragraph("Landscape section. " + words(4, 60), page_style="Landscape")
    w.paragraph(words(6, 80))
    w.paragraph("Back to portrait. " + words(7, 30), page_style="Standard")
    w.paragraph("A long paragraph: " + " ".join(words(k, 20) for k in range(60)))
    w.paragraph("Last words. " + words(8, 10), page_break=True)
    return doc


def cjk_document(office):
    """CJK text: a paragraph over pages and narrow cells split over pages."""
    doc = office.new_document()
    w = Writer(doc)
    w.paragraph("中文段落：" + CJK * 60)
    w.table(24, 4, lambda r, c: ("第%d行第%d列" % (r, c)) + CJK[(r + c) % 8:] * (6 if r % 5 == 2 else 1))
    w.paragraph("结束：" + CJK * 20)
    return doc


def merged_document(office):
    """A table whose first column is one cell merged down its rows, so that the rows split
    over pages begin with their second cell."""
    doc = office.new_document()
    w = Writer(doc)
    for k in range(3):
        w.paragraph("Opening paragraph %d. %s" % (k, words(k, 50)))
    rows = 12

    def text(r, c):
        if c == 2 and r >= 2:
            return "\n".join("Item %d.%d %s" % (r, i, words(r + i, 6)) for i in range(14))
        return "Row %d cell %d" % (r, c)

    table = w.table(rows, 3, text)
    merge = table.createCursorByCellName("A3")
    merge.gotoCellByName("A%d" % rows, True)
    merge.mergeRange()
    w.paragraph("After the table. " + words(2, 40))
    return doc


def tracked_document(office):
    """Tracked deletions, which the document shows struck through: one over a page
    boundary, one in a table cell."""
    doc = office.new_document()
    w = Writer(doc)
    for k in range(30):
        w.paragraph("Paragraph %d. %s" % (k, words(k, 45)))
    w.table(3, 2, lambda r, c: "Cell %d %d %s" % (r, c, words(r + c, 5)))
    w.paragraph("Closing words. " + words(3, 20))
    paragraphs = []
    elements = doc.Text.createEnumeration()
    while elements.hasMoreElements():
        element = elements.nextElement()
        if not element.supportsService("com.sun.star.text.TextTable"):
            paragraphs.append(element)
    doc.RecordChanges = True
    cut = doc.Text.createTextCursorByRange(paragraphs[8].Start)
    cut.goRight(40, False)
    cut.gotoRange(paragraphs[16].Start, True)
    cut.goRight(30, True)
    cut.setString("")
    cell = doc.TextTables.getByIndex(0).getCellByName("B2").createTextCursor()
    cell.goRight(5, False)
    cell.goRight(8, True)
    cell.setString("")
    doc.RecordChanges = False
    return doc


def endnotes_document(office):
    """An endnote, numbered i, whose mark is on the first page and whose text is on the
    last."""
    doc = office.new_document()
    w = Writer(doc)
    doc.Text.insertString(w.cursor, "A paragraph with a note", False)
    endnote = doc.createInstance("com.sun.star.text.Endnote")
    doc.Text.insertTextContent(w.cursor, endnote, False)
    endnote.setString("The endnote. " + words(5, 8))
    w.paragraph(". " + words(1, 40))
    for k in range(10):
        w.paragraph("Paragraph %d. %s" % (k, words(k, 60)))
    return doc


def one_page_document(office):
    doc = office.new_document()
    w = Writer(doc)
    w.paragraph("A document of one page. " + words(3, 30))
    w.table(3, 3, lambda r, c: "Cell %d %d" % (r, c))
    w.paragraph("Its end.")
    return doc


def rich_text_document(office):
    doc = office.new_document()
    w = Writer(doc)
    for k in range(40):
        w.paragraph("Rich text paragraph %d. %s" % (k, words(k, 45)))
    return doc


def list_document(office):
    """A numbered list that goes on over a page boundary."""
    doc = office.new_document()
    w = Writer(doc)
    w.paragraph("A list follows. " + words(1, 20))
    for k in range(70):
        w.cursor.NumberingStyleName = "Numbering 123"
        w.paragraph("List item %d %s" % (k + 1, words(k, 8)))
    w.cursor.NumberingStyleName = ""
    w.paragraph("After the list. " + words(2, 20))
    return doc


def notes_and_picture_document(office, png):
    """A footnote and a picture on page 2 only, a table of contents on page 1 that links to
    headings on pages 2 and 3."""
    doc = office.new_document()
    w = Writer(doc)
    w.paragraph("Contents", style="Heading 1")
    index = doc.createInstance("com.sun.star.text.ContentIndex")
    index.CreateFromOutline = True
    doc.Text.insertTextContent(w.cursor, index, False)
    w.paragraph("The first page. " + words(1, 40))
    w.paragraph("Second chapter", page_break=True, style="Heading 1")
    w.footnote("A sentence on the second page with a note. ", "The note of the second page.")
    w.paragraph("A picture on the second page.")
    w.image(png)
    w.paragraph("Third chapter", page_break=True, style="Heading 1")
    w.paragraph("The third page. " + words(3, 40))
    index.update()
    return doc


def nested_split_document(office):
    """A row of a table nested in a cell, split over two pages."""
    doc = office.new_document()
    w = Writer(doc)
    for k in range(3):
        w.paragraph("Opening paragraph %d. %s" % (k, words(k, 60)))
    outer = w.table(2, 2, lambda r, c: "Outer %d %d" % (r, c))
    # The middle row is long enough to be split over two pages.
    w.nested_table(outer.getCellByName("B2"), 3, 2, lambda r, c: "Nested row %d cell %d. %s" % (
        r, c, " ".join(words(r + c + k, 9) for k in range(30 if r == 1 else 2))))
    w.paragraph("After the tables. " + words(5, 40))
    return doc


def cell_paragraphs(cell, seed, count, length):
    """Fills a cell with `count` paragraphs of `length` words each."""
    cell.setString("\n".join("Paragraph %d.%d %s" % (seed, k, words(seed + k, length))
                             for k in range(count)))


def nested_rows_document(office):
    """Rows of nested tables over pages: a nested row over three pages whose other cell is
    short (the pages after the first hold only the row's continuation), then an outer row
    whose cell begins with a nested table and whose other cell runs over pages."""
    doc = office.new_document()
    w = Writer(doc)
    w.paragraph("Opening paragraph. " + words(1, 20))
    outer = w.table(1, 1, lambda r, c: "Outer cell")
    w.nested_table(outer.getCellByName("A1"), 1, 2, lambda r, c: "Nested cell %d. %s" % (
        c, " ".join(words(c + k, 9) for k in range(100 if c == 0 else 20))))
    w.paragraph("Between the tables. " + words(2, 20))
    outer = w.table(2, 2, lambda r, c: "Outer row %d cell %d" % (r, c))
    first = outer.getCellByName("A2")
    first.setString("")
    inner = doc.createInstance("com.sun.star.text.TextTable")
    inner.initialize(2, 1)
    first.insertTextContent(first.getStart(), inner, False)
    for r in range(2):
        inner.getCellByPosition(0, r).setString("Inner row %d. %s" % (r, " ".join(
            words(r + k, 9) for k in range(60))))
    cell_paragraphs(outer.getCellByName("B2"), 7, 30, 45)
    w.paragraph("After the tables. " + words(3, 20))
    return doc


def cells_begin_with_tables_document(office):
    """A document that begins with a table whose cells each begin with a table of their own,
    in rows that may not be split, so that pages begin at such rows."""
    doc = office.new_document()
    w = Writer(doc)
    table = w.table(14, 2, lambda r, c: "Row %d cell %d. %s" % (r, c, words(r + c, 25)))
    for r in range(14):
        table.Rows.getByIndex(r).IsSplitAllowed = False
        cell = table.getCellByPosition(0, r)
        cell.setString("")
        inner = doc.createInstance("com.sun.star.text.TextTable")
        inner.initialize(2, 2)
        cell.insertTextContent(cell.getStart(), inner, False)
        for name in inner.getCellNames():
            inner.getCellByName(name).setString("Inner %d %s. %s" % (r, name, words(r, 10)))
    return doc


def merged_down_document(office):
    """A cell merged down over short rows that runs over pages beside them."""
    doc = office.new_document()
    w = Writer(doc)
    w.paragraph("Opening paragraph. " + words(1, 30))
    table = w.table(6, 3, lambda r, c: "Row %d cell %d %s" % (r, c, words(r + c, 12)))
    merge = table.createCursorByCellName("A2")
    merge.goDown(3, True)
    merge.mergeRange()
    cell_paragraphs(table.getCellByName("A2"), 4, 20, 40)
    w.paragraph("After the table. " + words(2, 20))
    return doc


def numbering_style(doc, name, levels):
    """A list style of `name` whose levels (by number) have the given properties."""
    style = doc.createInstance("com.sun.star.style.NumberingStyle")
    doc.StyleFamilies.getByName("NumberingStyles").insertByName(name, style)
    rules = style.NumberingRules
    shorts = {"NumberingType", "ParentNumbering"}
    for level, values in levels.items():
        properties = tuple(prop(k, uno.Any("short", v) if k in shorts else v)
                           for k, v in values.items())
        uno.invoke(rules, "replaceByIndex",
                   (level, uno.Any("[]com.sun.star.beans.PropertyValue", properties)))
    style.NumberingRules = rules


def list_label_items():
    """(list style, level, label) of each item of list_labels_document, in order."""
    items = []
    for a in range(1, 4):
        items.append(("Clauses", 0, "Article %d" % a))
        for b in range(1, 4):
            items.append(("Clauses", 1, "%d.%d" % (a, b)))
            items += [("Clauses", 2, "%d.%d.%d" % (a, b, c)) for c in range(1, 3)]
    items += [("Letters", 0, "%s)" % letter) for letter in "abcdefgh"]
    items += [("Romans", 0, "(%s)" % roman) for roman in ("i", "ii", "iii", "iv", "v", "vi")]
    return items


def list_labels_document(office):
    """Lists over three pages whose labels take several forms: a text before the number
    (Article 1), numbers of several levels (1.1, 1.1.1), letters (a)) and roman numbers
    ((iv)). Item N reads "Item N."; list-labels.expected holds the labels, one a line."""
    doc = office.new_document()
    numbering_style(doc, "Clauses", {
        0: dict(NumberingType=ARABIC, Prefix="Article ", Suffix="", ListFormat="Article %1%"),
        1: dict(NumberingType=ARABIC, Prefix="", Suffix="", ParentNumbering=2,
                ListFormat="%1%.%2%"),
        2: dict(NumberingType=ARABIC, Prefix="", Suffix="", ParentNumbering=3,
                ListFormat="%1%.%2%.%3%")})
    numbering_style(doc, "Letters", {0: dict(NumberingType=CHARS_LOWER_LETTER, Suffix=")",
                                             ListFormat="%1%)")})
    numbering_style(doc, "Romans", {0: dict(NumberingType=ROMAN_LOWER, Prefix="(", Suffix=")",
                                            ListFormat="(%1%)")})
    w = Writer(doc)
    for n, (style, level, _) in enumerate(list_label_items()):
        w.cursor.NumberingStyleName = style
        w.cursor.NumberingLevel = level
        w.text.insertString(w.cursor, "Item %d. %s" % (n, words(n, 30)), False)
        w.text.insertControlCharacter(w.cursor, PARAGRAPH_BREAK, False)
    w.cursor.NumberingStyleName = ""
    return doc


def drawings_document(office):
    """A chart with a title and a group of two drawings with text on the first page; on the
    second, nothing but a drawing with text."""
    doc = office.new_document()
    w = Writer(doc)
    w.paragraph("The first page. " + words(1, 40))
    chart = doc.createInstance("com.sun.star.text.TextEmbeddedObject")
    chart.CLSID = "12dcae26-281f-416f-a234-c3086127382e"
    chart.Name = "Sales chart"
    chart.AnchorType = AS_CHARACTER
    chart.Width, chart.Height = 8000, 5000
    doc.Text.insertTextContent(w.cursor, chart, False)
    model = chart.getEmbeddedObject()
    model.HasMainTitle = True
    model.Title.String = "Sales by quarter"
    w.text.insertControlCharacter(w.cursor, PARAGRAPH_BREAK, False)
    parts = []
    for x, text in ((0, "First part of a group"), (5000, "Second part of a group")):
        shape = doc.createInstance("com.sun.star.drawing.RectangleShape")
        shape.AnchorType = AT_PARAGRAPH
        shape.Size = Size(4000, 2000)
        shape.Position = Point(x, 8000)
        doc.Text.insertTextContent(w.cursor, shape, False)
        shape.setString(text)
        parts.append(shape)
    group = office.ctx.ServiceManager.createInstanceWithContext(
        "com.sun.star.drawing.ShapeCollection", office.ctx)
    for shape in parts:
        group.add(shape)
    doc.DrawPage.group(group)
    w.paragraph("The paragraph of the group.")
    w.paragraph("", page_break=True)
    shape = doc.createInstance("com.sun.star.drawing.RectangleShape")
    shape.AnchorType = AT_PARAGRAPH
    shape.Size = Size(8000, 3000)
    doc.Text.insertTextContent(doc.Text.getEnd(), shape, False)
    shape.setString("Text inside a drawing on the second page")
    return doc


def continued_note_document(office):
    """A long footnote whose anchor stands near the end of the first page: the layout
    continues the note on the second page."""
    doc = office.new_document()
    w = Writer(doc)
    for k in range(7):
        w.paragraph("Paragraph %d. %s" % (k, words(k, 75)))
    w.text.insertString(w.cursor, "The anchor of a long note. ", False)
    note = doc.createInstance("com.sun.star.text.Footnote")
    w.text.insertTextContent(w.cursor, note, False)
    note.setString("\n".join("Note paragraph %d. %s" % (k, words(k + 3, 60)) for k in range(8)))
    w.text.insertControlCharacter(w.cursor, PARAGRAPH_BREAK, False)
    for k in range(3):
        w.paragraph("After the anchor %d. %s" % (k, words(k + 9, 40)))
    return doc


def ruby_document(office):
    """Phonetic guides over East Asian text, one on each of two pages."""
    doc = office.new_document()
    w = Writer(doc)
    for page, (base, guide) in enumerate((("東京", "とうきょう"), ("大阪", "おおさか"))):
        w.paragraph("Page %d. " % (page + 1) + words(page, 20), page_break=page > 0)
        w.text.insertString(w.cursor, "The city of " + base, False)
        guided = w.text.createTextCursorByRange(w.cursor.getStart())
        guided.goLeft(len(base), True)
        guided.RubyText = guide
        w.text.insertString(w.cursor, " has a guide.", False)
        w.text.insertControlCharacter(w.cursor, PARAGRAPH_BREAK, False)
    return doc


GENERATIONS = [("generation.dot", "MS Word 97 Vorlage"),
               ("generation.dotx", "MS Word 2007 XML Template"),
               ("generation.docm", "MS Word 2007 XML VBA"),
               ("generation.rtf", "Rich Text Format"),
               ("generation-2003.xml", "MS Word 2003 XML"),
               ("generation.odt", "writer8"),
               ("generation.pdf", "writer_pdf_Export")]


def generations_document(office):
    """Two pages of text, saved in every form of GENERATIONS."""
    doc = office.new_document()
    w = Writer(doc)
    w.paragraph("The first page of every generation.")
    w.paragraph("The second page of every generation.", page_break=True)
    return doc


def header_table_document(office):
    """A document whose body is a series of tables under a table in the page header."""
    doc = office.new_document()
    standard = doc.StyleFamilies.getByName("PageStyles").getByName("Standard")
    standard.HeaderIsOn = True
    header = standard.HeaderText
    table = doc.createInstance("com.sun.star.text.TextTable")
    table.initialize(1, 2)
    header.insertTextContent(header.getEnd(), table, False)
    table.getCellByName("A1").setString("Protocol header")
    table.getCellByName("B1").setString("Version 1")
    w = Writer(doc)
    for k in range(8):
        w.table(8, 2, lambda r, c, k=k: "Section %d row %d cell %d %s" % (k, r, c, words(r + k, 12)))
        w.paragraph("")
    return doc


def blank_and_hidden_document(office):
    """A blank page that the layout puts in (the next page style takes only right-hand
    pages), and paragraphs whose style hides text while their text is formatted visible,
    which the layout shows."""
    doc = office.new_document()
    styles = doc.StyleFamilies.getByName("ParagraphStyles")
    hidden = doc.createInstance("com.sun.star.style.ParagraphStyle")
    styles.insertByName("Hidden instructions", hidden)
    hidden.CharHidden = True
    w = Writer(doc)
    w.paragraph("The first page. " + words(1, 40))
    for k in range(3):
        w.cursor.ParaStyleName = "Hidden instructions"
        start = w.cursor.getStart()
        w.text.insertString(w.cursor, "Instructions shown %d. %s" % (k, words(k, 12)), False)
        shown = w.text.createTextCursorByRange(start)
        shown.gotoRange(w.cursor.getStart(), True)
        shown.CharHidden = False
        w.text.insertControlCharacter(w.cursor, PARAGRAPH_BREAK, False)
        w.cursor.ParaStyleName = "Standard"
    w.paragraph("After a blank page. " + words(2, 40), page_style="Right Page")
    w.paragraph(words(3, 30))
    return doc


CONTENT_CONTROLS_BODY = """<w:body>
<w:p><w:r><w:t>Text before the controls.</w:t></w:r></w:p>
<w:sdt><w:sdtPr><w:alias w:val="Title"/><w:text/></w:sdtPr><w:sdtContent>
<w:p><w:r><w:t>The title in a block control</w:t></w:r></w:p></w:sdtContent></w:sdt>
<w:p><w:r><w:t>A paragraph with </w:t></w:r><w:sdt><w:sdtPr><w:text/></w:sdtPr><w:sdtContent>
<w:r><w:t>text in an inline control</w:t></w:r></w:sdtContent></w:sdt><w:r><w:t> and after it.</w:t></w:r></w:p>
%s
<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1134" w:right="1134" w:bottom="1134" w:left="1134" w:header="0" w:footer="0" w:gutter="0"/></w:sectPr>
</w:body>"""


def write_content_controls(path):
    """Text in content controls (block and inline), over two pages: written as Word writes it,
    since the office makes no such controls of its own."""
    import zipfile
    more = "".join("<w:sdt><w:sdtPr><w:text/></w:sdtPr><w:sdtContent><w:p><w:r><w:t>Controlled "
                   "paragraph %d. %s</w:t></w:r></w:p></w:sdtContent></w:sdt>" % (k, words(k, 60))
                   for k in range(14))
    document = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">'
                + CONTENT_CONTROLS_BODY % more + "</w:document>")
    types = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/'
             'package/2006/content-types"><Default Extension="rels" ContentType="application/'
             'vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType='
             '"application/xml"/><Override PartName="/word/document.xml" ContentType="application/'
             'vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
    rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.'
            'openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://'
            'schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" '
            'Target="word/document.xml"/></Relationships>')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", types)
        z.writestr("_rels/.rels", rels)
        z.writestr("word/document.xml", document)


def marked_characters_document(office):
    """Text that already holds the characters the server marks pages with."""
    doc = office.new_document()
    w = Writer(doc)
    for k in range(40):
        w.paragraph("Paragraph %d \ufdd0\ufde1\ufdd1 holds odd characters. %s" % (k, words(k, 40)))
    return doc


def heading_items():
    """(level, text, how) of each heading of headings_document, in order: "style" a heading
    style, "outline" a plain paragraph with an outline level, "cell" a cell's paragraph with
    one, "bookmark" a numbered heading style with a bookmark at its start."""
    items = []
    for chapter in range(1, 4):
        items.append((1, "%d Chapter %d" % (chapter, chapter), "bookmark" if chapter == 2 else "style"))
        for section in range(1, 3):
            items.append((2, "Section %d.%d" % (chapter, section), "style"))
            items.append((3, "Point %d.%d" % (chapter, section), "outline"))
    items.append((2, "Summary in a cell", "cell"))
    return items


def headings_document(office):
    """About ten pages of headings of three levels: heading styles (level 1 numbered by the
    chapter numbering), plain paragraphs with an outline level, one in a table's cell, one
    with a bookmark at its start; headings.expected holds their levels and texts."""
    doc = office.new_document()
    chapters = doc.ChapterNumberingRules
    level = [p for p in chapters.getByIndex(0) if p.Name not in ("NumberingType", "ListFormat")]
    level += [prop("NumberingType", uno.Any("short", ARABIC)), prop("ListFormat", "%1%")]
    uno.invoke(chapters, "replaceByIndex",
               (0, uno.Any("[]com.sun.star.beans.PropertyValue", tuple(level))))
    w = Writer(doc)
    for n, (level, text, how) in enumerate(heading_items()):
        if how == "cell":
            table = w.table(2, 2, lambda r, c: "Figures %d %d" % (r, c))
            cell = table.getCellByName("A2")
            cell.setString(text)
            cell.createTextCursor().OutlineLevel = level
            w.paragraph("After the table. " + words(n, 30))
            continue
        if how == "outline":
            w.cursor.OutlineLevel = level
            w.paragraph(text)
            w.cursor.OutlineLevel = 0
        else:
            w.paragraph(text.split(" ", 1)[1] if level == 1 else text, style="Heading %d" % level)
            if how == "bookmark":
                start = w.text.createTextCursorByRange(w.cursor.getStart())
                start.gotoPreviousParagraph(False)
                mark = doc.createInstance("com.sun.star.text.Bookmark")
                mark.Name = "_Toc100"
                w.text.insertTextContent(start, mark, False)
        for k in range(4):
            w.paragraph("Text %d.%d. %s" % (n, k, words(n * 5 + k, 70)))
    return doc


def page_labels_document(office):
    """Front matter in a page style numbered in lower roman numbers, then a body whose first
    paragraph restarts the count at 1 in the default page style: pages i, ii, 1, 2, 3."""
    doc = office.new_document()
    styles = doc.StyleFamilies.getByName("PageStyles")
    front = doc.createInstance("com.sun.star.style.PageStyle")
    styles.insertByName("Front matter", front)
    front.NumberingType = ROMAN_LOWER
    w = Writer(doc)
    w.paragraph("Title page. " + words(1, 40), page_style="Front matter")
    w.paragraph("Preface. " + words(2, 60), page_break=True)
    w.cursor.PageNumberOffset = 1
    w.paragraph("Body begins. " + words(3, 60), page_style="Standard")
    w.paragraph("Second body page. " + words(4, 60), page_break=True)
    w.paragraph("Third body page. " + words(5, 60), page_break=True)
    return doc


def main():
    folder = os.path.abspath(sys.argv[1])
    os.makedirs(folder, exist_ok=True)
    office = Office()
    try:
        png = os.path.join(office.folder, "picture.png")
        write_png(png)
        made = [
            (tables_document(office), "tables.docx", "MS Word 2007 XML"),
            (layout_document(office, png), "layout.doc", "MS Word 97"),
            (cjk_document(office), "cjk.docx", "MS Word 2007 XML"),
            (merged_document(office), "merged.docx", "MS Word 2007 XML"),
            (tracked_document(office), "tracked.docx", "MS Word 2007 XML"),
            (endnotes_document(office), "endnotes.docx", "MS Word 2007 XML"),
            (one_page_document(office), "one-page.docx", "MS Word 2007 XML"),
            (rich_text_document(office), "rich-text.doc", "Rich Text Format"),
            (list_document(office), "list.docx", "MS Word 2007 XML"),
            (notes_and_picture_document(office, png), "chapters.docx", "MS Word 2007 XML"),
            (nested_split_document(office), "nested-split.docx", "MS Word 2007 XML"),
            (header_table_document(office), "header-table.docx", "MS Word 2007 XML"),
            (nested_rows_document(office), "nested-rows.docx", "MS Word 2007 XML"),
            (cells_begin_with_tables_document(office), "cells-begin-with-tables.docx",
             "MS Word 2007 XML"),
            (merged_down_document(office), "merged-down.docx", "MS Word 2007 XML"),
            (list_labels_document(office), "list-labels.docx", "MS Word 2007 XML"),
            (drawings_document(office), "drawings.doc", "MS Word 97"),
            (ruby_document(office), "ruby.docx", "MS Word 2007 XML"),
            (continued_note_document(office), "continued-note.docx", "MS Word 2007 XML"),
            (marked_characters_document(office), "odd-characters.docx", "MS Word 2007 XML"),
            (blank_and_hidden_document(office), "blank-hidden.docx", "MS Word 2007 XML"),
            (headings_document(office), "headings.docx", "MS Word 2007 XML"),
            (page_labels_document(office), "page-labels.docx", "MS Word 2007 XML"),
        ]
        for doc, name, filter_name in made:
            save(doc, os.path.join(folder, name), filter_name)
        with open(os.path.join(folder, "list-labels.expected"), "w") as f:
            f.writelines(label + "\n" for _, _, label in list_label_items())
        with open(os.path.join(folder, "headings.expected"), "w") as f:
            f.writelines("%d %s\n" % (level, text) for level, text, _ in heading_items())
        # One document in each form the office writes that the server opens or refuses.
        generations = generations_document(office)
        for name, filter_name in GENERATIONS:
            save(generations, os.path.join(folder, name), filter_name)
        generations.close(True)
        protected = made[6][0]
        protected.storeToURL(uno.systemPathToFileUrl(os.path.join(folder, "password.doc")),
                             (prop("FilterName", "MS Word 97"), prop("Password", "secret")))
        for doc, _, _ in made:
            doc.close(True)
    finally:
        office.close()
    write_content_controls(os.path.join(folder, "controls.docx"))
    with open(os.path.join(folder, "tables.docx"), "rb") as f:
        whole = f.read()
    with open(os.path.join(folder, "truncated.docx"), "wb") as f:
        f.write(whole[: len(whole) // 2])


if __name__ == "__main__":
    main()
