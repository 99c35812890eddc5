"""What every test here shares: the command under test, the documents, the check of every
index a test leaves, and that no test leaves a process of a conversion behind."""

from __future__ import annotations

import json
import os
import sys
import time
from pathlib import Path

import pytest

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[1]
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(ROOT / "python"))

from folivex.process import command_name, processes_below  # noqa: E402

SCHEMA = ROOT / "docs" / "folivex-index.schema.json"
BUILD_COMMAND = ROOT / "build" / "tools" / "folivex-convert" / "folivex-convert"
SAMPLE = ROOT / "examples" / "sample" / "sample.docx"

# The build tree's command unless the caller names another.
os.environ.setdefault("FOLIVEX_CONVERT", str(BUILD_COMMAND))


def pytest_report_header():
    return f"folivex-convert: {os.environ['FOLIVEX_CONVERT']}"


@pytest.fixture(scope="session", autouse=True)
def command_present():
    if not os.access(os.environ["FOLIVEX_CONVERT"], os.X_OK):
        pytest.fail(f"no command at {os.environ['FOLIVEX_CONVERT']}: build the project first")


def load_schema():
    """The published schema of the index, or None while it is not in the tree."""
    if not SCHEMA.is_file():
        return None
    with open(SCHEMA, encoding="utf-8") as stream:
        return json.load(stream)


def validate_index(path, schema):
    import jsonschema

    with open(path, encoding="utf-8") as stream:
        index = json.load(stream)
    jsonschema.validators.validator_for(schema)(
        schema, format_checker=jsonschema.FormatChecker()).validate(index)


def pytest_configure(config):
    config.addinivalue_line("markers", "hand_made_indexes: the test writes indexes of its own, "
                            "not the command's, some of them invalid on purpose")


@pytest.fixture(autouse=True)
def indexes_valid_and_nothing_left(request, tmp_path):
    """After each test: every index the command wrote under tmp_path validates against the
    schema, and nothing the conversions started is still running below this process."""
    yield
    schema = load_schema()
    if schema is not None and not request.node.get_closest_marker("hand_made_indexes"):
        for index in sorted(tmp_path.rglob("*index.json")):
            validate_index(index, schema)
    # What was killed a moment ago may still wait to be reaped by init.
    deadline = time.monotonic() + 10
    while processes_below(os.getpid()) and time.monotonic() < deadline:
        time.sleep(0.1)
    left = {pid: command_name(pid) for pid in processes_below(os.getpid())}
    assert not left, f"processes left running: {left}"
