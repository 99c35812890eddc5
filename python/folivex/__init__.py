"""Word documents to HTML pages, with each page's text, Markdown and headings, by
folivex-convert (found on PATH, in the install prefix's bin folder, or where
FOLIVEX_CONVERT points).

    import folivex
    for page in folivex.convert("report.docx", "out"):
        print(page.number, page.label, page.html, page.text[:60])
"""

from .command import find_command
from .conversion import BatchResult, convert, convert_many
from .errors import (CommandFailed, CommandNotFound, ConversionError, ConversionTimeout,
                     FolivexError, IndexFormatError)
from .loader import load
from .page import Heading, Page, PageList

__version__ = "0.1.0"

__all__ = [
    "BatchResult", "CommandFailed", "CommandNotFound", "ConversionError", "ConversionTimeout",
    "FolivexError", "Heading", "IndexFormatError", "Page", "PageList", "convert",
    "convert_many", "find_command", "load",
]
