#!/usr/bin/python3
"""Benchmark of the office server: page-by-page conversion through the library's exports
(folivex-convert, with an office started and ended for the file) against the office's own
whole-document conversion (soffice.bin --headless --convert-to ...), every run cold: a new
office for each, the office's own conversions from a fresh copy of the same ready-made profile
that the office server's offices copy.

usage: office-bench.py [--build DIR] [--documents DIR] [--runs N] [--long-runs N]

Prints each figure with its target, from the medians of alternated runs, then the raw times:
  (a) per-page conversion of the 100-page document against soffice --convert-to html of it;
  (b) the same per-page conversion against soffice --convert-to pdf of it;
  (c) per-page conversion of the 1000-page document against soffice --convert-to pdf of it;
  (d) the cost of one more page: pages 1-500 of the 1000-page document against page 1 alone,
      (t500 - t1) / 499;
  (e) peak resident memory: of the host (folivex-convert and the workers it starts, without
      the office) over all runs, and of the office that the conversion of the 1000-page
      document started (beside that of the office's own PDF conversion of it);
  (f) what the ready-made profile saves: soffice --convert-to html of the 100-page document
      from an empty profile;
  (g) pages as data: per-page conversion with --text --markdown --index against the page
      files alone, of the 100- and the 1000-page document.

The documents are written by make_bench_documents.py on first use. The server is registered
in a registry of the benchmark's own, never the user's. The yardstick is soffice.bin itself
(FOLIVEX_SOFFICE, else LibreOffice's), not the launcher script, which would add a process
and its own start to every run.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(TOP, "scripts"))
from private_registry import registered_environment  # noqa: E402

# How often the processes of a run are looked at for their memory. The high-water mark
# (VmHWM) is kept by the kernel, so a sample only has to come while the process still
# lives; one look at /proc costs about a millisecond, a few per cent of a core at this rate,
# and both sides of every comparison are watched alike.
SAMPLE_SECONDS = 0.05

# The profile folder and the pipe of an office started by the office server carry the id of
# the process that started it.
OFFICE_OWNER = re.compile(r"folivex-(?:office-)?(\d+)-")


def profile_template():
    """The ready-made profile, where the office server keeps it (OfficeSettings.cpp)."""
    named = os.environ.get("FOLIVEX_OFFICE_PROFILE")
    if named:
        return named
    cache = os.environ.get("XDG_CACHE_HOME", "")
    if not cache.startswith("/"):
        home = os.environ.get("HOME", "")
        cache = home + "/.cache" if home.startswith("/") else ""
    if cache:
        return os.path.join(cache, "folivex", "office-profile")
    temp = os.environ.get("TMPDIR", "")
    if not temp.startswith("/"):
        temp = "/tmp"
    return os.path.join(temp.rstrip("/") or "/", "folivex-%d" % os.getuid(), "office-profile")


def peak_rss_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def process_table():
    """{parent: [(pid, name)]} of every process."""
    children = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                stat = f.read()
        except OSError:
            continue
        command = stat[stat.index("(") + 1:stat.rindex(")")]
        parent = int(stat[stat.rindex(")") + 2:].split()[1])
        children.setdefault(parent, []).append((int(name), command))
    return children


def split_tree(root):
    """The processes of `root`'s tree: the host's (the command and the workers it started to
    load the library) and the offices' (soffice*, with whatever they start)."""
    children = process_table()
    host, office = [root], []
    todo = [(root, False)]
    while todo:
        parent, in_office = todo.pop()
        for pid, command in children.get(parent, []):
            is_office = in_office or command.startswith("soffice")
            (office if is_office else host).append(pid)
            todo.append((pid, is_office))
    # An office that is not in the tree (started through a launcher that went away) is still
    # ours when its profile or pipe names one of the host's processes.
    owners = set(host)
    for family in children.values():
        for pid, command in family:
            if command.startswith("soffice") and pid not in office:
                try:
                    with open("/proc/%d/cmdline" % pid, "rb") as f:
                        line = f.read().decode(errors="replace")
                except OSError:
                    continue
                if any(int(m) in owners for m in OFFICE_OWNER.findall(line)):
                    office.append(pid)
    return host, office


