"""The indexes of a per-page, a --whole and a failed conversion against the published
schema (every other index the tests write is checked by conftest)."""

from __future__ import annotations

import pytest

import folivex
from conftest import SAMPLE, SCHEMA, load_schema, validate_index


def test_indexes_of_each_kind_validate(tmp_path):
    schema = load_schema()
    if schema is None:
        pytest.skip(f"{SCHEMA} is not there yet: the indexes are not validated")
    per_page = folivex.convert(SAMPLE, tmp_path / "per-page", pages="2-")
    whole = folivex.convert(SAMPLE, tmp_path / "whole", whole=True)
    broken = tmp_path / "broken.docx"
    broken.write_bytes(b"\x01\x02 no document" * 100)
    with pytest.raises(folivex.ConversionError) as failed:
        folivex.convert(broken, tmp_path / "failed")
    for index in (per_page.index, whole.index, failed.value.index):
        validate_index(index, schema)
