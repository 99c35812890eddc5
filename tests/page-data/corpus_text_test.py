#!/usr/bin/python3
"""A sample of the corpora converted page by page with folivex-convert and the office server
(registered in a registry of the test's own; the command starts and ends its office), and the
text the page-data library reads from every page file checked against the page checker's
reading of the same file (corpus_text.py; run it over a whole corpus for the full figure).

FOLIVEX_CONVERT, FOLIVEX_OFFICE_SERVER and PAGE_TEXT name the built programs (CMake passes
them); the corpora and pagecheck are read from ../shared beside the project."""
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)

import corpus_text  # noqa: E402

SHARED = os.path.join(os.path.dirname(corpus_text.TOP), "shared")
# Lists with labels, tables merged and nested, pictures, notes, comments, hidden text and
# symbol-font characters, from both corpora.
SAMPLE = ["corpus/Lists.doc", "corpus/53379.doc", "corpus/PngPicture.doc",
          "corpus-pandoc/docx_comments.docx", "corpus-pandoc/docx_golden_notes.docx",
          "corpus-pandoc/docx_table_header_rowspan.docx", "corpus-pandoc/rtf_formatting.rtf",
          "corpus-pandoc/rtf_table_nested.rtf"]


class CorpusTextTest(unittest.TestCase):
    def test_every_page_file_reads_as_the_page_checker_reads_it(self):
        programs = [os.environ.get(name, "") for name in
                    ("FOLIVEX_CONVERT", "FOLIVEX_OFFICE_SERVER", "PAGE_TEXT")]
        for program in programs:
            if not os.path.isfile(program):
                self.skipTest("not built: %s" % (program or "a program CMake names"))
        convert, server, driver = programs
        pc = corpus_text.load_pagecheck()
        if pc is None:
            self.skipTest("no pagecheck at %s" % corpus_text.PAGECHECK)
        documents = [os.path.join(SHARED, d) for d in SAMPLE]
        missing = [d for d in documents if not os.path.isfile(d)]
        if missing:
            self.skipTest("the corpora are not beside the project: %s" % missing[0])
        with tempfile.TemporaryDirectory() as out:
            folders = corpus_text.convert(convert, server, out, documents)
            pages = 0
            for folder in folders:
                files = list(corpus_text.page_files([folder]))
                self.assertTrue(files, "no page files for %s" % folder)
                for path in files:
                    pages += 1
                    with self.subTest(path=os.path.relpath(path, out)):
                        self.assertIsNone(corpus_text.compare(pc, driver, path))
            self.assertGreater(pages, len(documents))


if __name__ == "__main__":
    unittest.main()
