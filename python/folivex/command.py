"""Where folivex-convert is: FOLIVEX_CONVERT, else on PATH, else in the bin folder of the
install prefixes `cmake --install` is commonly given."""

from __future__ import annotations

import os
import shutil
import sys

from .errors import CommandNotFound

ENVIRONMENT_VARIABLE = "FOLIVEX_CONVERT"
COMMAND_NAME = "folivex-convert"


def _candidate_folders():
    # The prefix of this Python's environment (`cmake --install build --prefix VENV`), the
    # user's (`--prefix ~/.local`, which docs/cli.md uses and which a non-login shell may
    # lack on PATH) and CMake's default.
    folders = [os.path.join(sys.prefix, "bin"), os.path.expanduser("~/.local/bin"),
               "/usr/local/bin"]
    seen = []
    for folder in folders:
        if folder not in seen:
            seen.append(folder)
    return seen


def _runnable(path):
    return os.path.isfile(path) and os.access(path, os.X_OK)


def find_command():
    """The absolute path of the folivex-convert to run. Raises CommandNotFound."""
    named = os.environ.get(ENVIRONMENT_VARIABLE)
    if named:
        if not _runnable(named):
            raise CommandNotFound(f"{ENVIRONMENT_VARIABLE}={named}: no program that can be run")
        return os.path.abspath(named)
    found = shutil.which(COMMAND_NAME)
    if found:
        return os.path.abspath(found)
    tried = _candidate_folders()
    for folder in tried:
        path = os.path.join(folder, COMMAND_NAME)
        if _runnable(path):
            return path
    raise CommandNotFound(
        f"{COMMAND_NAME} is neither on PATH nor in {', '.join(tried)}; install the project "
        f"(cmake --install build --prefix ~/.local) or set {ENVIRONMENT_VARIABLE} to the "
        "program")
