"""Processes the sweep starts, each in a session of its own and within a time limit, and the
processes it finds left behind by what names one of its folders."""
import os
import signal
import subprocess
import tempfile
import threading
import time
from dataclasses import dataclass


@dataclass
class Finished:
    pid: int  # also the id of its process group
    returncode: int  # negative: the number of the signal it ended by
    stdout: str
    stderr: str
    timed_out: bool  # it did not end in time and was killed with its process group
    seconds: float


# The process groups still running, so that an interrupted sweep can end them: they are in
# sessions of their own, where the terminal's Ctrl-C does not reach.
_running = set()
_running_lock = threading.Lock()


def kill_running():
    with _running_lock:
        groups = list(_running)
    for pgid in groups:
        kill_group(pgid)


def kill_group(pgid):
    try:
        os.killpg(pgid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass


def run_limited(argv, env, seconds, cwd=None):
    """Runs argv in a process group of its own; kills the group when it takes longer than
    `seconds`. What else of the group still runs when it ends is left to the caller, who
    looks for leftovers before ending the group with kill_group."""
    start = time.monotonic()
    # Its output goes to files, not pipes: a process it leaves behind holding them must not
    # keep the sweep from seeing that it ended.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        process = subprocess.Popen(argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=out,
                                   stderr=err, start_new_session=True)
        with _running_lock:
            _running.add(process.pid)
        timed_out = False
        try:
            process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            timed_out = True
            kill_group(process.pid)
            try:
                process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                pass  # stuck in the kernel even after SIGKILL: reported as killed all the same
        with _running_lock:
            _running.discard(process.pid)
        out.seek(0)
        err.seek(0)
        stdout, stderr = out.read(), err.read()
    returncode = process.returncode if process.returncode is not None else -signal.SIGKILL
    return Finished(
        process.pid, returncode, stdout.decode("utf-8", "replace"),
        stderr.decode("utf-8", "replace"), timed_out, time.monotonic() - start,
    )


def _read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return b""


def _ancestors():
    """This process and those above it, which may name the sweep's folders too."""
    found, pid = set(), os.getpid()
    while pid > 1 and pid not in found:
        found.add(pid)
        stat = _read("/proc/%d/stat" % pid)
        try:
            pid = int(stat[stat.rfind(b")") + 2 :].split()[1])
        except (ValueError, IndexError):
            break
    return found


def processes_naming(marks, environment_folder=None):
    """The live processes of this user (not this one, nor those above it) whose command line
    holds one of `marks`, or whose TMPDIR is `environment_folder`: (pid, command line) pairs."""
    found = []
    uid = os.getuid()
    mine = _ancestors()
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) in mine:
            continue
        folder = "/proc/" + name
        try:
            if os.stat(folder).st_uid != uid:
                continue
        except OSError:
            continue
        stat = _read(folder + "/stat")
        # The state follows the command, which is in parentheses.
        if not stat or stat[stat.rfind(b")") + 2 : stat.rfind(b")") + 3] == b"Z":
            continue
        line = _read(folder + "/cmdline").replace(b"\0", b" ").decode("utf-8", "replace").strip()
        hit = any(mark in line for mark in marks)
        if not hit and environment_folder:
            setting = ("TMPDIR=" + environment_folder).encode()
            hit = setting in _read(folder + "/environ").split(b"\0")
        if hit:
            found.append((int(name), line))
    return found


def leftovers(marks, environment_folder=None, grace=5.0):
    """What still runs of `marks` after up to `grace` seconds (an office killed with its
    worker ends a moment after it)."""
    deadline = time.monotonic() + grace
    while True:
        found = processes_naming(marks, environment_folder)
        if not found or time.monotonic() >= deadline:
            return found
        time.sleep(0.1)


def kill_processes(found):
    for pid, _ in found:
        try:
            os.kill(pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
