#!/usr/bin/python3
"""folivex-machines (tools/folivex-machines): which inputs go again after each round, what it
prints and how it ends, against a stand-in for GNU parallel that plays what comes back from
the machines; the same with the real parallel and rsync over a stand-in for ssh; the usage
errors; and where it finds the folivex-convert that checks the folders.

FOLIVEX_MACHINES names the command to test (the build tree's copy) and FOLIVEX_CONVERT the
folivex-convert whose --verify checks the folders (CMake passes both)."""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
MACHINES = os.path.abspath(os.environ.get(
    "FOLIVEX_MACHINES", os.path.join(TOP, "tools", "folivex-machines", "folivex-machines")))
CONVERT = os.path.abspath(os.environ.get(
    "FOLIVEX_CONVERT", os.path.join(TOP, "build", "tools", "folivex-convert", "folivex-convert")))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, HERE)

import records  # noqa: E402

DOCUMENTS = {"docs/a.docx": b"first document", "docs/b.docx": b"second document",
             "other/c.doc": b"third document"}
ALL = ["a", "b", "c"]


class Scene:
    """A folder with three documents, a machines file of two machines and a bin folder that
    puts a stand-in (or the real thing) for parallel first on PATH."""

    def __init__(self, test, parallel="fake"):
        self.dir = tempfile.mkdtemp(prefix="folivex-machines-test.")
        test.addCleanup(shutil.rmtree, self.dir, True)
        self.bin = os.path.join(self.dir, "bin")
        os.makedirs(self.bin)
        for path, data in DOCUMENTS.items():
            self.write(path, data)
        self.write("machines", b"1/u1@h1\n1/u2@h2\n")
        self.out = os.path.join(self.dir, "out")
        self.env = dict(os.environ, FAKE_MACHINES_DIR=self.dir,
                        PARALLEL_HOME=os.path.join(self.dir, "parallel-home"))
        if parallel == "fake":
            os.symlink(os.path.join(HERE, "fake_parallel"), os.path.join(self.bin, "parallel"))
            # Only asked for by name: the stand-in copies nothing.
            self.write("bin/rsync", b"#!/bin/sh\nexit 1\n", mode=0o755)
        else:
            self.env["PARALLEL_SSH"] = os.path.join(HERE, "fake_ssh")
        self.env["PATH"] = self.bin + os.pathsep + os.environ["PATH"]
        self.scenario([])

    def write(self, relative, data, mode=0o644):
        path = os.path.join(self.dir, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        os.chmod(path, mode)
        return path

    def path(self, relative):
        return os.path.join(self.dir, relative)

    def scenario(self, rounds):
        self.write("scenario.json", json.dumps({"rounds": rounds}).encode())

    def command(self, *extra, inputs=("docs/a.docx", "docs/b.docx", "other/c.doc"), after=()):
        return ([MACHINES, "--local-convert", CONVERT] + list(extra) +
                ["machines", "out"] + list(inputs) + (["--"] + list(after) if after else []))

    def run(self, *extra, **kwargs):
        return subprocess.run(self.command(*extra, **kwargs), cwd=self.dir, env=self.env,
                              capture_output=True, text=True, timeout=120)

    def calls(self, kind=None):
        path = self.path("calls.jsonl")
        if not os.path.exists(path):
            return []
        with open(path, encoding="utf-8") as f:
            entries = [json.loads(line) for line in f]
        return [e for e in entries if kind is None or e["type"] == kind]

    def forget_calls(self):
        if os.path.exists(self.path("calls.jsonl")):
            os.unlink(self.path("calls.jsonl"))

    def verify(self, name, source, prefix=None):
        """The real --verify's verdict on one folder."""
        command = [CONVERT, "--verify", "--json"] + (["-p", prefix] if prefix is not None else [])
        done = subprocess.run(command + [f"{os.path.join(self.out, name)}={self.path(source)}"],
                              capture_output=True, text=True, timeout=60)
        return done.returncode, [json.loads(line) for line in done.stdout.splitlines()]

    def job_log_lines(self):
        with open(os.path.join(self.out, "folivex-machines.log"), encoding="utf-8") as f:
            return [line.split("\t") for line in f if line.strip()]


SOURCES = {"a": "docs/a.docx", "b": "docs/b.docx", "c": "other/c.doc"}


# What comes back in each round -> how the command ends, the inputs of each round, lines it
# prints (standard output) and says (standard error). A round's "down" machines do not answer.
ROUND_CASES = [
    dict(name="every input comes back whole at once", rounds=[], status=0, went=[ALL],
         printed=["docs/a.docx: converted, 3 files (u1@h1)",
                  "docs/b.docx: converted, 3 files (u2@h2)",
                  "other/c.doc: converted, 3 files (u1@h1)",
                  "3 inputs: 3 whole, 0 failed for their document, 0 left; 1 round"]),
    dict(name="pages that never came back though the job ended 0 go again",
         rounds=[{"jobs": {"b": "lost"}}], status=0, went=[ALL, ["b"]],
         printed=["docs/b.docx: incomplete, goes again (nothing came back, though its job "
                  "ended 0; u2@h2)", "docs/b.docx: converted, 3 files (u1@h1)"]),
    dict(name="a copy cut off midway goes again",
         rounds=[{"jobs": {"a": "cut-midway"}}], status=0, went=[ALL, ["a"]],
         printed=["docs/a.docx: incomplete, goes again (its machine could not be reached or "
                  "was lost (ssh ended 255); u1@h1)"]),
    dict(name="a job whose ssh ended 255 goes again even with its folder whole",
         rounds=[{"jobs": {"b": "converted-255"}}], status=0, went=[ALL, ["b"]],
         printed=["docs/b.docx: incomplete, goes again (its machine could not be reached or "
                  "was lost (ssh ended 255); u2@h2)"]),
    dict(name="a page that differs from its record goes again",
         rounds=[{"jobs": {"c": "damaged"}}], status=0, went=[ALL, ["c"]],
         printed=["other/c.doc: incomplete, goes again (incomplete: "]),
    dict(name="a record of another document goes again",
         rounds=[{"jobs": {"a": "other-source"}}], status=0, went=[ALL, ["a"]],
         printed=["docs/a.docx: incomplete, goes again (incomplete: "]),
    dict(name="a failure of the document is final",
         rounds=[{"jobs": {"b": "document"}}], status=0, went=[ALL],
         printed=["docs/b.docx: failed: the office cannot open the document (u2@h2)",
                  "3 inputs: 2 whole, 1 failed for their document, 0 left"]),
    dict(name="a failure of the run goes again",
         rounds=[{"jobs": {"b": "run"}}], status=0, went=[ALL, ["b"]],
         printed=["docs/b.docx: incomplete, goes again (the run failed: no office answered; "
                  "u2@h2)"]),
    dict(name="a job stopped by a signal goes again",
         rounds=[{"jobs": {"c": "killed"}}], status=0, went=[ALL, ["c"]],
         printed=["other/c.doc: incomplete, goes again (the job was stopped by signal 15; "]),
    dict(name="a skipped input is done", rounds=[{"jobs": {"a": "skipped"}}], status=0,
         went=[ALL], printed=["docs/a.docx: skipped, 0 files (u1@h1)"]),
    dict(name="an input lost in every round is left after the last",
         rounds=[{"jobs": {"b": "lost"}}] * 3, status=1, went=[ALL, ["b"], ["b"]],
         printed=["docs/b.docx: incomplete, no round left (nothing came back",
                  "3 inputs: 2 whole, 0 failed for their document, 1 left; 3 rounds"],
         said=["left: docs/b.docx: nothing came back, though its job ended 0"]),
    dict(name="--rounds bounds the tries", rounds=[{"jobs": {"b": "lost"}}] * 3,
         extra=["--rounds", "2"], status=1, went=[ALL, ["b"]],
         said=["left: docs/b.docx"]),
    dict(name="a machine that stops answering gets no more inputs",
         rounds=[{"jobs": {"a": "unreachable", "c": "unreachable"}}, {"down": ["u1@h1"]}],
         status=0, went=[ALL, ["a", "c"]], machines=[["u1@h1", "u2@h2"], ["u2@h2"]],
         said=["1/u1@h1 does not answer"]),
    dict(name="a machine down from the start gets no input",
         rounds=[{"down": ["u2@h2"]}], status=0, went=[ALL], machines=[["u1@h1"]]),
    dict(name="when no machine answers the run ends at once",
         rounds=[{"jobs": {"b": "lost", "c": "unreachable"}},
                 {"down": ["u1@h1", "u2@h2"]}], status=1, went=[ALL],
         said=["round 2: no machine answers", "left: docs/b.docx: nothing came back",
               "left: other/c.doc: its machine could not be reached"]),
    dict(name="no machine at all", rounds=[{"down": ["u1@h1", "u2@h2"]}], status=1, went=[],
         said=["round 1: no machine answers", "left: docs/a.docx: no machine answered",
               "left: docs/b.docx: no machine answered",
               "left: other/c.doc: no machine answered"]),
]


class RoundsTest(unittest.TestCase):
    def test_rounds(self):
        def play(case):
            scene = Scene(self)
            scene.scenario(case["rounds"])
            return scene, scene.run(*case.get("extra", []))

        with ThreadPoolExecutor(4) as pool:  # each case in a folder of its own
            played = list(pool.map(play, ROUND_CASES))
        for case, (scene, done) in zip(ROUND_CASES, played):
            with self.subTest(case["name"]):
                report = f"\n--- stdout\n{done.stdout}--- stderr\n{done.stderr}"
                self.assertEqual(done.returncode, case["status"], report)
                runs = scene.calls("run")
                self.assertEqual([r["inputs"] for r in runs], case["went"], report)
                if "machines" in case:
                    self.assertEqual([r["machines"] for r in runs], case["machines"], report)
                for text in case.get("printed", []):
                    self.assertIn(text, done.stdout, report)
                for text in case.get("said", []):
                    self.assertIn(text, done.stderr, report)
                # No job found a folder of an earlier try: rsync would have merged into it.
                self.assertEqual([e["stale"] for e in scene.calls("ended")],
                                 [[] for _ in runs], report)
                # The job log keeps every try, in rounds after one another.
                jobs = sum(len(r["inputs"]) for r in runs)
                if jobs:
                    self.assertEqual(len(scene.job_log_lines()), jobs, report)
                if case["status"] == 0:
                    for name in ALL:
                        status, _ = scene.verify(name, SOURCES[name], "")
                        self.assertEqual(status, 0, f"{name} is not whole{report}")
                self.assertIn(f"job log: {scene.out}/folivex-machines.log", done.stdout)

    def test_a_prefix_names_the_files_and_the_record(self):
        scene = Scene(self)
        scene.scenario([{"jobs": {"a": "lost"}}])
        done = scene.run(after=["-p", "x%n-", "--pages=1-2"])
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual([r["inputs"] for r in scene.calls("run")], [ALL, ["a"]])
        self.assertIn("-p x%n- --pages=1-2", scene.calls("run")[0]["command"])
        for name in ALL:
            self.assertIn(f"x{name}-index.json", os.listdir(os.path.join(scene.out, name)))
            status, _ = scene.verify(name, SOURCES[name], f"x{name}-")
            self.assertEqual(status, 0)

    def test_each_line_is_printed_as_its_job_ends(self):
        # b's job waits (at most 10 s) for the test to have read a's line: printed while
        # parallel still runs, not when it has ended.
        scene = Scene(self)
        scene.scenario([{"jobs": {"b": "released-converted"}}])
        process = subprocess.Popen(scene.command(), cwd=scene.dir, env=scene.env,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(process.kill)
        watchdog = threading.Timer(60, process.kill)  # the loop below ends with the output
        watchdog.start()
        self.addCleanup(watchdog.cancel)
        lines = []
        for line in process.stdout:
            lines.append(line)
            if line.startswith("docs/a.docx: converted"):
                open(scene.path("release"), "w").close()
        process.wait(60)
        process.stdout.close()
        process.stderr.close()
        self.assertEqual(process.returncode, 0, "".join(lines))
        self.assertEqual(scene.calls("ended")[0]["released"], {"b": True}, "".join(lines))


class ResumeTest(unittest.TestCase):
    def test_a_second_run_converts_only_what_was_left(self):
        scene = Scene(self)
        scene.scenario([{"jobs": {"b": "lost", "c": "lost"}}] * 3)
        first = scene.run()
        self.assertEqual(first.returncode, 1)
        self.assertIn("left: docs/b.docx", first.stderr)
        self.assertIn("left: other/c.doc", first.stderr)
        whole_a = os.stat(os.path.join(scene.out, "a", "000001.htm"))

        scene.forget_calls()
        scene.scenario([])
        second = scene.run()
        self.assertEqual(second.returncode, 0, second.stderr)
        self.assertEqual([r["inputs"] for r in scene.calls("run")], [["b", "c"]])
        self.assertIn("docs/a.docx: converted already, 3 files", second.stdout)
        self.assertEqual(os.stat(os.path.join(scene.out, "a", "000001.htm")).st_ino,
                         whole_a.st_ino)
        # The job log holds both runs: 3 + 2 + 2 tries, then 2.
        self.assertEqual(len(scene.job_log_lines()), 9)

    def test_folders_there_before(self):
        # What lies in an input's folder before the run -> whether it goes to a machine.
        def whole(scene, name):
            records.write_conversion(os.path.join(scene.out, name), scene.path(SOURCES[name]))

        def pages_only(scene, name):
            records.write_pages_only(os.path.join(scene.out, name), scene.path(SOURCES[name]))

        def other_document(scene, name):
            records.write_conversion(os.path.join(scene.out, name), scene.path(SOURCES[name]),
                                     source_bytes=b"an earlier version")

        def failed_document(scene, name):
            records.write_conversion(os.path.join(scene.out, name), scene.path(SOURCES[name]),
                                     outcome="failed", cause="document", why="damaged",
                                     with_pages=False)

        def failed_run(scene, name):
            records.write_conversion(os.path.join(scene.out, name), scene.path(SOURCES[name]),
                                     outcome="failed", cause="run", why="no office",
                                     with_pages=False)

        def other_prefix(scene, name):
            records.write_conversion(os.path.join(scene.out, name), scene.path(SOURCES[name]),
                                     prefix="old-")

        def pages_1_to_2(scene, name):
            records.write_conversion(os.path.join(scene.out, name), scene.path(SOURCES[name]),
                                     settings={"from_page": 1, "to_page": 2})

        def pages_2_on(scene, name):
            records.write_conversion(os.path.join(scene.out, name), scene.path(SOURCES[name]),
                                     settings={"from_page": 2, "to_page": 2**31 - 1})

        def with_text(scene, name):
            records.write_conversion(os.path.join(scene.out, name), scene.path(SOURCES[name]),
                                     settings={"text": True, "index": True})

        def damaged(scene, name):
            folder = os.path.join(scene.out, name)
            records.write_conversion(folder, scene.path(SOURCES[name]))
            os.unlink(os.path.join(folder, "000002.htm"))

        def a_file(scene, name):
            os.makedirs(scene.out, exist_ok=True)
            open(os.path.join(scene.out, name), "w").close()

        # (what is there, the options after --, whether it is converted, what is printed)
        cases = [
            (whole, [], False, "docs/a.docx: converted already, 3 files"),
            (failed_document, [], False, "docs/a.docx: failed already: damaged"),
            (pages_2_on, ["--pages", "2-"], False, "docs/a.docx: converted already"),
            (pages_only, [], True, None),
            (other_document, [], True, None),
            (failed_run, [], True, None),
            (other_prefix, [], True, None),
            (pages_1_to_2, [], True, None),
            (whole, ["--pages", "2-"], True, None),
            (whole, ["--whole"], True, None),
            (whole, ["-n", "3"], True, None),
            (with_text, ["--text", "--index"], False, "docs/a.docx: converted already"),
            (whole, ["--text"], True, None),
            (with_text, ["--browse"], True, None),
            (damaged, [], True, None),
            (a_file, [], True, None),
        ]

        def play(case):
            make, after = case[:2]
            scene = Scene(self)
            make(scene, "a")
            return scene, scene.run(after=after)

        with ThreadPoolExecutor(4) as pool:
            played = list(pool.map(play, cases))
        for (make, after, converted, printed), (scene, done) in zip(cases, played):
            with self.subTest(make.__name__, after=after):
                self.assertEqual(done.returncode, 0, done.stderr)
                runs = scene.calls("run")
                self.assertEqual(runs[0]["inputs"], ALL if converted else ["b", "c"])
                self.assertEqual(scene.calls("ended")[0]["stale"], [])
                if printed:
                    self.assertIn(printed, done.stdout)
                if converted:
                    status, _ = scene.verify("a", SOURCES["a"], "")
                    self.assertEqual(status, 0)
                    # Nothing of before is left beside the new files.
                    folder = os.path.join(scene.out, "a")
                    with open(os.path.join(folder, "index.json"), encoding="utf-8") as f:
                        listed = [entry["name"] for entry in json.load(f)["files"]]
                    self.assertEqual(sorted(os.listdir(folder)), sorted(listed + ["index.json"]))


class StopTest(unittest.TestCase):
    def test_a_signal_stops_parallel_and_the_command(self):
        for signum in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal.Signals(signum).name):
                scene = Scene(self)
                scene.scenario([{"jobs": {"a": "hang"}}])
                process = subprocess.Popen(scene.command(), cwd=scene.dir, env=scene.env,
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                           text=True)
                self.addCleanup(process.kill)
                deadline = time.monotonic() + 20
                while not scene.calls("run") and time.monotonic() < deadline:
                    time.sleep(0.05)
                self.assertTrue(scene.calls("run"), "parallel never started")
                started = time.monotonic()
                process.send_signal(signum)
                out, err = process.communicate(timeout=30)
                self.assertEqual(process.returncode, 128 + signum, err)
                self.assertLess(time.monotonic() - started, 10)
                self.assertEqual(len(scene.calls("terminated")), 1, err)
                self.assertIn("stopping parallel", err)


# Command lines refused before anything runs -> what the refusal says.
USAGE_CASES = [
    (["docs/missing.docx"], [], "docs/missing.docx: no such file"),
    (["docs/a.docx", "other/a.doc"], [], "docs/a.docx and other/a.doc would both write into"),
    (["docs/..docx"], [], "would be '.'"),
    (["docs/...docx"], [], "would be '..'"),
    (["docs/folivex-machines.log.docx"], [], "its folder would be the job log"),
    (["out/a/a.docx"], [], "lies in"),
    (["docs/a.docx"], ["-o", "elsewhere"], "-o/--output"),
    (["docs/a.docx"], ["-qoelsewhere"], "-o/--output"),
    (["docs/a.docx"], ["--output=elsewhere"], "-o/--output"),
    (["docs/a.docx"], ["--out", "elsewhere"], "-o/--output"),
    (["docs/a.docx"], ["-j", "2"], "-j/--jobs"),
    (["docs/a.docx"], ["--jobs=2"], "-j/--jobs"),
    (["docs/a.docx"], ["--verify"], "--verify"),
    (["docs/a.docx"], ["--help"], "--help/--version"),
    (["docs/a.docx"], ["--version"], "--help/--version"),
    (["docs/a.docx"], ["-V"], "unknown folivex-convert option -V"),
    (["docs/a.docx"], ["--pages", "3-x"], "--pages '3-x' is no page range"),
    (["docs/a.docx"], ["-r", "-"], "--pages '-' is no page range"),
    (["docs/a.docx"], ["-n", "1.5"], "--start wants a whole number"),
    (["docs/a.docx"], ["--ver"], "ambiguous"),
    (["docs/a.docx"], ["--frobnicate"], "unknown folivex-convert option --frobnicate"),
    (["docs/a.docx"], ["-p"], "-p needs a value"),
    (["docs/a.docx"], ["-p", "%x"], "--prefix: use %n"),
    (["docs/a.docx"], ["-p", "{}-"], "replacement string of parallel"),
    (["docs/a.docx"], ["docs/b.docx"], "'docs/b.docx' after --"),
]


class UsageTest(unittest.TestCase):
    def test_refused_before_anything_runs(self):
        scene = Scene(self)
        scene.write("docs/..docx", b"x")
        scene.write("docs/...docx", b"x")
        scene.write("docs/folivex-machines.log.docx", b"x")
        scene.write("other/a.doc", b"x")
        scene.write("out/a/a.docx", b"x")
        for inputs, after, said in USAGE_CASES:
            with self.subTest(inputs=inputs, after=after):
                done = scene.run(inputs=inputs, after=after)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(said, done.stderr)
                self.assertEqual(scene.calls(), [])

    def test_our_own_options_and_the_machines_file(self):
        scene = Scene(self)
        scene.write("machines-local", b"4/:\n")
        scene.write("machines-empty", b"# none yet\n\n")
        cases = [
            (["--rounds", "0", "machines", "out", "docs/a.docx"], "--rounds must be 1 or more"),
            (["--rounds", "x", "machines", "out", "docs/a.docx"], "invalid int value"),
            (["--job-timeout", "-1", "machines", "out", "docs/a.docx"], "--job-timeout"),
            (["machines", "out"], "the following arguments are required"),
            (["missing-machines", "out", "docs/a.docx"], "missing-machines: No such file"),
            (["machines-empty", "out", "docs/a.docx"], "names no machine"),
            (["machines-local", "out", "docs/a.docx"], "'4/:' is this machine"),
            (["machines", "docs/a.docx", "docs/b.docx"], "is no folder"),
            (["--local-convert", "/bin/false", "machines", "out", "docs/a.docx"],
             "/bin/false cannot check folders with --verify"),
        ]
        for args, said in cases:
            with self.subTest(args=args):
                done = subprocess.run([MACHINES, "--local-convert", CONVERT] + args,
                                      cwd=scene.dir, env=scene.env, capture_output=True,
                                      text=True, timeout=60)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(said, done.stderr)
                self.assertEqual(scene.calls(), [])
                self.assertFalse(os.path.exists(scene.out))

    def test_help(self):
        done = subprocess.run([MACHINES, "--help"], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0)
        for text in ("MACHINES_FILE OUTPUT_DIR INPUT...", "--convert", "--local-convert",
                     "--rounds", "Exit status"):
            self.assertIn(text, done.stdout)


class LocalConvertTest(unittest.TestCase):
    """Where the command finds the folivex-convert that checks the folders: a stand-in there
    answers --verify with its own name, which the refusal repeats."""

    def test_where_it_is_found(self):
        layouts = [
            # (where the command lies, where folivex-convert lies, a link to the command)
            ("prefix/bin", "prefix/bin", None),
            ("build/tools/folivex-machines", "build/tools/folivex-convert", None),
            ("prefix/bin", "prefix/bin", "elsewhere/folivex-machines"),
            ("lonely", "on-path", None),
        ]
        for command_dir, convert_dir, link in layouts:
            with self.subTest(command=command_dir, convert=convert_dir, link=link):
                scene = Scene(self)
                command = scene.path(os.path.join(command_dir, "folivex-machines"))
                os.makedirs(os.path.dirname(command), exist_ok=True)
                shutil.copy(MACHINES, command)
                stand_in = scene.write(os.path.join(convert_dir, "folivex-convert"),
                                       b"#!/bin/sh\necho \"I am $0\" >&2\nexit 2\n", mode=0o755)
                if link:
                    os.makedirs(os.path.dirname(scene.path(link)), exist_ok=True)
                    os.symlink(command, scene.path(link))
                    command = scene.path(link)
                env = dict(scene.env, PATH=scene.path("on-path") + os.pathsep + scene.env["PATH"])
                done = subprocess.run([command, "machines", "out", "docs/a.docx"], cwd=scene.dir,
                                      env=env, capture_output=True, text=True, timeout=60)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(f"{os.path.normpath(stand_in)} cannot check folders", done.stderr)
                self.assertIn(f"I am {os.path.normpath(stand_in)}", done.stderr)


@unittest.skipUnless(shutil.which("parallel") and shutil.which("rsync") and shutil.which("perl"),
                     "needs GNU parallel, rsync and perl")
class RealParallelTest(unittest.TestCase):
    """The real parallel and rsync over fake_ssh: two machines, each a home of its own with
    fake_convert as its folivex-convert."""

    def scene(self):
        scene = Scene(self, parallel="real")
        for host in ("h1", "h2"):
            bin_dir = scene.path(f"hosts/{host}/bin")
            os.makedirs(bin_dir)
            os.symlink(os.path.join(HERE, "fake_convert"), os.path.join(bin_dir, "folivex-convert"))
        return scene

    def run_machines(self, scene, inputs):
        return subprocess.run(
            [MACHINES, "--local-convert", CONVERT, "--convert", "~/bin/folivex-convert",
             "machines", "out"] + inputs, cwd=scene.dir, env=scene.env, capture_output=True,
            text=True, timeout=120)

    def test_names_of_any_kind_come_back_from_any_folder(self):
        scene = self.scene()
        names = {"docs/a.docx": "a", "other/with space and 'quote'.docx": "with space and 'quote'",
                 "other/$HOME & ré;sumé.v2.doc": "$HOME & ré;sumé.v2"}
        scene.write("other/with space and 'quote'.docx", b"fourth")
        scene.write("other/$HOME & ré;sumé.v2.doc", b"fifth")
        os.symlink("a.docx", scene.path("docs/linked.docx"))
        names["docs/linked.docx"] = "linked"
        done = self.run_machines(scene, list(names))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        for source, name in names.items():
            status, verdicts = scene.verify(name, source, "")
            self.assertEqual(status, 0, f"{name}: {verdicts}\n{done.stdout}{done.stderr}")
        # Nothing is left on the machines: --cleanup took the inputs and the folders.
        for host in ("h1", "h2"):
            left = []
            for root, _, files in os.walk(scene.path(f"hosts/{host}/.parallel")):
                left += [os.path.join(root, f) for f in files]
            self.assertEqual(left, [], host)

    def test_pages_lost_after_the_conversion_are_converted_again(self):
        # h2 is cut off as soon as its first conversion has ended: nothing more comes back
        # from it, though parallel's job ends 0; the next round runs on h1 alone.
        scene = self.scene()
        scene.write("h2.behaviour", b"cut-after")
        done = self.run_machines(scene, ["docs/a.docx", "docs/b.docx", "other/c.doc"])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("nothing came back, though its job ended 0; u2@h2", done.stdout)
        self.assertIn("round 2: ", done.stdout)
        log = scene.job_log_lines()
        lost = [line for line in log if line[1] == "u2@h2" and line[5] == "0" and line[6] == "0"]
        self.assertEqual(len(lost), 1, log)
        for name in ALL:
            status, _ = scene.verify(name, SOURCES[name], "")
            self.assertEqual(status, 0, done.stdout + done.stderr)

    def test_a_document_failure_is_not_tried_elsewhere(self):
        scene = self.scene()
        scene.write("h1.behaviour", b"document")
        scene.write("h2.behaviour", b"document")
        done = self.run_machines(scene, ["docs/a.docx"])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("docs/a.docx: failed: the office cannot open the document", done.stdout)
        self.assertEqual(len(scene.job_log_lines()), 1)


if __name__ == "__main__":
    unittest.main()
