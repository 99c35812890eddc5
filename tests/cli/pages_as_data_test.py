#!/usr/bin/python3
"""folivex-convert --text --markdown --index with the real office: the index's pages, their
printed labels, headings, anchors and trails on documents made for it; each page's Markdown
rendered by cmark-gfm against its text and the index's headings; every index against the
published schema; and --verify over what was written.

FOLIVEX_CONVERT names the command (CMake passes the build tree's); the office server must be
registered (scripts/register-office.sh), as for every test that converts."""
import html.parser
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
CONVERT = os.path.abspath(os.environ.get(
    "FOLIVEX_CONVERT", os.path.join(TOP, "build", "tools", "folivex-convert", "folivex-convert")))
SCHEMA = os.path.join(TOP, "docs", "folivex-index.schema.json")
SAMPLE = os.path.join(TOP, "examples", "sample", "sample.docx")

sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from flat_documents import headings_document, labels_document, untrusted_document  # noqa: E402


def norm(text):
    """Text compared without its layout: NFKC, case folded, without white space."""
    text = unicodedata.normalize("NFKC", text).casefold()
    return "".join(ch for ch in text if not ch.isspace())


class RenderedMarkdown(html.parser.HTMLParser):
    """The text and headings of cmark-gfm's HTML: a picture as "[alt]", as the text has it."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.text, self.headings, self._heading = [], [], None

    def handle_starttag(self, tag, attrs):
        if re.fullmatch(r"h[1-6]", tag):
            self._heading = (int(tag[1]), [])
        elif tag == "img":
            self.text.append("[%s]" % dict(attrs).get("alt", ""))

    def handle_endtag(self, tag):
        if self._heading and re.fullmatch(r"h[1-6]", tag):
            self.headings.append((self._heading[0], "".join(self._heading[1]).strip()))
            self._heading = None

    def handle_data(self, data):
        self.text.append(data)
        if self._heading:
            self._heading[1].append(data)


def render_markdown(path):
    done = subprocess.run(["cmark-gfm", "--unsafe", "-e", "table", path], capture_output=True,
                          text=True, check=True)
    parsed = RenderedMarkdown()
    parsed.feed(done.stdout)
    return parsed


class AnchorFinder(html.parser.HTMLParser):
    """The text that follows an anchor (an element's id, or an <a name>) to the end of the
    block that holds it."""

    BLOCKS = {"p", "h1", "h2", "h3", "h4", "h5", "h6", "li", "td", "th", "div"}

    def __init__(self, anchor):
        super().__init__(convert_charrefs=True)
        self.anchor, self.found, self.text, self._depth = anchor, False, [], 0
        self._blocks = []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag in self.BLOCKS:
            self._blocks.append(tag)
        if not self.found and self.anchor in (attrs.get("id"), attrs.get("name")):
            self.found, self._depth = True, len(self._blocks)

    def handle_endtag(self, tag):
        if tag in self.BLOCKS and self._blocks:
            self._blocks.pop()
            if self.found and len(self._blocks) < self._depth:
                self._depth = -1  # the heading's block has ended

    def handle_data(self, data):
        if self.found and self._depth >= 0:
            self.text.append(data)


def text_at_anchor(path, anchor):
    finder = AnchorFinder(anchor)
    with open(path, encoding="utf-8") as f:
        finder.feed(f.read())
    return " ".join("".join(finder.text).split()) if finder.found else None


class Converted:
    """One conversion into a folder of its own, with its index read and checked."""

    def __init__(self, test, source, *options, prefix=""):
        self.folder = tempfile.mkdtemp(prefix="folivex-pages-as-data-")
        test.addCleanup(shutil.rmtree, self.folder, True)
        self.run = subprocess.run(
            [CONVERT, "--json", "--text", "--markdown", "--index", "-o", self.folder] +
            list(options) + ["-p", prefix, source], capture_output=True, text=True, timeout=600)
        test.assertEqual(self.run.returncode, 0, self.run.stdout + self.run.stderr)
        self.events = [json.loads(line) for line in self.run.stdout.splitlines()]
        with open(os.path.join(self.folder, prefix + "index.json"), encoding="utf-8") as f:
            self.index = json.load(f)
        self.pages = {p["page_number"]: p for p in self.index["pages"]}

    def path(self, name):
        return os.path.join(self.folder, name)

    def read(self, name):
        with open(self.path(name), encoding="utf-8") as f:
            return f.read()


class PagesAsDataTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.documents = tempfile.mkdtemp(prefix="folivex-pages-as-data-documents-")
        cls.headings = os.path.join(cls.documents, "headings.fodt")
        cls.labels = os.path.join(cls.documents, "labels.fodt")
        cls.untrusted = os.path.join(cls.documents, "untrusted.fodt")
        with open(cls.untrusted, "w", encoding="utf-8") as f:
            f.write(untrusted_document())
        with open(cls.headings, "w", encoding="utf-8") as f:
            f.write(headings_document())
        with open(cls.labels, "w", encoding="utf-8") as f:
            f.write(labels_document())
        import jsonschema
        with open(SCHEMA, encoding="utf-8") as f:
            cls.validator = jsonschema.Draft202012Validator(json.load(f))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.documents, ignore_errors=True)

    def converted(self, source, *options):
        done = Converted(self, source, *options)
        errors = [e.message + " at " + "/".join(map(str, e.absolute_path))
                  for e in self.validator.iter_errors(done.index)]
        self.assertEqual(errors, [], "the index does not follow the schema")
        return done

    def assert_markdown_matches(self, done):
        """Each page's Markdown, rendered, has the text of its .txt and the index's headings
        (levels beyond 6 written as 6)."""
        for page in done.pages.values():
            files = page["files"]
            rendered = render_markdown(done.path(files["markdown"]))
            self.assertEqual(norm("".join(rendered.text)), norm(done.read(files["text"])),
                             files["markdown"])
            self.assertEqual(rendered.headings,
                             [(min(h["level"], 6), h["text"]) for h in page["headings"]],
                             files["markdown"])

    def test_headings_their_anchors_and_the_trail_of_every_page(self):
        done = self.converted(self.headings)
        # page: (headings that start on it, the trail at its start, continues)
        expected = {
            1: ([(1, "1 Introduction")], [], False),
            2: ([(2, "1.1 Scope")], [(1, "1 Introduction")], False),
            3: ([], [(1, "1 Introduction"), (2, "1.1 Scope")], True),
            4: ([(1, "2 Methods"), (2, "2.1 Design")], [(1, "1 Introduction"), (2, "1.1 Scope")],
                False),
            5: ([(3, "2.1.1 Sample")], [(1, "2 Methods"), (2, "2.1 Design")], False),
            6: ([(2, "2.2 Data")], [(1, "2 Methods"), (2, "2.1 Design"), (3, "2.1.1 Sample")],
                False),
            7: ([], [(1, "2 Methods"), (2, "2.2 Data")], False),
            8: ([(3, "2.2.1 Tables")], [(1, "2 Methods"), (2, "2.2 Data")], False),
            9: ([(1, "3 Results")], [(1, "2 Methods"), (2, "2.2 Data"), (3, "2.2.1 Tables")],
                False),
            10: ([(2, "3.1 Numbers")], [(1, "3 Results")], False),
        }
        self.assertEqual(done.index["page_count"], 10)
        self.assertEqual(done.index["range_page_count"], 10)
        self.assertEqual(sorted(done.pages), list(expected))
        for number, (headings, trail, continues) in expected.items():
            page = done.pages[number]
            with self.subTest(page=number):
                self.assertEqual([(h["level"], h["text"]) for h in page["headings"]], headings)
                self.assertEqual([(h["level"], h["text"]) for h in page["heading_trail"]], trail)
                self.assertEqual(page["continues"], continues)
                self.assertEqual(page["page_label"], str(number))
                html = page["files"]["html"]
                for heading in page["headings"]:
                    # html#id opens the page at the heading.
                    self.assertEqual(text_at_anchor(done.path(html), heading["id"]),
                                     heading["text"])
                for heading in page["heading_trail"]:
                    holder = done.pages[heading["page_number"]]["files"]["html"]
                    self.assertEqual((heading["html"], heading["page_number"] < number),
                                     (holder, True))
        self.assert_markdown_matches(done)

    def test_a_range_keeps_the_trail_of_pages_not_written(self):
        done = self.converted(self.headings, "--pages=6-7")
        self.assertEqual((done.index["page_count"], done.index["range_page_count"]), (10, 2))
        self.assertEqual(sorted(done.pages), [6, 7])
        trail = done.pages[6]["heading_trail"]
        self.assertEqual([(h["text"], h["html"], h["id"]) for h in trail],
                         [("2 Methods", None, None), ("2.1 Design", None, None),
                          ("2.1.1 Sample", None, None)])
        data = done.pages[7]["heading_trail"][1]
        self.assertEqual((data["text"], data["html"]), ("2.2 Data", done.pages[6]["files"]["html"]))

    def test_the_whole_document_has_the_pages_of_its_one_file(self):
        done = self.converted(self.headings, "--whole")
        whole = {p["files"]["html"] for p in done.index["pages"]}
        self.assertEqual(len(whole), 1)
        self.assertEqual(len(done.pages), 10)
        (html,) = whole
        for page in done.pages.values():
            self.assertIsNone(page["counts"])
            for heading in page["headings"]:
                self.assertEqual(text_at_anchor(done.path(html), heading["id"]), heading["text"])
        self.assertGreater(done.index["whole_counts"]["words"], 1000)

    def test_printed_labels_follow_the_page_styles(self):
        done = self.converted(self.labels)
        self.assertEqual([done.pages[n]["page_label"] for n in sorted(done.pages)],
                         ["i", "ii", "iii", "iv", "1", "2", "3", "4", "A", "B"])

    def test_every_file_is_reported_recorded_and_verified(self):
        done = self.converted(SAMPLE)
        reported = {(e["kind"], os.path.basename(e["path"])) for e in done.events
                    if e["type"] == "file"}
        recorded = {f["name"] for f in done.index["files"]}
        for page in done.pages.values():
            files = page["files"]
            for kind in ("text", "markdown"):
                self.assertIn((kind, files[kind]), reported)
                self.assertIn(files[kind], recorded)
            self.assertTrue(set(files["pictures"]) <= recorded)
        self.assertEqual(done.events[-2]["kind"], "index")  # the record comes last
        self.assertTrue(any(p["counts"]["tables"] for p in done.pages.values()))
        self.assert_markdown_matches(done)
        verified = subprocess.run([CONVERT, "--verify", done.folder + "=" + SAMPLE],
                                  capture_output=True, text=True)
        self.assertEqual(verified.returncode, 0, verified.stdout + verified.stderr)
        os.unlink(done.path(done.pages[1]["files"]["text"]))
        verified = subprocess.run([CONVERT, "--verify", done.folder], capture_output=True,
                                  text=True)
        self.assertEqual(verified.returncode, 1, verified.stdout + verified.stderr)


def script_data(text, call):
    """The JSON that a data script hands to `call`, read back as the browser reads it."""
    prefix = call + "("
    assert text.startswith(prefix) and text.endswith(");\n"), text[:80]
    return json.loads(text[len(prefix):-3].replace("<\\!--", "<!--"))


class BrowseTest(unittest.TestCase):
    """What --browse writes beside the pages; the page itself is tested in a browser
    (tests/browse)."""

    def test_data_scripts_hold_the_document_as_data_and_the_pages_link_their_neighbours(self):
        documents = tempfile.mkdtemp(prefix="folivex-browse-documents-")
        self.addCleanup(shutil.rmtree, documents, True)
        source = os.path.join(documents, "untrusted.fodt")
        with open(source, "w", encoding="utf-8") as f:
            f.write(untrusted_document())
        done = Converted(self, source, "--browse", prefix="u ")
        names = sorted(os.listdir(done.folder))
        self.assertEqual(names, sorted([
            "u 000001.htm", "u 000001.js", "u 000001.txt", "u 000001.md",
            "u 000002.htm", "u 000002.js", "u 000002.txt", "u 000002.md",
            "u browse.js", "u index.html", "u index.json", "u search.js"]))
        recorded = {f["name"] for f in done.index["files"]}
        self.assertEqual(recorded, set(names) - {"u index.json"})
        for name in names:
            if name.endswith(".js"):
                text = done.read(name)
                # Nothing in a data script ends a script or a line of it.
                for unsafe in ("</", "<!--", "\u2028", "\u2029"):
                    self.assertNotIn(unsafe, text, name)
        page = script_data(done.read("u 000001.js"), "folivexBrowsePage")
        self.assertIn("&lt;/script&gt;&lt;script&gt;window.ran = 1", page["body"])
        self.assertNotIn("<script", page["body"])
        self.assertNotIn("javascript:", page["body"])
        self.assertIn("a link that runs nothing", page["body"])
        search = script_data(done.read("u search.js"), "folivexBrowseSearch")
        self.assertIn("</script><script>window.ran = 1</script> <!-- and \u2028 too",
                      search[0]["text"])
        browse = done.read("u browse.js")
        self.assertTrue(browse.startswith("window.folivexBrowse = "))
        self.assertEqual([p["html"] for p in json.loads(browse[23:-2])["pages"]],
                         ["u 000001.htm", "u 000002.htm"])
        self.assertIn('<script src="u%20browse.js"></script>', done.read("u index.html"))
        links = [re.findall(r'<link rel="(\w+)" href="([^"]*)">', done.read(name))
                 for name in ("u 000001.htm", "u 000002.htm")]
        self.assertEqual(links, [[("next", "u%20000002.htm"), ("index", "u%20index.html")],
                                 [("prev", "u%20000001.htm"), ("index", "u%20index.html")]])

    def test_browse_wants_pages(self):
        done = subprocess.run([CONVERT, "--browse", "--whole", SAMPLE], capture_output=True,
                              text=True)
        self.assertEqual(done.returncode, 2, done.stderr)
        self.assertIn("--browse", done.stderr)


if __name__ == "__main__":
    unittest.main()
