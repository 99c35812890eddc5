#!/usr/bin/python3
"""The mutation sweep (scripts/mutation-sweep.py): that a printed recipe makes the same file
again, that package steps change only what they name, that a bad recipe is refused with its
reason, and that the sweep tells each kind of fault apart, run against a stand-in for
folivex-convert and for the office's command line."""
import io
import os
import subprocess
import sys
import tempfile
import unittest
import zipfile

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SWEEP = os.path.join(TOP, "scripts", "mutation-sweep.py")
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(TOP, "scripts", "mutation"))

import recipes  # noqa: E402

# Elements in document order: 0 w:document, 1 w:body, 2 w:p, 3 w:r, 4 w:t, 5 w:tbl, 6 w:tr,
# 7 w:tc, 8 w:tbl, 9 w:tr, 10 w:tc, 11 w:sectPr.
DOCUMENT_XML = (
    b'<?xml version="1.0"?>\n<w:document xmlns:w="urn:w"><w:body>'
    b'<w:p w:rsidR="00A1"><w:r><w:t xml:space="preserve">one &gt; two</w:t></w:r></w:p>'
    b"<!-- <w:p> in a comment is no element -->"
    b"<w:tbl><w:tr><w:tc><w:tbl><w:tr><w:tc/></w:tr></w:tbl></w:tc></w:tr></w:tbl>"
    b"<w:sectPr w:a='1' w:b=\"x>y\"/></w:body></w:document>"
)


def package(entries):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            z.writestr(zipfile.ZipInfo(name, (2020, 1, 1, 0, 0, 0)), data)
    return out.getvalue()


DOCX = package([("[Content_Types].xml", b"<Types/>"), ("word/document.xml", DOCUMENT_XML)])
RTF = rb"{\rtf1\ansi{\fonttbl{\f0 Times;}}\f0 Hello\par\trowd\cellx100 x\cell\row}"


def document_xml(recipe_text):
    mutated = recipes.apply(recipes.parse(recipe_text), DOCX)
    with zipfile.ZipFile(io.BytesIO(mutated)) as z:
        return z.read("word/document.xml")


