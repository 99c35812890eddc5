#!/usr/bin/python3
"""Each fixture's Markdown rendered by cmark-gfm (GitHub's tables; raw HTML let through, as a
table with merged cells is written as HTML) gives back the fixture's text, as the page checker
normalises text, with each picture's alt where it stands; and its headings are the ones the
fixture's heading anchors name, no more.

PAGE_TEXT names the driver (CMake passes it); pagecheck is read from ../shared beside the
project."""
import html.parser
import json
import os
import shutil
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "fixtures")
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)

import corpus_text  # noqa: E402

DRIVER = os.environ.get("PAGE_TEXT", "")
CMARK = shutil.which("cmark-gfm")


class Headings(html.parser.HTMLParser):
    """The h1..h6 elements of rendered HTML: (level, text)."""

    def __init__(self):
        super().__init__()
        self.found, self.open = [], None

    def handle_starttag(self, tag, attrs):
        if len(tag) == 2 and tag[0] == "h" and tag[1] in "123456":
            self.open = [int(tag[1]), ""]

    def handle_endtag(self, tag):
        if self.open is not None and tag == "h%d" % self.open[0]:
            self.found.append((self.open[0], " ".join(self.open[1].split())))
            self.open = None

    def handle_data(self, data):
        if self.open is not None:
            self.open[1] += data


class MarkdownRenderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.isfile(DRIVER):
            raise unittest.SkipTest("PAGE_TEXT names no page_text driver")
        if CMARK is None:
            raise unittest.SkipTest("cmark-gfm is not installed (Debian package cmark-gfm)")
        cls.pc = corpus_text.load_pagecheck()
        if cls.pc is None:
            raise unittest.SkipTest("no pagecheck at %s" % corpus_text.PAGECHECK)
        with open(os.path.join(FIXTURES, "cases.json"), encoding="utf-8") as f:
            cls.cases = json.load(f)

    def render(self, markdown):
        done = subprocess.run([CMARK, "-e", "table", "--unsafe"], input=markdown,
                              capture_output=True, text=True, check=True)
        return done.stdout

    def test_the_rendering_gives_back_the_text_and_the_headings(self):
        for case in self.cases:
            with self.subTest(case["name"]):
                page = corpus_text.read_page(
                    DRIVER, os.path.join(FIXTURES, case["name"] + ".htm"), case["framed"],
                    [(anchor, level) for anchor, level in case["headings"]])
                rendered = self.render(page["markdown"])
                shown = corpus_text.text_with_pictures(
                    self.pc, "<html><body>%s</body></html>" % rendered)
                with open(os.path.join(FIXTURES, case["name"] + ".txt"), encoding="utf-8") as f:
                    text = f.read()
                self.assertEqual(self.pc.norm(shown), self.pc.norm(text), rendered)
                headings = Headings()
                headings.feed(rendered)
                self.assertEqual([(level, self.pc.norm(t)) for level, t in headings.found],
                                 [(level, self.pc.norm(t))
                                  for level, t in case["rendered_headings"]], rendered)


if __name__ == "__main__":
    unittest.main()
