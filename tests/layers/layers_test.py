#!/usr/bin/env python3
"""Every include of src/ and tools/ points down the stack: a file may include only its own
layer and the layers that docs/architecture.md lets it use (the table of "The layers")."""
import os
import re
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def read_layers(architecture):
    """{folder: (layer, {layers it may use})} from the table of the architecture page."""
    layers = {}
    rows = False
    with open(architecture, encoding="utf-8") as page:
        lines = page.readlines()
    for line in lines:
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if cells[:2] == ["layer", "folder"] and cells[-1] == "may use":
            rows = True
            continue
        if not rows:
            continue
        if not line.startswith("|"):
            break
        if set(cells[0]) <= set("-"):
            continue
        folder = cells[1].strip("`").rstrip("/")
        uses = {u.strip() for u in cells[-1].split(",") if u.strip() and u.strip() != "nothing"}
        layers[folder] = (cells[0], uses)
    return layers


def layer_of(path, layers):
    """The layer of a path relative to the root: the deepest folder of the table holding it."""
    best = None
    for folder in layers:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return layers[best][0] if best else None


def upward_includes(root, layers):
    """Each include that reaches a layer the including file may not use, as text."""
    faults = []
    uses = {name: allowed for name, allowed in layers.values()}
    for top in ("src", "tools"):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                relative = os.path.relpath(path, root)
                own = layer_of(relative, layers)
                if own is None:
                    faults.append("%s: in no layer of the table" % relative)
                    continue
                with open(path, encoding="utf-8", errors="replace") as source:
                    included = INCLUDE.findall(source.read())
                for target in included:
                    found = next((os.path.relpath(c, root) for c in (
                        os.path.join(folder, target), os.path.join(root, "src", target),
                        os.path.join(root, "include", target)) if os.path.exists(c)), None)
                    if found is None:
                        continue  # a system's or a generated header
                    theirs = layer_of(found, layers)
                    if theirs not in (own, None) and theirs not in uses[own]:
                        faults.append("%s (%s) includes %s (%s)" % (relative, own, target, theirs))
    return faults


class LayersTest(unittest.TestCase):
    def setUp(self):
        self.layers = read_layers(os.path.join(ROOT, "docs", "architecture.md"))

    def test_the_table_names_every_layer_it_lets_be_used(self):
        names = {name for name, _ in self.layers.values()}
        self.assertIn("platform", names)
        for name, uses in self.layers.values():
            self.assertLessEqual(uses, names, name)

    def test_no_include_of_the_tree_points_up(self):
        self.assertEqual(upward_includes(ROOT, self.layers), [])

    def test_an_include_that_points_up_is_found(self):
        # The platform's load hook reaching up to the entry layer, as it once did.
        with tempfile.TemporaryDirectory() as tree:
            for path, text in (("src/entry/entry.h", ""),
                               ("src/platform/posix/library_entry.cpp",
                                '#include "platform/library_hooks.h"\n#include "entry/entry.h"\n'),
                               ("src/platform/library_hooks.h", ""),
                               ("tools/folivex-convert/host.cpp", '#include "word/UnitWord.h"\n'),
                               ("src/word/UnitWord.h", "")):
                os.makedirs(os.path.join(tree, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(tree, path), "w") as f:
                    f.write(text)
            self.assertEqual(upward_includes(tree, self.layers), [
                "src/platform/posix/library_entry.cpp (platform) includes entry/entry.h (entry)",
                "tools/folivex-convert/host.cpp (command) includes word/UnitWord.h (engine)",
            ])


if __name__ == "__main__":
    sys.exit(unittest.main())
