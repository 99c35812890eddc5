"""What one conversion by folivex-convert tells: its outcome, and what is wrong with it."""
import json
import re
from dataclasses import dataclass, field

# The office ended under the conversion: a call found it gone (RPC_E_SERVERDIED and its
# system text), or the server saw it end.
OFFICE_DEATH = re.compile(
    r"disappeared|RPC_E_SERVERDIED|office (?:has )?(?:ended|died|crashed|disappeared)"
    r"|ended by signal|signal \d+",
    re.I,
)
WORKER_DEATH = re.compile(r"the worker converting it (?:ended by signal \d+.*|could not be reaped)")
STOPPED = re.compile(r"took longer than \d+ s \(--timeout\)")
SANITIZER = re.compile(
    r"ERROR: (?:AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer)|runtime error: "
    r"|SUMMARY: (?:Address|Leak|UndefinedBehavior)Sanitizer"
)


@dataclass
class Verdict:
    faults: list = field(default_factory=list)  # ours, whatever the office does with the file
    office_died: bool = False  # the office ended under our conversion
    stopped: bool = False  # folivex-convert stopped the input at its --timeout
    converted: bool = False
    why: str = ""  # folivex-convert's reason for an input that failed


def read_json_lines(text):
    objects = []
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("{"):
            try:
                objects.append(json.loads(line))
            except ValueError:
                pass
    return objects


def judge(finished, missing_files):
    """The verdict on a finished run of folivex-convert --json on one input;
    `missing_files(paths)` gives those of the paths that are not there."""
    verdict = Verdict()
    objects = read_json_lines(finished.stdout)
    inputs = [o for o in objects if o.get("type") == "input"]
    said = [o.get("text", "") for o in objects if o.get("type") in ("check", "failure")]
    if finished.timed_out:
        verdict.faults.append("folivex-convert itself did not end in time and was killed")
    elif finished.returncode < 0:
        verdict.faults.append("folivex-convert ended by signal %d" % -finished.returncode)
    report = SANITIZER.search(finished.stderr)
    if report:
        verdict.faults.append("a sanitizer reported: " + report.group(0).strip())
    if len(inputs) != 1:
        if not finished.timed_out and finished.returncode >= 0:
            verdict.faults.append("folivex-convert summed up %d inputs instead of 1 (exit %d)"
                                  % (len(inputs), finished.returncode))
        return verdict
    result = inputs[0]
    verdict.why = result.get("why", "")
    worker = WORKER_DEATH.search(verdict.why)
    if worker:
        verdict.faults.append(worker.group(0))
    verdict.stopped = bool(STOPPED.search(verdict.why))
    verdict.office_died = not worker and any(OFFICE_DEATH.search(t) for t in [verdict.why] + said)
    files = result.get("files", [])
    if finished.returncode == 0:
        if result.get("outcome") != "converted":
            verdict.faults.append("exit 0 with the input %s" % result.get("outcome"))
        elif not files:
            verdict.faults.append("exit 0 and nothing written")
        elif missing_files(files):
            missing = ", ".join(missing_files(files))
            verdict.faults.append("exit 0 and announced files missing: %s" % missing)
        else:
            verdict.converted = True
    elif finished.returncode == 1:
        if result.get("outcome") not in ("failed", "missing") or not verdict.why.strip():
            verdict.faults.append("exit 1 without a reason (outcome %s)" % result.get("outcome"))
    elif finished.returncode > 1:
        verdict.faults.append("exit %d: %s" % (finished.returncode, finished.stderr.strip()[-300:]))
    return verdict
