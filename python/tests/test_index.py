"""Reading an index: the shapes contract C allows (a lost page, --whole), and what is
refused (no index, another version, a name outside the folder)."""

from __future__ import annotations

import json

import pytest

import folivex
from folivex.index import pages_of

pytestmark = pytest.mark.hand_made_indexes


def _index(tmp_path, pages, **top):
    index = {"format": "folivex-index", "version": 1, "page_count": 9, "title": "T",
             "pages": pages, **top}
    path = tmp_path / "index.json"
    path.write_text(json.dumps(index), encoding="utf-8")
    return path


def test_a_lost_page_beside_a_written_one(tmp_path):
    (tmp_path / "000001.htm").write_text("<html></html>")
    (tmp_path / "000001.txt").write_text("page three\n")
    written = {"page_number": 3, "page_label": "iii",
               "files": {"html": "000001.htm", "text": "000001.txt", "markdown": None,
                         "pictures": []},
               "lost": None, "headings": [{"level": 1, "text": "2 Methods", "id": "_Toc1"}],
               "heading_trail": [{"level": 1, "text": "1 Intro", "page_number": 1,
                                  "html": None, "id": None}],
               "counts": {"characters": 10, "words": 2, "tables": 0, "pictures": 0},
               "links": [], "continues": True}
    lost = {"page_number": 4, "page_label": "iv", "files": None,
            "lost": "the page could not be pasted", "headings": [], "heading_trail": [],
            "counts": None, "links": [], "continues": False}
    pages = pages_of(_index(tmp_path, [written, lost]))

    assert (pages.title, pages.page_count) == ("T", 9)
    first, second = pages
    assert (first.number, first.label, first.text, first.markdown) == (3, "iii", "page three\n",
                                                                       None)
    assert first.html == tmp_path / "000001.htm" and first.continues
    assert first.headings[0] == folivex.Heading(1, "2 Methods", 3, tmp_path / "000001.htm",
                                                "_Toc1")
    assert first.heading_trail[0] == folivex.Heading(1, "1 Intro", 1, None, None)
    assert (second.html, second.text, second.counts, second.lost) == (
        None, None, None, "the page could not be pasted")


@pytest.mark.parametrize("contents, words", [
    ("not json", "cannot be read"),
    (json.dumps({"format": "something else", "version": 1}), "not an index"),
    (json.dumps({"format": "folivex-index", "version": 2}), "version 2"),
    (json.dumps({"format": "folivex-index", "version": 1,
                 "pages": [{"page_number": 1, "files": {"html": "../../etc/passwd"}}]}),
     "outside its folder"),
    (json.dumps({"format": "folivex-index", "version": 1,
                 "pages": [{"page_number": 1, "files": {"text": "gone.txt"}}]}),
     "gone.txt"),
])
def test_refused(tmp_path, contents, words):
    path = tmp_path / "index.json"
    path.write_text(contents, encoding="utf-8")
    with pytest.raises(folivex.IndexFormatError, match=words):
        pages_of(path)