class Run:
    """One command, timed from its start to its end, with the peak resident memory of its
    host processes (the sum of their high-water marks) and of its office (the largest)."""

    def __init__(self, command, env=None):
        self.command = command
        self.host_kib = 0
        self.office_kib = 0
        log = tempfile.TemporaryFile()
        started = time.monotonic()
        proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=log)
        ended = []
        done = threading.Event()

        def wait():
            proc.wait()
            ended.append(time.monotonic())
            done.set()

        # The end is taken by a thread that waits for it, so the sampling does not round it.
        threading.Thread(target=wait, daemon=True).start()
        while not done.wait(SAMPLE_SECONDS):
            host, office = split_tree(proc.pid)
            self.host_kib = max(self.host_kib, sum(peak_rss_kib(p) for p in host))
            self.office_kib = max([self.office_kib] + [peak_rss_kib(p) for p in office])
        self.seconds = ended[0] - started
        self.status = proc.returncode
        log.seek(0)
        self.errors = log.read().decode(errors="replace")
        log.close()


def htm_files(folder):
    return len([f for f in os.listdir(folder) if f.endswith(".htm") and len(f) == 10])


PAGES_AS_DATA = ["--text", "--markdown", "--index"]


def convert_per_page(convert, document, out, env, pages=None, extra=()):
    """folivex-convert with an office of its own for the file; fails the benchmark unless it
    wrote the pages asked for (all of them when `pages` is None), and with `extra` options
    of pages as data, each page's text and Markdown."""
    shutil.rmtree(out, ignore_errors=True)
    command = [convert, "--office=per-file", "-q", "-o", out] + list(extra)
    if pages:
        command.append("--pages=" + pages)
    run = Run(command + [document], env)
    if run.status != 0:
        sys.exit("folivex-convert failed on %s (exit %d): %s"
                 % (document, run.status, run.errors[-800:]))
    run.pages = htm_files(out)
    if pages:
        first, _, last = pages.partition("-")
        if run.pages != int(last or first) - int(first) + 1:
            sys.exit("folivex-convert wrote %d files for pages %s of %s"
                     % (run.pages, pages, document))
    elif run.pages == 0:
        sys.exit("folivex-convert wrote nothing for " + document)
    if extra:
        made = [f for f in os.listdir(out) if f.endswith((".txt", ".md"))]
        if len(made) != 2 * run.pages or not os.path.exists(os.path.join(out, "index.json")):
            sys.exit("folivex-convert %s wrote %d texts and Markdown files for %d pages of %s"
                     % (" ".join(extra), len(made), run.pages, document))
    return run


def convert_with_office(soffice, document, out, to, ready_profile=True):
    """The office's own conversion, from a fresh copy of the ready profile (the copy is timed
    with it, as the office server's copy is timed with our side) or, with ready_profile False,
    from an empty profile that the office sets up first."""
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    profile = tempfile.mkdtemp(prefix="folivex-bench-profile-")
    command = [soffice, "-env:UserInstallation=file://" + profile, "--headless",
               "--convert-to", to, "--outdir", out, document]
    copying = 0.0
    if ready_profile:
        shutil.rmtree(profile)
        started = time.monotonic()
        shutil.copytree(profile_template(), profile, symlinks=True)
        copying = time.monotonic() - started
    run = Run(command)
    if run.status == 81:  # a new profile: the office asks to be started again
        again = Run(command)
        again.seconds += run.seconds
        again.host_kib = max(again.host_kib, run.host_kib)
        again.office_kib = max(again.office_kib, run.office_kib)
        run = again
    run.seconds += copying
    shutil.rmtree(profile, ignore_errors=True)
    if run.status != 0 or not os.listdir(out):
        sys.exit("soffice --convert-to %s failed on %s (exit %d): %s"
                 % (to, document, run.status, run.errors[-800:]))
    # soffice.bin is the command itself: all of it is the office.
    run.office_kib = max(run.office_kib, run.host_kib)
    return run


