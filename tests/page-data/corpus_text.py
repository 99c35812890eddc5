#!/usr/bin/python3
"""Does the page-data library read each page file's text as the page checker reads it?

usage: corpus_text.py --driver PAGE_TEXT FOLDER...
       corpus_text.py --driver PAGE_TEXT --convert FOLIVEX_CONVERT --server SERVER.so
                      --out DIR [--jobs N] DOCUMENT...

Over a whole corpus (the figure of the sweep), from the build folder:
  ../tests/page-data/corpus_text.py --driver tests/page-data/page_text \
      --convert tools/folivex-convert/folivex-convert \
      --server src/automation/office/libfolivex-office.so --out /tmp/sweep ../../shared/corpus/*

For every page file (NNNNNN.htm) of the folders (or of the documents, converted page by page
with --text into DIR with the office server registered in a registry of DIR's own), its text
(the NNNNNN.txt that folivex-convert wrote beside it, else what PAGE_TEXT prints) is compared with pagecheck's html_text of the file, with each picture's alt
put where the picture stands as "[alt]": both normalised as pagecheck normalises them. Prints
each page that differs and, last, "pages: M of N agree"; exits 1 when any differs.

pagecheck is ../shared/tools/pagecheck beside the project, or $PAGECHECK.
"""
import argparse
import difflib
import glob
import importlib.machinery
import importlib.util
import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
PAGECHECK = os.environ.get("PAGECHECK",
                           os.path.join(os.path.dirname(TOP), "shared", "tools", "pagecheck"))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(TOP, "scripts"))
from private_registry import registered_environment  # noqa: E402

PAGE_FILE = re.compile(r"^\d{6}\.htm$")


def load_pagecheck(path=PAGECHECK):
    """pagecheck as a module, or None where it is not there."""
    if not os.path.isfile(path):
        return None
    sys.dont_write_bytecode = True  # no __pycache__ beside the shared tool
    loader = importlib.machinery.SourceFileLoader("pagecheck", path)
    spec = importlib.util.spec_from_loader("pagecheck", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


def text_with_pictures(pc, markup):
    """pagecheck's html_text of `markup` (a str), with "[alt]" on a line of its own where each
    picture it shows stands."""

    class WithPictures(pc._HT):
        def picture(self, tag, attrs):
            if tag != "img" or not self.inbody or self.skip or self.hidden is not None:
                return
            alt = (dict(attrs).get("alt") or "").strip()
            if alt:
                self.out.append("\n[%s]\n" % alt)

        def handle_starttag(self, tag, attrs):
            super().handle_starttag(tag, attrs)
            self.picture(tag, attrs)

        def handle_startendtag(self, tag, attrs):
            super().handle_startendtag(tag, attrs)
            self.picture(tag, attrs)

    parser = WithPictures()
    parser.feed(markup)
    parser.close()
    return "".join(parser.out)


def read_markup(path):
    """A page file's text, decoded as pagecheck's html_text decodes it."""
    with open(path, "rb") as f:
        raw = f.read()
    m = re.search(rb'charset=["\']?([A-Za-z0-9_-]+)', raw[:2000])
    encoding = m.group(1).decode() if m else "utf-8"
    try:
        return raw.decode(encoding, "replace")
    except LookupError:
        return raw.decode("utf-8", "replace")


def read_page(driver, path, framed=True, headings=()):
    """What the driver reads from one page file (its JSON)."""
    command = [driver] + (["--framed"] if framed else [])
    for anchor, level in headings:
        command += ["--heading", "%s=%d" % (anchor, level)]
    done = subprocess.run(command + [path], capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise RuntimeError("%s: %s" % (path, done.stderr.strip()))
    return json.loads(done.stdout)


def page_files(folders):
    for folder in folders:
        for path in sorted(glob.glob(os.path.join(folder, "**", "*.htm"), recursive=True)):
            if PAGE_FILE.match(os.path.basename(path)):
                yield path


def compare(pc, driver, path):
    """None when the two readings agree, else a short account of where they part."""
    written = path[:-len(".htm")] + ".txt"
    if os.path.exists(written):
        with open(written, encoding="utf-8") as f:
            ours = pc.norm(f.read())
    else:
        ours = pc.norm(read_page(driver, path)["text"])
    theirs = pc.norm(text_with_pictures(pc, read_markup(path)))
    if ours == theirs:
        return None
    matcher = difflib.SequenceMatcher(None, ours, theirs, autojunk=False)
    parts = []
    for op, a1, a2, b1, b2 in matcher.get_opcodes():
        if op != "equal":
            parts.append("%s ours %r theirs %r" % (op, ours[a1:a2][:60], theirs[b1:b2][:60]))
        if len(parts) == 3:
            break
    return "; ".join(parts)


def convert(convert_command, server, out, documents, jobs=1, timeout=600):
    """Converts the documents page by page into out/EXT/NAME (one batch per extension, so
    that names do not meet), with the server in a registry of out's own. The folders made."""
    registry = os.path.join(out, "registry")
    os.makedirs(registry, exist_ok=True)
    env = registered_environment(registry, server)
    by_extension = {}
    for document in documents:
        by_extension.setdefault(os.path.splitext(document)[1].lower().lstrip("."), []).append(
            os.path.abspath(document))
    folders = []
    for extension, group in sorted(by_extension.items()):
        target = os.path.join(out, extension or "none")
        os.makedirs(target, exist_ok=True)
        subprocess.run([convert_command, "-q", "--text", "--jobs", str(jobs), "--timeout", str(timeout),
                        "-o", os.path.join(target, "%n")] + group, env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        folders += [os.path.join(target, os.path.splitext(os.path.basename(d))[0])
                    for d in group]
    return folders


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--driver", required=True)
    parser.add_argument("--convert")
    parser.add_argument("--server")
    parser.add_argument("--out")
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("paths", nargs="+")
    args = parser.parse_args()
    pc = load_pagecheck()
    if pc is None:
        sys.exit("corpus_text: no pagecheck at %s" % PAGECHECK)
    folders = args.paths
    if args.convert:
        if not (args.server and args.out):
            sys.exit("corpus_text: --convert wants --server and --out")
        folders = convert(args.convert, args.server, args.out, args.paths, args.jobs)
    total = agree = 0
    for path in page_files(folders):
        total += 1
        why = compare(pc, args.driver, path)
        if why is None:
            agree += 1
        else:
            print("%s: %s" % (path, why))
    print("pages: %d of %d agree" % (agree, total))
    sys.exit(0 if agree == total else 1)


if __name__ == "__main__":
    main()
