"""convert() on real documents: pages, labels, text, Markdown and headings read back from the
index, and the failures with the code and reason they carry."""

from __future__ import annotations

import os

import pytest

import folivex
from conftest import SAMPLE
from documents import (LABELLED_HEADINGS, LABELLED_LABELS, page_words, write_labelled,
                       write_pages)


@pytest.fixture
def labelled(tmp_path):
    path = tmp_path / "labelled.fodt"
    write_labelled(path)
    return path


def test_every_page_with_its_label_text_markdown_and_headings(labelled, tmp_path):
    reported = []
    pages = folivex.convert(labelled, tmp_path / "out",
                            on_file=lambda kind, path: reported.append((kind, path)))

    assert [page.number for page in pages] == [1, 2, 3, 4]
    assert [page.label for page in pages] == LABELLED_LABELS
    assert pages.page_count == 4
    for page in pages:
        assert page.html.is_file() and page.html.parent == tmp_path / "out"
        # Each page's text holds its own words and no other page's.
        for number in range(1, 5):
            assert (page_words(number) in page.text) == (number == page.number), page.number
        assert page_words(page.number) in page.markdown
        assert page.lost is None

    headings = [(page.number, h.level, h.text) for page in pages for h in page.headings]
    assert headings == LABELLED_HEADINGS
    assert pages[0].markdown.lstrip().startswith("# Preface")
    assert "## 1.1 Scope" in pages[3].markdown
    # Where page 4 starts, "1 Introduction" (from page 3) is the heading above it.
    trail = pages[3].heading_trail
    assert [(h.level, h.text, h.page_number) for h in trail][:1] == [(1, "1 Introduction", 3)]
    assert trail[0].html == pages[2].html

    # Every file as the events named it: the page files, their text and Markdown, the index
    # last.
    kinds = {kind for kind, _ in reported}
    assert kinds == {"html", "text", "markdown", "index"}
    assert reported[-1] == ("index", pages.index)
    written = {os.path.realpath(path) for _, path in reported}
    for page in pages:
        for path in (page.html, page.text_path, page.markdown_path):
            assert os.path.realpath(path) in written


def test_a_range_with_a_prefix_and_a_start(labelled, tmp_path):
    # The prefix is taken as it is: no %n, and its per cent sign stays one. Page i is
    # numbered start + i - 1.
    pages = folivex.convert(labelled, tmp_path, pages=(2, 3), prefix="p%n-", start=5)
    assert [page.number for page in pages] == [2, 3]
    assert [page.label for page in pages] == LABELLED_LABELS[1:3]
    assert [page.html.name for page in pages] == ["p%n-000006.htm", "p%n-000007.htm"]
    assert pages.index == os.path.join(tmp_path, "p%n-index.json")
    assert page_words(3) in pages[1].text


def test_whole_document_in_one_file(tmp_path):
    source = tmp_path / "three.fodt"
    write_pages(source, 3, "Three")
    pages = folivex.convert(source, tmp_path / "out", whole=True)
    assert [page.number for page in pages] == [1, 2, 3]
    assert len({page.html for page in pages}) == 1
    assert all(page_words(n) in pages[0].text for n in (1, 2, 3))


def _random_bytes(path):
    path.write_bytes(bytes((i * 7919 + 13) % 256 for i in range(4096)))


# (what the source is, options, the code, words of its text or reason, outcome, cause)
FAILURES = [
    ("random bytes named .docx", _random_bytes, {}, None,
     "not a document the word processor can read", "failed", "document"),
    ("pages beyond the end", lambda path: path.write_bytes(SAMPLE.read_bytes()),
     {"pages": "9-12"}, 104, "beyond the document's last page", "failed", "document"),
    ("no such file", lambda path: None, {}, None, "", "missing", None),
]


@pytest.mark.parametrize("make, options, code, words, outcome, cause",
                         [case[1:] for case in FAILURES], ids=[case[0] for case in FAILURES])
def test_failures_carry_code_and_reason(tmp_path, make, options, code, words, outcome, cause):
    source = tmp_path / "input.docx"
    make(source)
    with pytest.raises(folivex.ConversionError) as raised:
        folivex.convert(source, tmp_path / "out", **options)
    error = raised.value
    assert type(error) is folivex.ConversionError
    assert (error.code, error.outcome, error.cause) == (code, outcome, cause)
    assert words in error.reason and words in str(error)
    if code is not None:
        assert words in error.text
        assert [e["code"] for e in error.errors] == [code]
    assert error.source == os.fspath(source)
    assert error.exit_status == 1


def test_arguments_refused_before_running(tmp_path):
    for options in ({"pages": "0"}, {"pages": "7-3"}, {"pages": 3, "whole": True},
                    {"prefix": "a/b"}):
        with pytest.raises(ValueError):
            folivex.convert(SAMPLE, tmp_path, **options)
    assert not any(tmp_path.iterdir())