def median(runs):
    return statistics.median(r.seconds for r in runs)


def times(runs):
    return " ".join("%.2f" % r.seconds for r in runs)


def verdict(value, target):
    return "met" if value <= target else "NOT met"


def alternated(round_number, tasks):
    """The tasks of one round, each round starting one later, so that no side always runs
    first (after the previous round's last, on a warmer or busier machine)."""
    shift = round_number % len(tasks)
    for task in tasks[shift:] + tasks[:shift]:
        task()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(TOP, "build"))
    ap.add_argument("--documents", default=None)
    ap.add_argument("--runs", type=int, default=5,
                    help="alternated rounds of the 100-page document (at least 3 for figures)")
    ap.add_argument("--long-runs", type=int, default=3,
                    help="alternated rounds of the 1000-page document (at least 3 for figures; "
                         "about a minute each)")
    a = ap.parse_args()
    if a.runs < 1 or a.long_runs < 1:
        sys.exit("--runs and --long-runs need at least 1")
    build = os.path.abspath(a.build)
    convert = os.path.join(build, "tools", "folivex-convert", "folivex-convert")
    server = os.path.join(build, "src", "automation", "office", "libfolivex-office.so")
    soffice = os.environ.get("FOLIVEX_SOFFICE", "/usr/lib/libreoffice/program/soffice.bin")
    for f in (convert, server):
        if not os.path.exists(f):
            sys.exit("missing %s: build first" % f)
    if not os.access(soffice, os.X_OK):
        sys.exit("no office at %s (set FOLIVEX_SOFFICE)" % soffice)
    documents = os.path.abspath(a.documents or os.path.join(build, "bench-documents"))
    small = os.path.join(documents, "bench-100.docx")
    large = os.path.join(documents, "bench-1000.docx")
    if not (os.path.exists(small) and os.path.exists(large)):
        print("writing the documents into %s ..." % documents, flush=True)
        subprocess.run([os.path.join(HERE, "make_bench_documents.py"), documents], check=True)

    work = tempfile.mkdtemp(prefix="folivex-bench-")
    try:
        env = registered_environment(work, server)
        out = os.path.join(work, "out")
        # Not timed: makes the ready profile if needed and brings the files into the cache.
        convert_per_page(convert, small, out, env)
        if not os.path.isdir(profile_template()):
            sys.exit("no ready-made profile at %s after a conversion" % profile_template())
        convert_with_office(soffice, small, out, "html")

        ours, html, pdf, empty, data = [], [], [], [], []
        tasks = [lambda: ours.append(convert_per_page(convert, small, out, env)),
                 lambda: data.append(convert_per_page(convert, small, out, env,
                                                      extra=PAGES_AS_DATA)),
                 lambda: html.append(convert_with_office(soffice, small, out, "html")),
                 lambda: pdf.append(convert_with_office(soffice, small, out, "pdf")),
                 lambda: empty.append(convert_with_office(soffice, small, out, "html",
                                                          ready_profile=False))]
        for n in range(a.runs):
            alternated(n, tasks)
            print("  100 pages, round %d of %d done" % (n + 1, a.runs), file=sys.stderr, flush=True)

        long_ours, long_pdf, first, five_hundred, long_data = [], [], [], [], []
        tasks = [lambda: long_ours.append(convert_per_page(convert, large, out, env)),
                 lambda: long_data.append(convert_per_page(convert, large, out, env,
                                                           extra=PAGES_AS_DATA)),
                 lambda: long_pdf.append(convert_with_office(soffice, large, out, "pdf")),
                 lambda: first.append(convert_per_page(convert, large, out, env, pages="1")),
                 lambda: five_hundred.append(convert_per_page(convert, large, out, env,
                                                              pages="1-500"))]
        for n in range(a.long_runs):
            alternated(n, tasks)
            print("  1000 pages, round %d of %d done" % (n + 1, a.long_runs), file=sys.stderr,
                  flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    pages, long_pages = ours[0].pages, long_ours[0].pages
    ours_m, html_m, pdf_m = median(ours), median(html), median(pdf)
    long_m, long_pdf_m = median(long_ours), median(long_pdf)
    first_m, five_hundred_m = median(first), median(five_hundred)
    a_ratio, b_ratio, c_ratio = ours_m / html_m, ours_m / pdf_m, long_m / long_pdf_m
    page_ms = 1000 * (five_hundred_m - first_m) / 499
    host_kib = max(r.host_kib for r in ours + long_ours + first + five_hundred + data + long_data)
    office_kib = max(r.office_kib for r in long_ours)
    office_pdf_kib = max(r.office_kib for r in long_pdf)

    print("%d alternated rounds of %s (%d pages), %d of %s (%d pages); %d cores, load %s"
          % (a.runs, os.path.basename(small), pages, a.long_runs, os.path.basename(large),
             long_pages, os.cpu_count(), "%.2f %.2f %.2f" % os.getloadavg()))
    if min(a.runs, a.long_runs) < 3:
        print("fewer than 3 rounds: a check of the benchmark, not figures to quote")
    print("(a) per page / soffice --convert-to html, 100 pages:  %.2f  (target <= 1.3, %s; "
          "%.2f s / %.2f s)" % (a_ratio, verdict(a_ratio, 1.3), ours_m, html_m))
    print("(b) per page / soffice --convert-to pdf, 100 pages:   %.2f  (target <= 1.0, %s; "
          "%.2f s / %.2f s)" % (b_ratio, verdict(b_ratio, 1.0), ours_m, pdf_m))
    print("(c) per page / soffice --convert-to pdf, 1000 pages:  %.2f  (target <= 1.2, %s; "
          "%.2f s / %.2f s)" % (c_ratio, verdict(c_ratio, 1.2), long_m, long_pdf_m))
    print("(d) one more page, (pages 1-500 - page 1) / 499:      %.1f ms  (target <= 2 ms, %s; "
          "%.2f s - %.2f s)" % (page_ms, verdict(page_ms, 2.0), five_hundred_m, first_m))
    print("(e) peak resident memory: host %.1f MiB over all runs; office %.1f MiB converting "
          "the 1000-page document (the office's own PDF conversion of it: %.1f MiB)"
          % (host_kib / 1024.0, office_kib / 1024.0, office_pdf_kib / 1024.0))
    print("(f) soffice --convert-to html, 100 pages, from an empty profile: %.2f s, from the "
          "ready profile %.2f s: the ready profile saves %.2f s"
          % (median(empty), html_m, median(empty) - html_m))
    data_m, long_data_m = median(data), median(long_data)
    print("(g) pages as data (%s) / the page files alone: 100 pages %.2f, 1000 pages %.2f  "
          "(aim <= 1.10, %s, %s; %.2f s / %.2f s, %.2f s / %.2f s)"
          % (" ".join(PAGES_AS_DATA), data_m / ours_m, long_data_m / long_m,
             verdict(data_m / ours_m, 1.1), verdict(long_data_m / long_m, 1.1), data_m, ours_m,
             long_data_m, long_m))
    print("raw times (s), in the order of the rounds:")
    print("  per page, 100 pages:              " + times(ours))
    print("  soffice html, 100 pages:          " + times(html))
    print("  soffice pdf, 100 pages:           " + times(pdf))
    print("  soffice html, 100, empty profile: " + times(empty))
    print("  per page, 100, pages as data:     " + times(data))
    print("  per page, 1000 pages:             " + times(long_ours))
    print("  per page, 1000, pages as data:    " + times(long_data))
    print("  soffice pdf, 1000 pages:          " + times(long_pdf))
    print("  per page, 1000 pages, page 1:     " + times(first))
    print("  per page, 1000 pages, pages 1-500: " + times(five_hundred))
    print("  office peak (MiB), 1000 pages:    "
          + " ".join("%.1f" % (r.office_kib / 1024.0) for r in long_ours))


if __name__ == "__main__":
    main()
