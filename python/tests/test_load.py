"""load(): a record per page as document loaders give them; the temporary folder goes when
the iteration ends, also when it is abandoned."""

from __future__ import annotations

import gc
import os

import folivex
from documents import LABELLED_LABELS, page_words, write_labelled


def test_records_and_their_temporary_folder(tmp_path):
    source = tmp_path / "labelled.fodt"
    write_labelled(source)

    records = folivex.load(source)
    first = next(records)
    folder = os.path.dirname(first["metadata"]["html"])
    assert os.path.isfile(first["metadata"]["html"])
    rest = list(records)
    assert not os.path.exists(folder)

    loaded = [first, *rest]
    assert [r["metadata"]["page_number"] for r in loaded] == [1, 2, 3, 4]
    assert [r["metadata"]["page_label"] for r in loaded] == LABELLED_LABELS
    assert all(r["metadata"]["source"] == os.fspath(source) for r in loaded)
    assert all(page_words(n) in r["page_content"] for n, r in enumerate(loaded, 1))
    assert loaded[0]["metadata"]["headings"] == [{"level": 1, "text": "Preface"}]
    assert loaded[3]["metadata"]["headings"] == [{"level": 2, "text": "1.1 Scope"}]
    assert loaded[3]["metadata"]["heading_trail"][0] == {
        "level": 1, "text": "1 Introduction", "page_number": 3}

    abandoned = folivex.load(source)
    folder = os.path.dirname(next(abandoned)["metadata"]["html"])
    assert os.path.isdir(folder)
    del abandoned
    gc.collect()
    assert not os.path.exists(folder)


def test_files_stay_in_the_folder_given(tmp_path):
    source = tmp_path / "labelled.fodt"
    write_labelled(source)
    records = list(folivex.load(source, tmp_path / "out"))
    assert len(records) == 4
    assert all(os.path.isfile(r["metadata"]["html"]) for r in records)
