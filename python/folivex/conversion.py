"""convert() and convert_many(): folivex-convert run on documents, its pages read back from
the index it writes."""

from __future__ import annotations

import math
import os
import time
from dataclasses import dataclass
from pathlib import Path
from typing import Optional

from .command import find_command
from .errors import CommandFailed, ConversionError, ConversionTimeout, IndexFormatError
from .events import EventReader
from .index import pages_of, read_index
from .page import PageList
from .page_range import pages_option
from .process import CommandProcess, DeadlinePassed

# What the command writes beside each page file, and its index of them all.
OUTPUT_OPTIONS = ("--text", "--markdown", "--index")
# The command's own words for an input it stopped at --timeout (docs/cli.md).
_STOPPED_AT_TIMEOUT = "(--timeout)"
# What a batch may take beyond its inputs' time limits: starting and ending the offices.
_BATCH_SLACK_SECONDS = 120


def _literal(text):
    # --output and --prefix read %n and %%; the caller's text is taken as it is.
    return text.replace("%", "%%")


def _conversion_options(pages, whole, prefix, start):
    if whole and pages is not None:
        raise ValueError("pages selects pages of a per-page conversion; whole=True converts "
                         "every page")
    if "/" in prefix:
        raise ValueError(f"prefix={prefix!r}: a prefix may not hold a '/'")
    if isinstance(start, bool) or not isinstance(start, int):
        raise ValueError(f"start={start!r}: the number of the first file, a whole number")
    options = ["--json", *OUTPUT_OPTIONS, "--whole" if whole else "--per-page",
               f"--prefix={_literal(prefix)}", f"--start={start}"]
    page_range = pages_option(pages)
    if page_range is not None:
        options.append(f"--pages={page_range}")
    return options


def _run(argv, on_file, deadline):
    """Runs the command to its end or the deadline. Returns (events, exit status, whether
    the deadline stopped it, its standard error)."""
    process = CommandProcess(argv)
    reader = EventReader(on_file)
    timed_out = False
    try:
        try:
            for line in process.lines(deadline):
                reader.feed(line)
            status = process.wait(deadline)
        except DeadlinePassed:
            timed_out = True
            status = process.stop()
    except BaseException:
        # A callback that raised, or the caller interrupted: nothing of the run stays.
        process.stop()
        raise
    finally:
        stderr = process.stderr_text()
        process.close()
    return reader, status, timed_out, stderr


def _status_text(status):
    return f"killed by signal {-status}" if status < 0 else f"exit status {status}"


def _said(text):
    """What the command said last about why it stopped: its last "folivex-convert: ..."
    line, else its last line."""
    lines = [line.strip() for line in text.splitlines() if line.strip()]
    own = [line for line in lines if line.startswith("folivex-convert: ")]
    return (own or lines or [""])[-1]


def _failure(source, entry, status, stderr):
    """The ConversionError for an input that the command did not convert."""
    summary = entry.summary if entry else None
    if summary is None:
        said = _said(stderr)
        if status == 2:
            message = f"{source}: folivex-convert refused its arguments: {said}"
        else:
            message = (f"{source}: folivex-convert ended ({_status_text(status)}) without a "
                       f"word about the input" + (f": {said}" if said else ""))
        return CommandFailed(source, message, why=said, exit_status=status, stderr=stderr,
                             errors=entry.errors if entry else ())
    why = str(summary.get("why") or "")
    outcome = summary.get("outcome")
    index_path = summary.get("record")
    index, pages = None, []
    if index_path:
        try:
            index = read_index(index_path)
            pages = pages_of(index_path, source, index)
        except IndexFormatError:
            index = None
    failures = index.get("failures", []) if index else []
    code = entry.errors[0]["code"] if entry.errors else next(
        (f.get("code") for f in failures if isinstance(f, dict) and f.get("code") is not None),
        None)
    text = entry.errors[0]["meaning"] if entry.errors else why
    reason = next((f.get("reason") for f in failures
                   if isinstance(f, dict) and f.get("code") is None and f.get("reason")),
                  entry.reasons[0] if entry.reasons else why)
    message = f"{source}: {why or outcome}"
    if code is not None and text and text not in message:
        message += f" (error {code}: {text})"
    if reason and reason not in message:
        message += f"; the office said: {reason}"
    kind = ConversionTimeout if _STOPPED_AT_TIMEOUT in why else ConversionError
    return kind(source, message, code=code, text=text, reason=reason, why=why,
                outcome=outcome, cause=index.get("cause") if index else None,
                errors=entry.errors, failures=failures, pages=pages, index=index_path,
                exit_status=status, stderr=stderr)


