"""The pages argument (5, (3, 7), (3, None), "3-7", "3-", "-7") as --pages takes it."""

from __future__ import annotations

import re

_TEXT = re.compile(r"^\s*(\d*)\s*-\s*(\d*)\s*$")


def _page(value, pages):
    if isinstance(value, bool) or not isinstance(value, int) or value < 1:
        raise ValueError(f"pages={pages!r}: pages are numbered from 1")
    return value


def pages_option(pages):
    """The --pages value for `pages`, None for every page. Raises ValueError."""
    if pages is None:
        return None
    if isinstance(pages, str):
        text = pages.strip()
        if text.isdigit():
            return str(_page(int(text), pages))
        match = _TEXT.match(text)
        if not match or not (match.group(1) or match.group(2)):
            raise ValueError(f"pages={pages!r}: write a page or a range: '5', '3-7', '3-', '-7'")
        first, last = (int(g) if g else None for g in match.groups())
        pages = (first, last)
    if isinstance(pages, (tuple, list)):
        if len(pages) != 2 or (pages[0] is None and pages[1] is None):
            raise ValueError(f"pages={pages!r}: give (first, last); None for an open end")
        first, last = (None if p is None else _page(p, pages) for p in pages)
        if first is not None and last is not None and first > last:
            raise ValueError(f"pages={pages!r}: the first page comes after the last")
        return f"{first or ''}-{last or ''}"
    return str(_page(pages, pages))
