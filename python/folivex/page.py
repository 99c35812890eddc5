"""A converted page as the index describes it, with the text of its files."""

from __future__ import annotations

from dataclasses import dataclass, field
from pathlib import Path
from typing import Optional


@dataclass(frozen=True)
class Heading:
    """A heading of the document: its outline level (1..9), its text as a reader sees it,
    the page it starts on, and the page file and anchor that hold it (None when no file
    written holds it)."""

    level: int
    text: str
    page_number: Optional[int] = None
    html: Optional[Path] = None
    id: Optional[str] = None


@dataclass(frozen=True)
class Page:
    """One page of the document.

    ``number``: the page's number in the document's layout; ``label``: the number its page
    style prints there ("iii", "7"); ``html``, ``text_path``, ``markdown_path``: its files
    (with --whole: the whole document's); ``text``, ``markdown``: their contents;
    ``headings``: the headings that start on it; ``heading_trail``: the headings above it
    (the outline from level 1 down in force where the page starts); ``lost``: why the
    page has no file, else None.
    """

    number: int
    label: Optional[str]
    html: Optional[Path]
    text: Optional[str]
    markdown: Optional[str]
    headings: list = field(default_factory=list)
    heading_trail: list = field(default_factory=list)
    text_path: Optional[Path] = None
    markdown_path: Optional[Path] = None
    pictures: list = field(default_factory=list)
    counts: Optional[dict] = None
    links: list = field(default_factory=list)
    continues: bool = False
    lost: Optional[str] = None


class PageList(list):
    """The pages of one converted document, in order, with what the index says of the whole:
    ``source``, ``index`` (its path), ``title``, ``page_count`` (the document's),
    ``office`` ({"name", "version"})."""

    def __init__(self, pages=(), *, source=None, index=None, title=None, page_count=None,
                 office=None):
        super().__init__(pages)
        self.source = source
        self.index = index
        self.title = title
        self.page_count = page_count
        self.office = office
