#!/usr/bin/python3
"""Mutates documents of the corpora from a seed and converts every mutation page by page with
folivex-convert (an office of its own for each, a short time limit), then checks that the
host never ended by a signal, that nothing of the conversion is left running, and that the
input ended with page files or with a reason. Where the office died (or the input had to be
stopped) under our conversion, the office's own conversions of the same file (soffice
--convert-to html and pdf) tell whose fault it is: when the office survives them, ours.

usage: mutation-sweep.py [-b BUILD] [-s SEED] [-n COUNT] [-j JOBS] [-t SECONDS] [-o FOLDER]
                         [--files NAMES] [--case RECIPE]... [--cases FILE] [CORPUS ...]
       mutation-sweep.py --bounded [-b BUILD] [-s SEED] [-n COUNT] [-o FOLDER]
       mutation-sweep.py --reproduce RECIPE [--write FILE] [CORPUS ...]

  CORPUS      the folders of documents (default: ../shared/corpus and ../shared/corpus-pandoc
              beside the project); a recipe names its source by folder name and file name
  -b          the build folder with the server and folivex-convert (default: build)
  -s, -n      the seed and how many mutations it makes (default: seed 1, 100 mutations)
  -j          conversions at the same time (default: 2)
  -t          seconds an input may take (default: 60); the office's own limits are set
              below it (FOLIVEX_OFFICE_TIMEOUT a quarter, the load and start limits half)
  -o          where faults, logs and the figures are kept (default: a new temporary folder)
  --files     only mutate these sources: "corpus/SampleDoc.doc,corpus-pandoc/rtf_link.rtf"
  --case      also convert the mutation of this recipe; --cases FILE: one recipe a line
  --bounded   the short run of scripts/test.sh: 250 mutations of a few small documents and
              the recipes of scripts/mutation/cases.txt
  --reproduce write the mutation of RECIPE (as a sweep prints it) to FILE and stop
  --soffice   the office's command line for its own conversions (default: soffice)

Byte steps mutate .doc and .rtf files, package steps the entries of .docx files (see
scripts/mutation/recipes.py). The server is registered in a registry of the sweep's own.

Exit status: 0 when no fault of ours was found, 1 when one was or the sweep cannot run (no
corpus, no build), 2 for a usage error. The office's own faults are printed and fail nothing.
"""
import argparse
import concurrent.futures
import glob
import os
import shlex
import shutil
import signal
import sys
import tempfile
import threading
import time
from dataclasses import dataclass, field

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(HERE, "mutation"))

import recipes  # noqa: E402
from corpora import Corpora, CorpusMissing, mutated_name  # noqa: E402
from office_check import office_survives  # noqa: E402
from processes import (  # noqa: E402
    kill_group, kill_processes, kill_running, leftovers, processes_naming, run_limited,
)
from verdict import judge  # noqa: E402

# The bounded run: small documents of every kind (tables, merged cells, lists, notes, links,
# sections, Word 6), each converting in well under a second.
BOUNDED_COUNT = 250
BOUNDED_FILES = (
    "corpus/SampleDoc.doc",
    "corpus/simple-table2.doc",
    "corpus/table-merges.doc",
    "corpus/endingnote.doc",
    "corpus/hyperlink.doc",
    "corpus/Word6_sections.doc",
    "corpus/SampleDoc.docx",
    "corpus/TestTableCellAlign.docx",
    "corpus/bookmarks.docx",
    "corpus-pandoc/docx_table_header_rowspan.docx",
    "corpus-pandoc/docx_tables.docx",
    "corpus-pandoc/docx_notes.docx",
    "corpus-pandoc/docx_lists.docx",
    "corpus-pandoc/rtf_table_nested.rtf",
    "corpus-pandoc/rtf_list_simple.rtf",
    "corpus-pandoc/rtf_footnote.rtf",
)
BOUNDED_CASES = os.path.join(HERE, "mutation", "cases.txt")

print_lock = threading.Lock()


def say(text, stream=sys.stdout):
    with print_lock:
        print(text, file=stream, flush=True)


def die(text):
    say("mutation-sweep: " + text, sys.stderr)
    sys.exit(1)


