"""The --json lines of folivex-convert, gathered per input as they arrive."""

from __future__ import annotations

import json
from dataclasses import dataclass, field

# A message of the library that names a written page file: WM_CONVERT_NOTIFY, code 0.
_FILE_WRITTEN = 0


@dataclass
class InputEvents:
    """What the command said about one input (its position among the command's inputs)."""

    index: int
    errors: list = field(default_factory=list)     # {"code", "meaning", "advice"} per error
    reasons: list = field(default_factory=list)    # the office's reasons of failed calls
    files: list = field(default_factory=list)      # (kind, path), as announced
    summary: dict | None = None                    # the "input" object, the last word


def _reason_of_check(text):
    # "'<call>': <reason>\r\n @ <file>/<line>\nPress [Y]es ...": the reason alone.
    first = text.split("\n", 1)[0].rstrip("\r")
    head, separator, reason = first.partition("': ")
    return reason.strip() if separator else first.strip()


class EventReader:
    """Feeds on the command's output lines; calls on_file(kind, path) for every file as it
    is reported ("html" for each page file the library wrote, else the kind the command
    names: "text", "markdown", "index"). Lines that are no JSON object are left aside."""

    def __init__(self, on_file=None):
        self.on_file = on_file
        self.inputs = {}
        self.stray_lines = []

    def _input(self, index):
        if index not in self.inputs:
            self.inputs[index] = InputEvents(index)
        return self.inputs[index]

    def feed(self, line):
        try:
            event = json.loads(line)
        except ValueError:
            event = None
        if not isinstance(event, dict) or not isinstance(event.get("index"), int):
            if line.strip():
                self.stray_lines.append(line)
            return
        kind = event.get("type")
        entry = self._input(event["index"])
        if kind == "message":
            self._message(entry, event)
        elif kind == "file":
            self._file(entry, str(event.get("kind", "")), event.get("path"))
        elif kind == "failure":
            entry.reasons.append(str(event.get("text", "")).split("\n", 1)[0].strip())
        elif kind == "check":
            entry.reasons.append(_reason_of_check(str(event.get("text", ""))))
        elif kind == "input":
            entry.summary = event

    def _message(self, entry, event):
        if event.get("message") == "WM_CONVERT_ERROR":
            entry.errors.append({"code": event.get("code"), "meaning": event.get("meaning", ""),
                                 "advice": event.get("advice", "")})
        elif event.get("code") == _FILE_WRITTEN and event.get("written") and event.get("path"):
            self._file(entry, "html", event["path"])

    def _file(self, entry, kind, path):
        if not isinstance(path, str):
            return
        entry.files.append((kind, path))
        if self.on_file is not None:
            self.on_file(kind, path)
