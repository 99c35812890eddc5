"""An office that dies or hangs during a conversion: the caller gets an exception, goes on,
and nothing the conversion started is left (conftest checks that after every test)."""

from __future__ import annotations

import os
import signal
import threading
import time

import pytest

import folivex
from conftest import SAMPLE
from documents import write_pages
from folivex.process import command_name, processes_below, running


@pytest.fixture(scope="module")
def long_document(tmp_path_factory):
    # Enough pages that the office is still at work a second after it started.
    path = tmp_path_factory.mktemp("long") / "long.fodt"
    write_pages(path, 2000, "Long")
    return path


class OfficeSignaller(threading.Thread):
    """Sends `signum` to the office started below this process, `delay` seconds after it
    appears; remembers which."""

    def __init__(self, signum, delay=1.0):
        super().__init__(daemon=True)
        self.signum, self.delay = signum, delay
        self.signalled = []
        self.stop = threading.Event()

    def run(self):
        while not self.stop.wait(0.05):
            offices = [pid for pid in processes_below(os.getpid())
                       if command_name(pid) == "soffice.bin"]
            if offices:
                time.sleep(self.delay)
                for pid in offices:
                    try:
                        os.kill(pid, self.signum)
                        self.signalled.append(pid)
                    except ProcessLookupError:
                        pass
                return

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop.set()
        self.join()


def test_office_killed_during_the_conversion(long_document, tmp_path):
    with OfficeSignaller(signal.SIGKILL) as killer:
        with pytest.raises(folivex.ConversionError) as raised:
            folivex.convert(long_document, tmp_path / "killed", timeout=120)
    assert killer.signalled, "no office was seen below this process"
    error = raised.value
    assert not isinstance(error, folivex.ConversionTimeout)
    # The office's reason: its connection is gone.
    assert (error.outcome, error.exit_status, error.cause) == ("failed", 1, "run")
    assert "disappeared" in error.reason, error.reason
    # This process goes on, and converts the next document with a new office.
    pages = folivex.convert(SAMPLE, tmp_path / "after")
    assert len(pages) == 3


def test_hung_office_stopped_at_the_timeout(long_document, tmp_path):
    started = time.monotonic()
    with OfficeSignaller(signal.SIGSTOP, delay=0.5) as stopper:
        with pytest.raises(folivex.ConversionTimeout) as raised:
            folivex.convert(long_document, tmp_path / "hung", timeout=4)
    took = time.monotonic() - started
    assert stopper.signalled, "no office was seen below this process"
    # The limit, then at most the grace the command has to end its offices.
    assert 4 <= took < 4 + 10, took
    assert isinstance(raised.value, TimeoutError)
    # The office, stopped, is no longer below this process once its parents are gone.
    deadline = time.monotonic() + 10
    while any(running(pid) for pid in stopper.signalled) and time.monotonic() < deadline:
        time.sleep(0.1)
    assert not any(running(pid) for pid in stopper.signalled)


def test_a_callback_that_raises_stops_the_conversion(long_document, tmp_path):
    class Enough(Exception):
        pass

    def on_file(kind, path):
        raise Enough(path)

    with pytest.raises(Enough):
        folivex.convert(long_document, tmp_path, on_file=on_file)