@dataclass
class Result:
    label: str  # the mutation's number, or "c" and the number of a fixed case
    recipe: str
    outcome: str  # converted, failed (with a reason), office (the office's own fault), ours
    seconds: float = 0.0
    detail: str = ""  # folivex-convert's reason for an input that failed
    faults: list = field(default_factory=list)
    office: str = ""  # how the office's own conversions ended, where they ran


class Sweep:
    def __init__(self, args, corpora):
        self.args = args
        self.corpora = corpora
        self.out = args.output
        self.build = os.path.realpath(args.build)
        self.convert = os.path.join(self.build, "tools/folivex-convert/folivex-convert")
        server = os.path.join(self.build, "src/automation/office/libfolivex-office.so")
        for f in (self.convert, server):
            if not os.path.isfile(f):
                die("missing %s (build first)" % f)
        self.soffice = shutil.which(args.soffice)
        if not self.soffice:
            die("no %s to convert with the office's own command line" % args.soffice)
        os.makedirs(os.path.join(self.out, "registry"), exist_ok=True)
        # The faults of an earlier sweep into the same folder would read as this one's.
        shutil.rmtree(os.path.join(self.out, "work"), ignore_errors=True)
        self.env = dict(os.environ)
        self.env["FOLIVEX_HKCR"] = os.path.join(self.out, "registry/HKEY_CLASSES_ROOT.reg")
        self.env["FOLIVEX_HKCU"] = os.path.join(self.out, "registry/HKEY_CURRENT_USER.reg")
        register = os.path.join(TOP, "scripts/register-office.sh")
        registered = run_limited([register, server], self.env, 60)
        if registered.returncode != 0:
            die("cannot register the server: " + registered.stderr.strip())
        self.env["FOLIVEX_CHECK_ANSWER"] = "yes"
        # Each input's private folder is then in its own TMPDIR, where what it leaves shows.
        self.env.pop("XDG_RUNTIME_DIR", None)
        self.env.pop("FOLIVEX_OFFICE_PIPE", None)
        # The library's own limits come well before the input's, so that an office that stops
        # answering ends in a code, not in folivex-convert stopping the input.
        limit = args.timeout
        self.env.setdefault("FOLIVEX_OFFICE_TIMEOUT", str(max(limit // 4, 5)))
        self.env.setdefault("FOLIVEX_OFFICE_LOAD_TIMEOUT", str(max(limit // 2, 10)))
        self.env.setdefault("FOLIVEX_OFFICE_START_TIMEOUT", str(max(limit // 2, 10)))
        self.results = []

    def convert_one(self, label, recipe):
        folder = os.path.join(self.out, "work", label)
        tmp = os.path.join(folder, "tmp")
        os.makedirs(tmp)
        document = os.path.join(folder, mutated_name(recipe.source))
        with open(document, "wb") as f:
            f.write(recipes.apply(recipe, self.corpora.read(recipe.source)))
        argv = [self.convert, "--office=per-file", "--timeout=%d" % self.args.timeout, "--json",
                "-o", os.path.join(folder, "pages"), document]
        finished = run_limited(argv, dict(self.env, TMPDIR=tmp), self.args.timeout + 60, folder)
        left = leftovers([tmp + "/"], tmp)
        kill_processes(left)
        kill_group(finished.pid)
        verdict = judge(finished, lambda paths: [p for p in paths if not os.path.isfile(p)])
        for pid, line in left:
            verdict.faults.append("left running: process %d: %s" % (pid, line[:200]))
        private = os.path.join(tmp, "folivex-%d" % os.getuid())
        copies = sorted(os.path.basename(p)
                        for p in glob.glob(os.path.join(private, "folivex-office-*")))
        # A worker killed at --timeout cannot clean up; the next start of the user's removes it.
        if copies and not verdict.stopped and not finished.timed_out:
            verdict.faults.append("left behind in the private folder: " + ", ".join(copies))
        with open(os.path.join(folder, "folivex-convert.log"), "w") as log:
            log.write("$ %s\n--- stdout\n%s--- stderr\n%s--- exit %d after %.1f s\n" % (
                " ".join(argv), finished.stdout, finished.stderr, finished.returncode,
                finished.seconds))
        return folder, document, finished, verdict

    def check(self, label, recipe):
        try:
            folder, document, finished, verdict = self.convert_one(label, recipe)
        except recipes.RecipeError as e:
            say("%s  does not fit its source: %s: %s" % (label, recipe.text(), e), sys.stderr)
            return Result(label, recipe.text(), "ours",
                          faults=["the recipe cannot be applied: %s" % e])
        office = ""
        outcome = "converted" if verdict.converted else "failed"
        if verdict.office_died or verdict.stopped:
            survived, own = office_survives(
                self.soffice, document, folder, self.args.timeout + 60, self.env)
            office = "; ".join("its own %s conversion %s" % (o.format, o.detail) for o in own)
            if verdict.office_died:
                what = "the office died"
            else:
                what = "the input was stopped at --timeout"
            if survived:
                verdict.faults.append(
                    "%s under our conversion and survives its own (%s)" % (what, office))
            else:
                outcome = "office"
        if verdict.faults:
            outcome = "ours"
        line = "%-6s %-9s %5.1fs  %s" % (label, outcome, finished.seconds, recipe.text())
        if outcome == "office":
            line += "\n       the office's own fault: %s (%s)" % (verdict.why, office)
        if outcome == "ours":
            line += "\n" + self.fault_report(recipe, verdict, finished, folder)
        else:
            shutil.rmtree(folder, ignore_errors=True)
        say(line)
        return Result(label, recipe.text(), outcome, finished.seconds, verdict.why,
                      verdict.faults, office)

    def fault_report(self, recipe, verdict, finished, folder):
        quoted = shlex.quote(recipe.text())
        lines = [
            "       FAULT (seed %s): %s" % (self.args.seed, "; ".join(verdict.faults)),
            "       recipe: %s" % recipe.text(),
            "       to make the file again: scripts/mutation-sweep.py --reproduce %s" % quoted,
            "       to convert it again:    scripts/mutation-sweep.py -b %s -n 0 --case %s"
            % (shlex.quote(self.build), quoted),
            "       folivex-convert said (exit %d):" % finished.returncode,
        ]
        said = [line for line in finished.stdout.splitlines()
                if any('"type":"%s"' % t in line for t in ("input", "check", "failure"))]
        said += finished.stderr.splitlines()[-15:]
        lines += ["         " + line[:400] for line in said]
        lines.append("       kept in %s" % folder)
        return "\n".join(lines)

    def sources(self):
        return self.args.files or self.corpora.sources

    def run(self, cases):
        jobs = []
        for number in range(1, self.args.count + 1):
            rng = recipes.mutation_rng(self.args.seed, number)
            source = rng.choice(self.sources())
            recipe = recipes.random_recipe(rng, source, self.corpora.read(source))
            jobs.append(("%04d" % number, recipe))
        jobs += [("c%d" % (i + 1), recipe) for i, recipe in enumerate(cases)]
        if not jobs:
            die("nothing to convert: -n 0 and no --case")
        say("mutation-sweep: seed %s, %d mutations of %d documents and %d fixed cases, %d at a "
            "time, %d s an input; details in %s" % (
                self.args.seed, self.args.count, len(self.sources()), len(cases), self.args.jobs,
                self.args.timeout, self.out))
        start = time.monotonic()
        pool = concurrent.futures.ThreadPoolExecutor(self.args.jobs)
        try:
            self.results = list(pool.map(lambda job: self.check(*job), jobs))
        except KeyboardInterrupt:
            pool.shutdown(wait=False, cancel_futures=True)
            kill_running()
            say("mutation-sweep: interrupted", sys.stderr)
            os._exit(130)
        pool.shutdown()
        # Every input was checked for what it left; this catches what the sweep itself left.
        left = processes_naming([self.out + "/"])
        kill_processes(left)
        for pid, line in left:
            say("mutation-sweep: left running: process %d: %s" % (pid, line[:200]), sys.stderr)
        if left:
            self.results.append(
                Result("sweep", "", "ours", faults=["%d processes left running" % len(left)]))
        return time.monotonic() - start

    def summary(self, seconds):
        count = {}
        for r in self.results:
            count[r.outcome] = count.get(r.outcome, 0) + 1
        with open(os.path.join(self.out, "results.tsv"), "w") as f:
            for r in self.results:
                fields = [r.label, r.outcome, "%.1f" % r.seconds, r.recipe, r.detail,
                          " | ".join(r.faults), r.office]
                f.write("\t".join(x.replace("\t", " ") for x in fields) + "\n")
        text = ("\nmutations: %d (converted %d, failed with a code %d, the office's own fault %d, "
                "ours %d)\nseed %s; %.0f s in all; details: %s" % (
                    len(self.results), count.get("converted", 0), count.get("failed", 0),
                    count.get("office", 0), count.get("ours", 0), self.args.seed, seconds,
                    self.out))
        office = [r for r in self.results if r.outcome == "office"]
        if office:
            text += "\nthe office's own faults (its own conversion fails too):"
            for r in office:
                text += "\n  %s: %s\n    %s\n    %s" % (r.label, r.recipe, r.detail, r.office)
        ours = [r for r in self.results if r.outcome == "ours"]
        if ours:
            text += "\nfaults of ours, each made again by its recipe:"
            for r in ours:
                text += "\n  %s: %s\n    %s" % (r.label, r.recipe, "; ".join(r.faults))
        with open(os.path.join(self.out, "summary.txt"), "w") as f:
            f.write(text.lstrip("\n") + "\n")
        say(text)
        return 1 if ours else 0


def read_cases(path):
    try:
        with open(path) as f:
            lines = [line.strip() for line in f]
    except OSError as e:
        die("cannot read the cases: %s" % e)
    return [line for line in lines if line and not line.startswith("#")]


def parse_args(argv):
    parser = argparse.ArgumentParser(add_help=False, usage=argparse.SUPPRESS)
    parser.add_argument("-h", "--help", action="store_true")
    parser.add_argument("-b", dest="build", default=os.path.join(TOP, "build"))
    parser.add_argument("-s", dest="seed")
    parser.add_argument("-n", dest="count", type=int)
    parser.add_argument("-j", dest="jobs", type=int, default=2)
    parser.add_argument("-t", dest="timeout", type=int, default=60)
    parser.add_argument("-o", dest="output")
    parser.add_argument("--files")
    parser.add_argument("--case", action="append", default=[])
    parser.add_argument("--cases")
    parser.add_argument("--bounded", action="store_true")
    parser.add_argument("--reproduce")
    parser.add_argument("--write")
    parser.add_argument("--soffice", default="soffice")
    parser.add_argument("corpora", nargs="*")
    args = parser.parse_args(argv)
    if args.help:
        print(__doc__.split("\n\n", 1)[1].strip())
        sys.exit(0)
    if args.jobs < 1 or args.timeout < 1 or (args.count is not None and args.count < 0):
        parser.error("-j and -t must be at least 1, -n not negative")
    if args.bounded:
        if args.files or args.cases or args.corpora:
            parser.error("--bounded fixes the documents, the cases and the corpora")
        args.files = ",".join(BOUNDED_FILES)
        args.cases = BOUNDED_CASES
        args.count = BOUNDED_COUNT if args.count is None else args.count
    args.seed = args.seed or "1"
    args.count = 100 if args.count is None else args.count
    if not args.corpora:
        shared = os.path.join(os.path.dirname(TOP), "shared")
        args.corpora = [os.path.join(shared, "corpus"), os.path.join(shared, "corpus-pandoc")]
    return args


def main(argv):
    # Stopped like a terminal's Ctrl-C, so that what the sweep started is ended too.
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    args = parse_args(argv)
    try:
        corpora = Corpora(args.corpora)
        if args.reproduce:
            recipe = recipes.parse(args.reproduce)
            data = recipes.apply(recipe, corpora.read(recipe.source))
            target = args.write or mutated_name(recipe.source)
            with open(target, "wb") as f:
                f.write(data)
            say("wrote %s (%d bytes)" % (target, len(data)))
            return 0
        texts = (read_cases(args.cases) if args.cases else []) + args.case
        cases = [recipes.parse(text) for text in texts]
        for case in cases:
            corpora.path(case.source)
        if args.files:
            args.files = [name.strip() for name in args.files.split(",") if name.strip()]
            for name in args.files:
                corpora.path(name)
    except (CorpusMissing, recipes.RecipeError, OSError) as e:
        die(str(e))
    args.output = os.path.realpath(args.output or tempfile.mkdtemp(prefix="mutation-sweep."))
    os.makedirs(args.output, exist_ok=True)
    sweep = Sweep(args, corpora)
    return sweep.summary(sweep.run(cases))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
