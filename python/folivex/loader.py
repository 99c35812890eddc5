"""load(): a document's pages as the records document loaders give (page_content and
metadata), one per page."""

from __future__ import annotations

import os
import shutil
import tempfile

from .conversion import convert


def _heading(heading):
    return {"level": heading.level, "text": heading.text}


def _trail_heading(heading):
    return {"level": heading.level, "text": heading.text, "page_number": heading.page_number}


def record_of(page, source):
    """The loader record of one Page."""
    return {
        "page_content": page.text or "",
        "metadata": {
            "source": source,
            "page_number": page.number,
            "page_label": page.label,
            "html": os.fspath(page.html) if page.html else None,
            "headings": [_heading(h) for h in page.headings],
            "heading_trail": [_trail_heading(h) for h in page.heading_trail],
        },
    }


def load(source, output_dir=None, **options):
    """Yields one record per page of `source`:
    {"page_content": text, "metadata": {"source", "page_number", "page_label", "html",
    "headings", "heading_trail"}}; headings as {"level", "text"}, the trail's with their
    "page_number" too.

    The document is converted as the first record is asked for (options: convert()'s pages,
    prefix, start, timeout, on_file). Without `output_dir` the files go to a temporary
    folder that is removed when the iteration ends or is abandoned; the "html" paths hold
    until then.
    """
    source = os.fspath(source)
    if options.get("whole"):
        raise ValueError("load() gives a record per page; whole=True makes one file of all")
    folder = os.fspath(output_dir) if output_dir is not None else tempfile.mkdtemp(
        prefix="folivex-")
    try:
        for page in convert(source, folder, **options):
            yield record_of(page, source)
    finally:
        if output_dir is None:
            shutil.rmtree(folder, ignore_errors=True)
