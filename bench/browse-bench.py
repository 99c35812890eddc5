#!/usr/bin/python3
"""Benchmark of the browsable result: the 1000-page bench document converted with --browse,
its index page opened from disk in headless chromium, a fresh browser for every run.

usage: browse-bench.py [--build DIR] [--documents DIR] [--runs N]

Measured in the browser, from the marks the viewer sets (performance.mark/measure):
  - page 1 shown: from the start of the navigation to the first page drawn;
  - each search, from the query taken to its results listed: the first search of a run loads
    the pages' text (PREFIXsearch.js); then a phrase on one page, a word on every page and a
    word on none.
Prints the medians over the runs, then the raw figures. The documents are written by
make_bench_documents.py on first use; the server is registered in a registry of the
benchmark's own, never the user's.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path[:0] = [os.path.join(TOP, "scripts"), os.path.join(TOP, "tests", "browse")]
from browsers import Viewer, chromium, file_url  # noqa: E402
from private_registry import registered_environment  # noqa: E402

# The bench document's paragraphs are numbered ("Paragraph 4711. ..."): with its full stop the
# number is on one page only. Its words come from a short list, so one of them is on every page.
SEARCHES = [
    ("first search (loads the text), one page", "Paragraph 4711."),
    ("a phrase on one page, the text loaded", "paragraph 9001."),
    ("a word on every page", "omicron"),
    ("a word on no page", "zyzzyva"),
]


def search_ms(view, phrase):
    results = view.search(phrase)
    return view.js("const m = performance.getEntriesByName('folivex-search'); return m[m.length - 1].duration"), len(results)


def one_run(index_url):
    driver = chromium()
    try:
        view = Viewer(driver)
        view.open(index_url)
        shown = view.js("return performance.getEntriesByName('folivex-first-page')[0].startTime")
        searches = [search_ms(view, phrase) for _, phrase in SEARCHES]
        return shown, searches
    finally:
        driver.quit()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(TOP, "build"))
    ap.add_argument("--documents", default=None)
    ap.add_argument("--runs", type=int, default=5)
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    convert = os.path.join(build, "tools", "folivex-convert", "folivex-convert")
    server = os.path.join(build, "src", "automation", "office", "libfolivex-office.so")
    for f in (convert, server):
        if not os.path.exists(f):
            sys.exit("missing %s: build first" % f)
    documents = os.path.abspath(a.documents or os.path.join(build, "bench-documents"))
    large = os.path.join(documents, "bench-1000.docx")
    if not os.path.exists(large):
        print("writing the documents into %s ..." % documents, flush=True)
        subprocess.run([os.path.join(HERE, "make_bench_documents.py"), documents], check=True)

    work = tempfile.mkdtemp(prefix="folivex-browse-bench-")
    try:
        env = registered_environment(work, server)
        out = os.path.join(work, "out")
        started = time.monotonic()
        subprocess.run([convert, "-q", "--browse", "-o", out, large], env=env, check=True)
        converted_s = time.monotonic() - started
        pages = len([n for n in os.listdir(out) if n.endswith(".htm")])
        sizes = {name: os.path.getsize(os.path.join(out, name)) for name in ("browse.js", "search.js")}
        page_scripts = [os.path.getsize(os.path.join(out, n)) for n in os.listdir(out)
                        if n.endswith(".js") and n[:-3].isdigit()]
        runs = []
        for n in range(a.runs):
            runs.append(one_run(file_url(os.path.join(out, "index.html"))))
            print("  run %d of %d done" % (n + 1, a.runs), file=sys.stderr, flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print("%s: %d pages, converted with --browse in %.1f s; browse.js %d KB, search.js %d KB, "
          "page scripts %d KB on average" % (os.path.basename(large), pages, converted_s,
                                             sizes["browse.js"] // 1024, sizes["search.js"] // 1024,
                                             statistics.mean(page_scripts) // 1024))
    print("%d runs in headless chromium, each a fresh browser; %d cores, load %s"
          % (a.runs, os.cpu_count(), "%.2f %.2f %.2f" % os.getloadavg()))
    print("  %-42s median %7.1f ms" % ("page 1 shown, from the navigation's start",
                                        statistics.median(r[0] for r in runs)))
    for i, (what, phrase) in enumerate(SEARCHES):
        listed = runs[0][1][i][1]
        print("  %-42s median %7.1f ms  (%r: %d pages listed)"
              % (what, statistics.median(r[1][i][0] for r in runs), phrase, listed))
    print("raw (ms): page 1 shown, then each search")
    for shown, searches in runs:
        print("  %.1f  %s" % (shown, "  ".join("%.1f" % s[0] for s in searches)))


if __name__ == "__main__":
    main()
