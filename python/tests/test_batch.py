"""convert_many(): 20 documents with two jobs, each with an office of its own; a broken
document among them fails alone."""

from __future__ import annotations

import os

import pytest

import folivex
from documents import page_words, write_pages
from folivex.process import command_name, processes_below

BROKEN = 7


def test_twenty_documents_with_two_offices(tmp_path):
    sources = []
    for number in range(20):
        path = tmp_path / "in" / f"doc{number:02d}.fodt"
        path.parent.mkdir(exist_ok=True)
        if number == BROKEN:
            path = path.with_suffix(".docx")
            path.write_bytes(b"\x00\x93not a document\xff" * 300)
        else:
            write_pages(path, 1 + number % 3, f"Document {number}")
        sources.append(path)

    offices_at_once = []

    def on_file(kind, path):
        offices = [pid for pid in processes_below(os.getpid())
                   if command_name(pid) == "soffice.bin"]
        offices_at_once.append(len(offices))

    results = folivex.convert_many(sources, tmp_path / "out", jobs=2, on_file=on_file)

    assert max(offices_at_once) == 2
    assert [result.source for result in results] == [os.fspath(s) for s in sources]
    for number, result in enumerate(results):
        assert result.folder == tmp_path / "out" / f"doc{number:02d}"
        if number == BROKEN:
            assert not result.ok and result.pages is None
            assert result.error.code is None and result.error.cause == "document"
            assert "not a document" in result.error.reason
            continue
        assert result.ok, result.error
        assert [page.number for page in result.pages] == list(range(1, 2 + number % 3))
        for page in result.pages:
            assert page.html.parent == result.folder
            assert page_words(page.number) in page.text
            assert f"Document {number}," in page.text


def test_inputs_that_would_share_a_folder_are_refused(tmp_path):
    with pytest.raises(ValueError, match="report"):
        folivex.convert_many([tmp_path / "a" / "report.doc", tmp_path / "b" / "report.docx"],
                             tmp_path / "out")
    assert not (tmp_path / "out").exists()
