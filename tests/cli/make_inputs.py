#!/usr/bin/python3
"""Writes a document of two pages in each of the forms the office reads that are not named
like Word documents: rich text (notes.rtf), a Word 97 template (letter.dot) and an
OpenDocument text (draft.odt). Each page says which file and page it is; no document has a
title of its own.

usage: make_inputs.py FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "office"))
from make_fixtures import Office, Writer, save, words  # noqa: E402

FORMS = (("notes.rtf", "Rich Text Format"), ("letter.dot", "MS Word 97 Vorlage"),
         ("draft.odt", "writer8"))


def main():
    folder = os.path.abspath(sys.argv[1])
    office = Office()
    try:
        for name, filter_name in FORMS:
            doc = office.new_document()
            w = Writer(doc)
            w.paragraph("%s page one. %s" % (name, words(1, 20)))
            w.paragraph("%s page two. %s" % (name, words(2, 20)), page_break=True)
            save(doc, os.path.join(folder, name), filter_name)
            doc.close(True)
    finally:
        office.close()


if __name__ == "__main__":
    main()
