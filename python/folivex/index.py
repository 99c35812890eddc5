"""Reads PREFIXindex.json, the record folivex-convert writes beside the pages, into Pages.

Read defensively: a field that is missing or null gives None (or an empty list), and only a
file that is no index at all, or names files outside its folder, is refused.
"""

from __future__ import annotations

import json
import os
from pathlib import Path

from .errors import IndexFormatError
from .page import Heading, Page, PageList

FORMAT = "folivex-index"
VERSION = 1


def read_index(path):
    """The index at `path` as a dict. Raises IndexFormatError."""
    try:
        with open(path, encoding="utf-8") as stream:
            index = json.load(stream)
    except (OSError, ValueError) as failure:
        raise IndexFormatError(f"{path}: cannot be read: {failure}") from failure
    if not isinstance(index, dict) or index.get("format") != FORMAT:
        raise IndexFormatError(f"{path}: not an index of folivex-convert")
    if index.get("version") != VERSION:
        raise IndexFormatError(f"{path}: an index of version {index.get('version')!r}, "
                               f"this package reads version {VERSION}")
    return index


def _list(value):
    return value if isinstance(value, list) else []


def _dict(value):
    return value if isinstance(value, dict) else {}


class _Folder:
    """Names in the index, resolved against its folder; each file read once."""

    def __init__(self, index_path):
        self.index_path = index_path
        self.root = Path(index_path).resolve().parent
        self.texts = {}

    def path(self, name):
        if not isinstance(name, str) or not name:
            return None
        relative = Path(name)
        if relative.is_absolute() or ".." in relative.parts:
            raise IndexFormatError(f"{self.index_path}: names a file outside its folder: {name}")
        return self.root / relative

    def text(self, path):
        if path is None:
            return None
        if path not in self.texts:
            try:
                self.texts[path] = path.read_text(encoding="utf-8", errors="replace")
            except OSError as failure:
                raise IndexFormatError(
                    f"{self.index_path}: names {path.name}, which cannot be read: {failure}"
                ) from failure
        return self.texts[path]


def _heading(folder, entry, page_number, html):
    entry = _dict(entry)
    level = entry.get("level")
    return Heading(level=level if isinstance(level, int) else 0,
                   text=str(entry.get("text") or ""),
                   page_number=entry.get("page_number", page_number),
                   html=folder.path(entry["html"]) if "html" in entry else html,
                   id=entry.get("id"))


def _page(folder, entry):
    entry = _dict(entry)
    files = _dict(entry.get("files"))
    number = entry.get("page_number")
    html = folder.path(files.get("html"))
    text_path = folder.path(files.get("text"))
    markdown_path = folder.path(files.get("markdown"))
    return Page(
        number=number,
        label=entry.get("page_label"),
        html=html,
        text=folder.text(text_path),
        markdown=folder.text(markdown_path),
        headings=[_heading(folder, h, number, html) for h in _list(entry.get("headings"))],
        heading_trail=[_heading(folder, h, None, None)
                       for h in _list(entry.get("heading_trail"))],
        text_path=text_path,
        markdown_path=markdown_path,
        pictures=[folder.path(name) for name in _list(files.get("pictures"))],
        counts=entry.get("counts") if isinstance(entry.get("counts"), dict) else None,
        links=_list(entry.get("links")),
        continues=bool(entry.get("continues", False)),
        lost=entry.get("lost"),
    )


def pages_of(index_path, source=None, index=None):
    """The PageList of the index at `index_path` (`index`: its contents, read already)."""
    index = read_index(index_path) if index is None else index
    folder = _Folder(index_path)
    pages = [_page(folder, entry) for entry in _list(index.get("pages"))]
    return PageList(pages, source=source, index=os.fspath(index_path), title=index.get("title"),
                    page_count=index.get("page_count"), office=index.get("office"))
