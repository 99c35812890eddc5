"""The pages argument in each form, as --pages takes it."""

from __future__ import annotations

import pytest

from folivex.page_range import pages_option

ACCEPTED = [(None, None), (5, "5"), ("5", "5"), ((3, 7), "3-7"), ([3, 7], "3-7"),
            ((3, None), "3-"), ((None, 7), "-7"), ("3-7", "3-7"), (" 3 - 7 ", "3-7"),
            ("3-", "3-"), ("-7", "-7"), ((4, 4), "4-4")]
REFUSED = [0, -1, True, 2.5, "0", "-", "", "3-x", "3-7-9", (7, 3), (None, None), (1, 2, 3),
           (0, 3), "7-3"]


@pytest.mark.parametrize("pages, option", ACCEPTED)
def test_accepted(pages, option):
    assert pages_option(pages) == option


@pytest.mark.parametrize("pages", REFUSED)
def test_refused(pages):
    with pytest.raises((ValueError, TypeError)):
        pages_option(pages)
