"""Runs folivex-convert in a session of its own and ends everything it started.

The command runs in its own session (so its process group is its own, and no signal meant
for the caller's terminal reaches it); its workers share that group, and the offices run in
groups or sessions of their own below it. Stopping it therefore signals its group and then
every process that was found below it or in its session, so that nothing of a crashed or
hung conversion lives on, and nothing of it can take the caller down.
"""

from __future__ import annotations

import os
import selectors
import signal
import subprocess
import threading
import time

_STDERR_KEPT = 64 * 1024


class DeadlinePassed(Exception):
    """The deadline given to lines() passed before the command ended its output."""


def _stat_fields(pid):
    """The fields of /proc/PID/stat after the command name, or None when it is gone."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat:
            text = stat.read().decode("ascii", "replace")
    except OSError:
        return None
    # The name is in parentheses and may hold anything, parentheses too.
    return text[text.rfind(")") + 2:].split()


def _process_table():
    """{pid: (parent, session, start time)} of every process in /proc that still runs (a
    zombie has ended: it only waits for its parent to hear of it)."""
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        fields = _stat_fields(int(entry))
        if fields and len(fields) > 19 and fields[0] != "Z":
            # After the name: state, ppid, pgrp, session, ... starttime (the 20th).
            table[int(entry)] = (int(fields[1]), int(fields[3]), fields[19])
    return table


def processes_below(root, table=None):
    """{pid: start time} of the processes below `root` (its children, theirs, ...) and of
    the processes in the session `root` leads."""
    table = _process_table() if table is None else table
    children = {}
    for pid, (parent, _, _) in table.items():
        children.setdefault(parent, []).append(pid)
    found = {}
    pending = [root]
    while pending:
        for child in children.get(pending.pop(), []):
            if child not in found:
                found[child] = table[child][2]
                pending.append(child)
    for pid, (_, session, started) in table.items():
        if session == root and pid != root:
            found.setdefault(pid, started)
    return found


def running(pid):
    """Whether process `pid` exists and has not ended."""
    fields = _stat_fields(pid)
    return bool(fields) and fields[0] != "Z"


def command_name(pid):
    try:
        with open(f"/proc/{pid}/comm", encoding="utf-8", errors="replace") as comm:
            return comm.read().strip()
    except OSError:
        return ""


def _kill_if_same(pid, started):
    # The start time tells a process from a later one that was given its number.
    fields = _stat_fields(pid)
    if fields and len(fields) > 19 and fields[19] == started:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


class CommandProcess:
    """One run of the command; its standard output is read through lines()."""

    def __init__(self, argv, env=None):
        self._popen = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE, env=env, close_fds=True,
                                       start_new_session=True)
        self._stderr = bytearray()
        self._stderr_reader = threading.Thread(target=self._read_stderr, daemon=True)
        self._stderr_reader.start()
        self._seen = {}

    @property
    def pid(self):
        return self._popen.pid

    def _read_stderr(self):
        stream = self._popen.stderr
        while True:
            chunk = stream.read1(65536) if hasattr(stream, "read1") else stream.read(65536)
            if not chunk:
                return
            self._stderr += chunk
            del self._stderr[:-_STDERR_KEPT]

    def stderr_text(self):
        self._stderr_reader.join(timeout=5)
        return bytes(self._stderr).decode("utf-8", "replace")

    def _note_tree(self):
        # Offices live in sessions of their own: they are found by their parents, which
        # must be seen while they are alive.
        self._seen.update(processes_below(self._popen.pid))

    def lines(self, deadline=None):
        """Each line of standard output (without its end) as it arrives. Raises
        DeadlinePassed when `deadline` (time.monotonic()) passes first."""
        fd = self._popen.stdout.fileno()
        pending = b""
        with selectors.DefaultSelector() as selector:
            selector.register(fd, selectors.EVENT_READ)
            while True:
                wait = 1.0
                if deadline is not None:
                    left = deadline - time.monotonic()
                    if left <= 0:
                        raise DeadlinePassed()
                    wait = min(wait, left)
                if not selector.select(wait):
                    self._note_tree()
                    continue
                chunk = os.read(fd, 65536)
                if not chunk:
                    break
                pending += chunk
                *complete, pending = pending.split(b"\n")
                for line in complete:
                    yield line.decode("utf-8", "replace")
        if pending:
            yield pending.decode("utf-8", "replace")

    def wait(self, deadline=None):
        """The exit status (negative: the signal it died of). Raises DeadlinePassed."""
        timeout = None if deadline is None else max(0.0, deadline - time.monotonic())
        try:
            return self._popen.wait(timeout)
        except subprocess.TimeoutExpired:
            raise DeadlinePassed() from None

    def stop(self, grace=5.0):
        """Ends the command and everything it started: first asked (SIGTERM, on which it
        ends its workers and offices itself), after `grace` seconds killed. Returns the
        exit status."""
        if self._popen.poll() is None:
            self._note_tree()
            try:
                os.killpg(self._popen.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                self._popen.wait(grace)
            except subprocess.TimeoutExpired:
                pass
        self._note_tree_after_end()
        try:
            os.killpg(self._popen.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
        for pid, started in self._seen.items():
            _kill_if_same(pid, started)
        return self._popen.wait()

    def _note_tree_after_end(self):
        # The command may be gone while what it started is still there (orphans keep their
        # session); those found by session are added, those seen before are kept.
        if self._popen.poll() is None:
            self._note_tree()
        else:
            table = _process_table()
            for pid, (_, session, started) in table.items():
                if session == self._popen.pid:
                    self._seen.setdefault(pid, started)

    def close(self):
        """Releases the pipes of a command that has ended."""
        self._popen.wait()
        self._popen.stdout.close()
        self._stderr_reader.join(timeout=5)
        self._popen.stderr.close()
