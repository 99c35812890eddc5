"""The office's own conversions of a file (soffice --headless --convert-to html, then pdf),
each with a new profile of its own in a folder of its own and within a time limit: whether
the office survives the file without us."""
import os
import re
import shutil
import tempfile
from dataclasses import dataclass

from processes import kill_group, kill_processes, leftovers, run_limited

# What the office prints when it crashes; the launcher then ends by the same signal.
OFFICE_CRASH = re.compile(r"Application Error|Fatal exception|Signal \d+|terminate called")


@dataclass
class OwnConversion:
    format: str
    survived: bool
    detail: str  # how it ended, for the report


def own_conversion(soffice, document, work, fmt, seconds, env):
    folder = tempfile.mkdtemp(prefix="office-%s." % fmt, dir=work)
    profile = os.path.join(folder, "profile")
    out = os.path.join(folder, "out")
    own_env = dict(env, TMPDIR=folder)
    argv = [
        soffice, "--headless", "--norestore", "-env:UserInstallation=file://" + profile,
        "--convert-to", fmt, "--outdir", out, document,
    ]
    finished = run_limited(argv, own_env, seconds, cwd=folder)
    kill_processes(leftovers(["file://" + profile], folder, grace=2.0))
    kill_group(finished.pid)
    written = os.path.isdir(out) and any(os.scandir(out))
    text = finished.stdout + finished.stderr
    if finished.timed_out:
        survived, detail = False, "took longer than %d s and was killed" % seconds
    elif finished.returncode < 0 or finished.returncode >= 128 or OFFICE_CRASH.search(text):
        code = -finished.returncode if finished.returncode < 0 else finished.returncode - 128
        survived, detail = False, "crashed (status %d, signal %d): %s" % (
            finished.returncode, code, _last_line(text))
    else:
        survived = True
        wrote = "wrote its file" if written else "wrote nothing"
        detail = "ended with status %d, %s" % (finished.returncode, wrote)
    shutil.rmtree(folder, ignore_errors=True)
    return OwnConversion(fmt, survived, detail)


def _last_line(text):
    lines = [line for line in text.splitlines() if line.strip()]
    return lines[-1].strip() if lines else "no output"


def office_survives(soffice, document, work, seconds, env):
    """Both of the office's own conversions of `document`; the office survives the file
    when neither crashed nor ran out of time."""
    results = [own_conversion(soffice, document, work, fmt, seconds, env)
               for fmt in ("html", "pdf")]
    return all(r.survived for r in results), results