def _result(source, entry, status, stderr):
    """The PageList of a converted input, else its ConversionError."""
    summary = entry.summary if entry else None
    if summary is not None and summary.get("outcome") == "converted":
        index_path = summary.get("record")
        if not index_path:
            return ConversionError(source, f"{source}: converted, but no index was written",
                                   outcome="converted", exit_status=status, stderr=stderr)
        return pages_of(index_path, source)
    return _failure(source, entry, status, stderr)


def convert(source, output_dir, pages=None, whole=False, prefix="", start=1, on_file=None,
            timeout=600):
    """Converts one document into `output_dir` and returns its pages (a PageList of Page).

    pages: every page (None), one (5), a range ((3, 7), (3, None), "3-7", "3-", "-7").
    whole: one HTML file for the whole document instead of one per page.
    prefix, start: the file names, PREFIX followed by a number counted from `start`.
    on_file(kind, path): called for each file as it is written ("html", "text", "markdown",
    "index"). timeout: seconds before the conversion is stopped (None or 0: no limit).

    Raises ConversionError (ConversionTimeout when stopped at `timeout`, CommandFailed when
    the command refused or died), CommandNotFound, ValueError for arguments it cannot take.
    """
    source = os.fspath(source)
    output_dir = os.fspath(output_dir)
    # The time limit is this function's: the command is told none, and stopped whole.
    argv = [find_command(), *_conversion_options(pages, whole, prefix, start), "--timeout=0",
            f"--output={_literal(output_dir)}", "--", source]
    deadline = time.monotonic() + timeout if timeout else None
    reader, status, timed_out, stderr = _run(argv, on_file, deadline)
    if timed_out:
        raise ConversionTimeout(source, f"{source}: not converted within {timeout} s; the "
                                "conversion and its office were stopped", why="timeout",
                                exit_status=status, stderr=stderr)
    result = _result(source, reader.inputs.get(0), status, stderr)
    if isinstance(result, ConversionError):
        raise result
    return result


@dataclass
class BatchResult:
    """One input of convert_many: its pages, or the error that stopped it."""

    source: str
    folder: Path
    pages: Optional[PageList] = None
    error: Optional[ConversionError] = None

    @property
    def ok(self):
        return self.error is None


def _folders(sources, output_dir):
    folders, owners = [], {}
    for source in sources:
        name = Path(source).stem
        if name in ("", ".", ".."):
            raise ValueError(f"{source!r}: its name without the extension names no folder")
        folder = Path(output_dir) / name
        key = os.path.abspath(folder)
        if key in owners:
            raise ValueError(f"{owners[key]!r} and {source!r} would both be converted into "
                             f"{folder}; rename one of them")
        owners[key] = source
        folders.append(folder)
    return folders


def convert_many(sources, output_dir, jobs=2, pages=None, whole=False, prefix="", start=1,
                 on_file=None, timeout=600):
    """Converts many documents in one run of the command, with `jobs` workers side by side
    (each with an office of its own). Each input goes into output_dir/NAME (NAME: its file
    name without the extension). Returns a BatchResult per input, in order; one input that
    fails or runs past `timeout` (its own limit) fails alone.

    The other arguments are convert()'s. Raises ValueError when two inputs would share a
    folder, CommandNotFound; the failures of inputs are in their results.
    """
    sources = [os.fspath(source) for source in sources]
    output_dir = os.fspath(output_dir)
    if not sources:
        return []
    if isinstance(jobs, bool) or not isinstance(jobs, int) or jobs < 1:
        raise ValueError(f"jobs={jobs!r}: one or more")
    folders = _folders(sources, output_dir)
    argv = [find_command(), *_conversion_options(pages, whole, prefix, start), f"--jobs={jobs}",
            f"--timeout={timeout or 0}",
            "--output=" + os.path.join(_literal(output_dir), "%n"), "--", *sources]
    # Each input is bounded by the command; this bounds a command that hangs as a whole.
    deadline = None
    if timeout:
        rounds = math.ceil(len(sources) / min(jobs, len(sources)))
        deadline = time.monotonic() + timeout * rounds + _BATCH_SLACK_SECONDS
    reader, status, timed_out, stderr = _run(argv, on_file, deadline)
    results = []
    for position, (source, folder) in enumerate(zip(sources, folders)):
        entry = reader.inputs.get(position)
        if timed_out and (entry is None or entry.summary is None):
            result = ConversionTimeout(source, f"{source}: the batch ran past its time limit "
                                       "and was stopped", why="timeout", exit_status=status,
                                       stderr=stderr)
        else:
            try:
                result = _result(source, entry, status, stderr)
            except IndexFormatError as failure:
                result = ConversionError(source, str(failure), outcome="converted",
                                         exit_status=status, stderr=stderr)
        if isinstance(result, ConversionError):
            results.append(BatchResult(source, folder, error=result))
        else:
            results.append(BatchResult(source, folder, pages=result))
    return results
