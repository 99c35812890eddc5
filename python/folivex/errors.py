"""The exceptions of the package: what went wrong, with what the command said about it."""

from __future__ import annotations


class FolivexError(Exception):
    """Any failure of this package."""


class CommandNotFound(FolivexError, FileNotFoundError):
    """No folivex-convert to run: not where FOLIVEX_CONVERT points, nor installed."""


class IndexFormatError(FolivexError):
    """An index that is not one folivex-convert writes (or of a version this package
    cannot read)."""


class ConversionError(FolivexError):
    """A document that was not converted.

    ``code``: the library's first error code (103, 104, ...), None when it sent none (an
    office that cannot read the file ends the conversion with a reason but no code).
    ``text``: what that code means, else the command's one-line reason.
    ``reason``: the office's own reason when it gave one (else the command's).
    ``why``: the command's one-line reason; ``outcome``: "failed", "missing", "skipped" (a
    PDF, which the command accepts and writes nothing for) or None when the command gave no
    word about the input; ``cause``: "document" (fails the same anywhere) or "run".
    ``errors``: every error the library sent, as {"code", "meaning", "advice"};
    ``failures``: the record's failures, as {"code", "reason"}; ``pages``: the pages written
    before it failed, as the index has them; ``index``: the path of the index, if written.
    """

    def __init__(self, source, message, *, code=None, text="", reason="", why="", outcome=None,
                 cause=None, errors=(), failures=(), pages=(), index=None, exit_status=None,
                 stderr=""):
        super().__init__(message)
        self.source = source
        self.code = code
        self.text = text
        self.reason = reason
        self.why = why
        self.outcome = outcome
        self.cause = cause
        self.errors = list(errors)
        self.failures = list(failures)
        self.pages = list(pages)
        self.index = index
        self.exit_status = exit_status
        self.stderr = stderr


class ConversionTimeout(ConversionError, TimeoutError):
    """A conversion that ran past its time limit; everything it started was ended."""


class CommandFailed(ConversionError):
    """folivex-convert ended without a word about the input: refused its arguments (status
    2), or died. ``stderr`` holds what it said last."""