class RecipeTest(unittest.TestCase):
    def test_printed_recipes_make_the_same_file_again(self):
        sources = [
            ("corpus/a.doc", bytes(range(256)) * 40),
            ("corpus/b.rtf", RTF),
            ("corpus/c.docx", DOCX),
            ("corpus/empty.docx", b""),
        ]
        for source, data in sources:
            for number in range(40):
                recipe = recipes.random_recipe(recipes.mutation_rng(7, number), source, data)
                text = recipe.text()
                with self.subTest(text=text):
                    again = recipes.parse(text)
                    self.assertEqual(again.text(), text)
                    self.assertEqual(recipes.apply(again, data), recipes.apply(recipe, data))

    def test_the_same_seed_makes_the_same_recipe(self):
        made = [recipes.random_recipe(recipes.mutation_rng("s", 3), "corpus/c.docx", DOCX).text()
                for _ in range(2)]
        self.assertEqual(made[0], made[1])

    def test_package_steps_change_only_what_they_name(self):
        cases = [
            ("drop word/document.xml 3 w:r", b'<w:p w:rsidR="00A1"></w:p>'),
            # The outer table, with the inner one of the same name inside it.
            ("drop word/document.xml 5 w:tbl",
             b"<!-- <w:p> in a comment is no element --><w:sectPr"),
            ("dup word/document.xml 10 w:tc", b"<w:tr><w:tc/><w:tc/></w:tr>"),
            ("noattr word/document.xml 2 w:p w:rsidR", b"<w:body><w:p><w:r>"),
            ("attr word/document.xml 11 w:sectPr w:b=%22%3B%20%3A%3A%20%26",
             b'w:b="&quot;; :: &amp;"/>'),
            ("attr word/document.xml 11 w:sectPr w:a=", b'<w:sectPr w:a="" w:b="x>y"/>'),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                changed = document_xml("corpus/c.docx :: " + text)
                self.assertIn(expected, changed)
                self.assertTrue(changed.startswith(b'<?xml version="1.0"?>\n<w:document'))
        self.assertEqual(document_xml("corpus/c.docx :: cut word/document.xml 30"),
                         DOCUMENT_XML[:30])

    def test_a_value_that_looks_like_recipe_text_comes_back_whole(self):
        value = '1 ; 2 :: "3" & %'
        step = recipes.Step(
            "attr", ("word/document.xml", 11, "w:sectPr", "w:a=" + recipes.quote(value)))
        text = recipes.Recipe("corpus/c.docx", (step,)).text()
        self.assertIn(b'<w:sectPr w:a="1 ; 2 :: &quot;3&quot; &amp; %"', document_xml(text))

    def test_byte_steps(self):
        data = b"0123456789"
        cases = [
            ("flip 0 0x01", b"1123456789"),
            ("set 8 414243", b"01234567ABC"),
            ("insert 10 00*3", b"0123456789\0\0\0"),
            ("delete 2 3 ; truncate 4", b"0156"),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                recipe = recipes.parse("corpus/a.doc :: " + text)
                self.assertEqual(recipes.apply(recipe, data), expected)

    def test_a_bad_recipe_says_what_is_wrong(self):
        cases = [
            ("corpus/a.doc flip 1 0x01", "SOURCE :: STEP"),
            ("corpus/a.doc :: shuffle 1", "unknown step"),
            ("corpus/a.doc :: flip 1", "takes 2 arguments"),
            ("corpus/a.doc :: flip 1 0x100", "mask"),
            ("corpus/a.doc :: insert 1 xyz", "hexadecimal"),
            ("corpus/a.doc :: insert 1 ff*0", "repeat count"),
            ("corpus/a.doc :: flip 99 0x01", "beyond the file"),
            ("corpus/a.doc :: flip 1 0x01 ; cut word/document.xml 3", "not both"),
            ("corpus/c.docx :: drop word/document.xml 3 w:p", "is w:r"),
            ("corpus/c.docx :: drop word/nothing.xml 2 w:p", "no entry"),
            ("corpus/c.docx :: noattr word/document.xml 3 w:r w:x", "no attribute"),
            ("corpus/a.doc :: cut word/document.xml 3", "not a zip"),
        ]
        for text, reason in cases:
            with self.subTest(text=text):
                with self.assertRaisesRegex(recipes.RecipeError, reason):
                    recipes.apply(recipes.parse(text), bytes(20) if "a.doc" in text else DOCX)


# A stand-in for folivex-convert (called as the sweep calls it: --office=per-file --timeout=N
# --json -o PAGES DOCUMENT) that does what FAKE_CONVERT says and sums up as --json does.
FAKE_CONVERT = r"""#!/bin/bash
out=$5 doc=$6
input() {
  printf '{"type":"input","index":0,"input":"%s","outcome":"%s","why":"%s","files":[%s]}\n' \
    "$doc" "$1" "$2" "$3"
}
page() { mkdir -p "$out"; : >"$out/000001.htm"; echo "\"$out/000001.htm\""; }
case $FAKE_CONVERT in
  converted) input converted "" "$(page)" ;;
  announced) input converted "" "\"$out/000001.htm\"" ;;
  nothing) input converted "" "" ;;
  failed) input failed "the library gave up after a failed call: The document is damaged." ""
    exit 1 ;;
  no-reason) input failed "" ""; exit 1 ;;
  worker-signal) input failed "the worker converting it ended by signal 11 (Segmentation fault)" ""
    exit 1 ;;
  signal) kill -SEGV $$ ;;
  office-died) input failed "the library gave up after a failed call: The callee (server [not \
server application]) is not available and disappeared; all connections are invalid." ""
    exit 1 ;;
  stopped) input failed "took longer than 60 s (--timeout) and was stopped" ""; exit 1 ;;
  sanitizer) echo "==1==ERROR: AddressSanitizer: heap-use-after-free on address 0x1" >&2
    input failed "error 107" ""; exit 1 ;;
  left-running) setsid sleep 60 </dev/null >/dev/null 2>&1 &
    input converted "" "$(page)" ;;
esac
"""

FAKE_SOFFICE = {
    "survives": "#!/bin/sh\nexit 0\n",
    "crashes": "#!/bin/sh\necho 'Unspecified Application Error' >&2\nkill -SEGV $$\n",
}


class SweepTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="mutation-sweep-test.")
        self.addCleanup(self.folder.cleanup)
        top = self.folder.name
        self.build = os.path.join(top, "build")
        convert = os.path.join(self.build, "tools", "folivex-convert", "folivex-convert")
        server = os.path.join(self.build, "src", "automation", "office", "libfolivex-office.so")
        os.makedirs(os.path.dirname(convert))
        os.makedirs(os.path.dirname(server))
        open(server, "w").close()
        self.write(convert, FAKE_CONVERT)
        for name, text in FAKE_SOFFICE.items():
            self.write(os.path.join(top, "soffice-" + name), text)
        self.corpus = os.path.join(top, "corpus")
        os.makedirs(self.corpus)
        with open(os.path.join(self.corpus, "small.rtf"), "wb") as f:
            f.write(rb"{\rtf1\ansi Hello\par}")

    def write(self, path, text):
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, 0o755)

    def sweep(self, behaviour, soffice, *extra):
        argv = [SWEEP, "-b", self.build, "-n", "1", "-o", os.path.join(self.folder.name, "out"),
                "--soffice", os.path.join(self.folder.name, "soffice-" + soffice)]
        return subprocess.run(argv + list(extra) + [self.corpus], capture_output=True, text=True,
                              env=dict(os.environ, FAKE_CONVERT=behaviour), timeout=120)

    def test_each_outcome_is_told_apart(self):
        died = "the office died under our conversion and survives its own"
        stopped = "stopped at --timeout under our conversion and survives its own"
        cases = [
            # behaviour, the office's own conversions, exit status, outcome, the fault
            ("converted", "survives", 0, "converted", None),
            ("failed", "survives", 0, "failed", None),
            ("office-died", "crashes", 0, "office", None),
            ("stopped", "crashes", 0, "office", None),
            ("office-died", "survives", 1, "ours", died),
            ("stopped", "survives", 1, "ours", stopped),
            ("worker-signal", "survives", 1, "ours", "the worker converting it ended by signal 11"),
            ("signal", "survives", 1, "ours", "folivex-convert ended by signal 11"),
            ("sanitizer", "survives", 1, "ours", "a sanitizer reported: ERROR: AddressSanitizer"),
            ("nothing", "survives", 1, "ours", "exit 0 and nothing written"),
            ("announced", "survives", 1, "ours", "exit 0 and announced files missing"),
            ("no-reason", "survives", 1, "ours", "exit 1 without a reason"),
            ("left-running", "survives", 1, "ours", "left running: process"),
        ]
        for behaviour, soffice, status, outcome, fault in cases:
            with self.subTest(behaviour=behaviour, soffice=soffice):
                run = self.sweep(behaviour, soffice)
                self.assertEqual(run.returncode, status, run.stdout + run.stderr)
                self.assertRegex(run.stdout, r"\n0001 +%s " % outcome)
                if fault:
                    self.assertIn(fault, run.stdout)
                    # The fault comes with the recipe that makes its file again.
                    recipe = run.stdout.split("recipe: ", 1)[1].splitlines()[0]
                    self.assertTrue(recipe.startswith("corpus/small.rtf :: "), recipe)
                    recipes.parse(recipe)

    def test_a_fixed_case_runs_besides_the_random_ones(self):
        run = self.sweep("converted", "survives", "--case", "corpus/small.rtf :: truncate 5")
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertRegex(run.stdout, r"\nc1 +converted .* corpus/small.rtf :: truncate 5\n")

    def test_reproduce_writes_the_mutated_file(self):
        target = os.path.join(self.folder.name, "again.doc")
        recipe = "corpus/small.rtf :: truncate 5 ; insert 5 41*3"
        run = subprocess.run([SWEEP, "--reproduce", recipe, "--write", target, self.corpus],
                             capture_output=True, text=True, timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(target, "rb") as f:
            self.assertEqual(f.read(), rb"{\rtfAAA")

    def test_a_sweep_that_cannot_run_fails_with_its_reason(self):
        elsewhere = "elsewhere/small.rtf :: truncate 5"
        cases = [
            ([os.path.join(self.folder.name, "no-corpus")], "no corpus at"),
            (["--case", elsewhere, self.corpus], "no source elsewhere/small.rtf"),
            (["-b", os.path.join(self.folder.name, "no-build"), self.corpus], "build first"),
        ]
        for extra, reason in cases:
            with self.subTest(reason=reason):
                argv = [SWEEP, "-n", "1", "-o", os.path.join(self.folder.name, "out")] + extra
                run = subprocess.run(argv, capture_output=True, text=True, timeout=60)
                self.assertEqual(run.returncode, 1)
                self.assertIn(reason, run.stderr)


if __name__ == "__main__":
    unittest.main()
