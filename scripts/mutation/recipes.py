"""Mutations of Word documents, each written down as a recipe that makes it again.

A recipe names its source by its corpus folder and file name and lists its steps:

  corpus/Bug44292.doc :: flip 1234 0x10 ; truncate 5000
  corpus-pandoc/docx_tables.docx :: drop word/document.xml 120 w:tbl

Byte steps (any file; the offsets are those of the file as the steps before left it):
  flip OFFSET MASK          the byte at OFFSET xor MASK
  set OFFSET BYTES          the bytes from OFFSET overwritten (the file grows if need be)
  insert OFFSET BYTES       bytes put in before OFFSET
  delete OFFSET LENGTH      LENGTH bytes taken out from OFFSET
  truncate LENGTH           the file cut to LENGTH bytes
BYTES are hexadecimal ("ff00"); "14*512" is the byte 0x14 512 times.

Package steps (a .docx, a zip; ENTRY, ATTR and VALUE percent-encoded; N counts the entry's
elements in document order from 0 as the steps before left them, NAME is the element's name):
  cut ENTRY LENGTH          the entry cut short to LENGTH bytes
  remove ENTRY              the entry taken out of the package
  drop ENTRY N NAME         element N removed with all it holds
  dup ENTRY N NAME          element N written twice
  attr ENTRY N NAME ATTR=VALUE   attribute ATTR of element N given VALUE
  noattr ENTRY N NAME ATTR  attribute ATTR of element N removed

Steps only ever read the source and the recipe, so a printed recipe makes the same bytes again.
"""
import io
import random
import re
import urllib.parse
import warnings
import zipfile
from dataclasses import dataclass

SEPARATOR = " :: "
BYTE_STEPS = ("flip", "set", "insert", "delete", "truncate")
PACKAGE_STEPS = ("cut", "remove", "drop", "dup", "attr", "noattr")


class RecipeError(ValueError):
    """A recipe that cannot be read or does not fit its source."""


@dataclass(frozen=True)
class Step:
    kind: str
    args: tuple

    def text(self):
        return " ".join((self.kind,) + tuple(str(a) for a in self.args))


@dataclass(frozen=True)
class Recipe:
    source: str  # "<corpus folder name>/<file name>"
    steps: tuple

    def text(self):
        return self.source + SEPARATOR + " ; ".join(s.text() for s in self.steps)


def quote(text):
    return urllib.parse.quote(text, safe="/[]._-:")


def unquote(text):
    return urllib.parse.unquote(text, errors="strict")


# Reading a recipe back

def _number(text, what):
    try:
        value = int(text, 0)
    except ValueError:
        raise RecipeError("%s must be a number, not %r" % (what, text)) from None
    if value < 0:
        raise RecipeError("%s must not be negative: %s" % (what, text))
    return value


def byte_string(text):
    """The bytes of BYTES: hexadecimal, with an optional *COUNT to repeat them."""
    hex_part, times, count = text.partition("*")
    try:
        data = bytes.fromhex(hex_part)
    except ValueError:
        raise RecipeError("not hexadecimal bytes: %r" % text) from None
    if times:
        if not count.isdigit() or not 0 < int(count) <= 1 << 20:
            raise RecipeError("a repeat count of 1 to 1048576 after '*', not %r" % count)
        data *= int(count)
    if not data:
        raise RecipeError("no bytes given")
    return data


def byte_text(data):
    """BYTES for `data`: a run of one byte as BYTE*COUNT."""
    if len(data) > 8 and data == data[:1] * len(data):
        return "%s*%d" % (data[:1].hex(), len(data))
    return data.hex()


def parse_step(text):
    words = text.split()
    if not words:
        raise RecipeError("an empty step")
    kind, rest = words[0], words[1:]
    shapes = {
        "flip": 2, "set": 2, "insert": 2, "delete": 2, "truncate": 1,
        "cut": 2, "remove": 1, "drop": 3, "dup": 3, "attr": 4, "noattr": 4,
    }
    if kind not in shapes:
        raise RecipeError("unknown step %r (known: %s)" % (kind, ", ".join(shapes)))
    if len(rest) != shapes[kind]:
        raise RecipeError("%r takes %d arguments: %r" % (kind, shapes[kind], text))
    if kind == "flip":
        mask = _number(rest[1], "the mask")
        if not 0 < mask < 256:
            raise RecipeError("the mask must be 1 to 0xff: %s" % rest[1])
        args = (_number(rest[0], "the offset"), "0x%02x" % mask)
    elif kind in ("set", "insert"):
        args = (_number(rest[0], "the offset"), byte_text(byte_string(rest[1])))
    elif kind == "delete":
        args = (_number(rest[0], "the offset"), _number(rest[1], "the length"))
    elif kind == "truncate":
        args = (_number(rest[0], "the length"),)
    elif kind == "cut":
        args = (rest[0], _number(rest[1], "the length"))
    elif kind == "remove":
        args = (rest[0],)
    elif kind in ("drop", "dup"):
        args = (rest[0], _number(rest[1], "the element"), rest[2])
    elif kind == "attr":
        if "=" not in rest[3]:
            raise RecipeError("attr wants ATTR=VALUE, not %r" % rest[3])
        args = (rest[0], _number(rest[1], "the element"), rest[2], rest[3])
    else:
        args = (rest[0], _number(rest[1], "the element"), rest[2], rest[3])
    if kind in PACKAGE_STEPS:
        unquote(args[0])  # fails here on a broken escape rather than when applied
    return Step(kind, args)


def parse(text):
    """The recipe written as text."""
    source, separator, steps = text.strip().partition(SEPARATOR.strip())
    source = source.strip()
    if not separator or not source:
        raise RecipeError("a recipe reads SOURCE :: STEP ; STEP ..., not %r" % text)
    parsed = tuple(parse_step(s) for s in steps.split(";"))
    kinds = {s.kind in PACKAGE_STEPS for s in parsed}
    if len(kinds) > 1:
        raise RecipeError("a recipe has byte steps or package steps, not both")
    return Recipe(source, parsed)


# Applying byte steps

def apply_byte_step(data, step):
    kind, args = step.kind, step.args
    if kind == "truncate":
        if args[0] > len(data):
            raise RecipeError("truncate %d: the file has %d bytes" % (args[0], len(data)))
        return data[: args[0]]
    offset = args[0]
    if offset > len(data) or (kind in ("flip", "delete") and offset >= len(data)):
        raise RecipeError(
            "%s: offset %d lies beyond the file's %d bytes" % (step.text(), offset, len(data)))
    if kind == "flip":
        return data[:offset] + bytes([data[offset] ^ int(args[1], 16)]) + data[offset + 1 :]
    if kind == "set":
        new = byte_string(args[1])
        return data[:offset] + new + data[offset + len(new) :]
    if kind == "insert":
        return data[:offset] + byte_string(args[1]) + data[offset:]
    return data[:offset] + data[offset + args[1] :]


# Elements of an XML entry, found by a scanner that keeps every other byte as it was (a
# parser writing the tree back would rename namespace prefixes the package refers to).

_TOKEN = re.compile(
    rb"<!--.*?-->|<!\[CDATA\[.*?\]\]>|<\?.*?\?>|<![^>]*>"
    rb"|</\s*(?P<end>[^\s>]+)\s*>"
    rb"|<(?P<name>[^\s/>!?]+)"
    rb"(?P<attrs>(?:\s+[^\s=/>]+\s*=\s*(?:\"[^\"]*\"|'[^']*'))*)\s*(?P<empty>/?)>",
    re.S,
)
_ATTRIBUTE = re.compile(rb"\s+([^\s=/>]+)\s*=\s*(?:\"[^\"]*\"|'[^']*')")


@dataclass
class Element:
    name: str
    start: int  # of its start tag
    attrs: tuple  # (name, start, end) of each attribute, with the space before it
    end: int = -1  # after its end tag; -1 while it is not closed


def elements(data):
    """The elements of XML text in document order."""
    found, open_ = [], []
    for match in _TOKEN.finditer(data):
        if match.group("name"):
            at = match.start("attrs")
            attrs = tuple(
                (a.group(1).decode("utf-8", "replace"), at + a.start(), at + a.end())
                for a in _ATTRIBUTE.finditer(match.group("attrs"))
            )
            element = Element(match.group("name").decode("utf-8", "replace"), match.start(), attrs)
            found.append(element)
            if match.group("empty"):
                element.end = match.end()
            else:
                open_.append(element)
        elif match.group("end"):
            name = match.group("end").decode("utf-8", "replace")
            # An end tag closes the innermost element of its name; those inside it stay open.
            for i in range(len(open_) - 1, -1, -1):
                if open_[i].name == name:
                    open_[i].end = match.end()
                    del open_[i:]
                    break
    return found


def _escape(value):
    escaped = value.replace("&", "&amp;").replace("<", "&lt;").replace('"', "&quot;")
    return escaped.encode("utf-8")


def _element(data, step):
    entry, index, name = step.args[0], step.args[1], step.args[2]
    found = elements(data)
    if index >= len(found):
        raise RecipeError("%s: %s has %d elements" % (step.text(), unquote(entry), len(found)))
    element = found[index]
    if element.name != name:
        raise RecipeError(
            "%s: element %d of %s is %s" % (step.text(), index, unquote(entry), element.name))
    return element


def apply_to_entry(data, step):
    kind = step.kind
    if kind == "cut":
        if step.args[1] > len(data):
            raise RecipeError("%s: the entry has %d bytes" % (step.text(), len(data)))
        return data[: step.args[1]]
    element = _element(data, step)
    if kind in ("drop", "dup"):
        if element.end < 0:
            raise RecipeError("%s: the element is not closed" % step.text())
        whole = data[element.start : element.end]
        return data[: element.start] + (whole * 2 if kind == "dup" else b"") + data[element.end :]
    wanted = unquote(step.args[3].partition("=")[0] if kind == "attr" else step.args[3])
    for attr, start, end in element.attrs:
        if attr == wanted:
            if kind == "noattr":
                return data[:start] + data[end:]
            value = _escape(unquote(step.args[3].partition("=")[2]))
            return data[:start] + b" " + attr.encode("utf-8") + b'="' + value + b'"' + data[end:]
    raise RecipeError("%s: the element has no attribute %s" % (step.text(), wanted))


class Package:
    """The entries of a zip package in their order, with the settings to write them back."""

    def __init__(self, data):
        try:
            with zipfile.ZipFile(io.BytesIO(data)) as z:
                self.infos = list(z.infolist())
                self.contents = [z.read(info) for info in self.infos]
        except Exception as e:  # zipfile fails in many ways on a damaged package
            raise RecipeError("not a zip package that can be read: %s" % e) from None

    def find(self, entry):
        name = unquote(entry)
        for i, info in enumerate(self.infos):
            if info.filename == name:
                return i
        raise RecipeError("the package has no entry %s" % name)

    def bytes(self):
        out = io.BytesIO()
        with warnings.catch_warnings(), zipfile.ZipFile(out, "w") as z:
            warnings.simplefilter("ignore")  # a package with an entry twice keeps it twice
            for info, data in zip(self.infos, self.contents):
                # A zip cannot hold times before 1980; some writers put zeros there.
                copy = zipfile.ZipInfo(info.filename, max(info.date_time, (1980, 1, 1, 0, 0, 0)))
                kept = info.compress_type in (zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED)
                copy.compress_type = info.compress_type if kept else zipfile.ZIP_DEFLATED
                copy.external_attr = info.external_attr
                z.writestr(copy, data)
        return out.getvalue()


def apply(recipe, source_data):
    """The mutated file's bytes."""
    if not recipe.steps:
        return source_data
    if recipe.steps[0].kind in BYTE_STEPS:
        data = source_data
        for step in recipe.steps:
            data = apply_byte_step(data, step)
        return data
    package = Package(source_data)
    for step in recipe.steps:
        i = package.find(step.args[0])
        if step.kind == "remove":
            del package.infos[i], package.contents[i]
        else:
            package.contents[i] = apply_to_entry(package.contents[i], step)
    return package.bytes()


# Making recipes at random

# Values that sit at the edges of the fields a reader takes from a file.
EDGE_VALUES = (
    b"\x00", b"\xff", b"\x7f", b"\x80", b"\x00\x00", b"\xff\xff", b"\xff\x7f", b"\x00\x80",
    b"\x00\x00\x00\x00", b"\xff\xff\xff\xff", b"\xff\xff\xff\x7f", b"\x00\x00\x00\x80",
    b"\x01\x00\x00\x00", b"\x00\x01\x00\x00", b"\x00\x00\x01\x00",
)
RTF_WORDS = (
    b"{", b"}", b"\\", b"{\\*", b"\\par", b"\\cell", b"\\row", b"\\trowd", b"\\intbl", b"\\itap9",
    b"\\nestcell", b"\\sect", b"\\pard", b"\\plain", b"\\bin99999", b"\\u-1?", b"\\u65535?",
    b"\\fs2147483647", b"\\cellx-99999", b"\\ls999", b"\\ilvl99", b"\\f999", b"\\cf9999",
    b"\\pict", b"\\footnote", b"\\field{\\*\\fldinst", b"\\'", b"\\uc0", b"-2147483648",
)
ATTRIBUTE_VALUES = (
    "", "-1", "0", "1", "65535", "65536", "2147483647", "2147483648", "-2147483648",
    "4294967296", "99999999999999999999", "1e309", "NaN", "auto", "x", "true", "rId0",
    "rId999", "#", "..", "%", "\u00e9\u4e2d", "A" * 128, "1 ; 2 :: 3",
)


def _offset(rng, size, header_bias):
    if size == 0:
        return 0
    # Word 97 files keep their header and the FIB at the front: steps aim there often.
    if header_bias and rng.random() < 0.4:
        return rng.randrange(min(size, 4096))
    return rng.randrange(size)


def random_byte_step(rng, data, rtf):
    size = len(data)
    choices = ["flip", "set", "insert", "delete", "truncate"] if size else ["insert"]
    kind = rng.choices(choices, weights=[3, 3, 2, 2, 1][: len(choices)])[0]
    offset = _offset(rng, size, not rtf)
    if kind == "flip":
        mask = 1 << rng.randrange(8) if rng.random() < 0.7 else rng.randrange(1, 256)
        return Step("flip", (offset, "0x%02x" % mask))
    if kind in ("set", "insert"):
        if rtf and rng.random() < 0.6:
            new = rng.choice(RTF_WORDS)
        elif rng.random() < 0.6:
            new = rng.choice(EDGE_VALUES)
        elif kind == "insert" and rng.random() < 0.3:
            new = bytes([rng.randrange(256)]) * rng.randrange(16, 513)
        else:
            new = bytes(rng.randrange(256) for _ in range(rng.randrange(1, 9)))
        if kind == "insert":
            offset = rng.randrange(size + 1) if size else 0
        return Step(kind, (offset, byte_text(new)))
    if kind == "delete":
        longest = size - offset
        longest = min(longest, 64) if rng.random() < 0.8 else longest
        return Step("delete", (offset, rng.randrange(1, longest + 1)))
    return Step("truncate", (rng.randrange(size),))


def _xml_entries(package):
    return [i for i, info in enumerate(package.infos)
            if info.filename.endswith((".xml", ".rels"))]


def random_package_step(rng, package):
    names = [info.filename for info in package.infos]
    xml = _xml_entries(package)
    kind = rng.choices(PACKAGE_STEPS, weights=[2, 1, 3, 2, 3, 2])[0]
    if not xml:
        kind = "remove" if kind == "remove" else "cut"
    if kind == "remove" and len(names) == 1:
        kind = "cut"  # a package keeps at least one entry
    if kind in ("cut", "remove"):
        files = [i for i, name in enumerate(names) if not name.endswith("/")]
        pool = xml if xml and rng.random() < 0.8 else files or list(range(len(names)))
        i = rng.choice(pool)
        if kind == "remove":
            return Step("remove", (quote(names[i]),))
        return Step("cut", (quote(names[i]), rng.randrange(len(package.contents[i]) + 1)))
    main = [i for i in xml if names[i] == "word/document.xml"]
    i = main[0] if main and rng.random() < 0.5 else rng.choice(xml)
    found = elements(package.contents[i])
    entry = quote(names[i])
    if kind in ("drop", "dup"):
        closed = [n for n, e in enumerate(found) if e.end >= 0]
        if not closed:
            return Step("cut", (entry, rng.randrange(len(package.contents[i]) + 1)))
        n = rng.choice(closed)
        return Step(kind, (entry, n, found[n].name))
    with_attrs = [n for n, e in enumerate(found) if e.attrs]
    if not with_attrs:
        return Step("cut", (entry, rng.randrange(len(package.contents[i]) + 1)))
    n = rng.choice(with_attrs)
    attr = rng.choice(found[n].attrs)[0]
    if kind == "noattr":
        return Step("noattr", (entry, n, found[n].name, quote(attr)))
    value = quote(attr) + "=" + quote(rng.choice(ATTRIBUTE_VALUES))
    return Step("attr", (entry, n, found[n].name, value))


def random_recipe(rng, source, data):
    """A recipe of one to three steps for the file `data`, named `source`."""
    count = rng.choices([1, 2, 3], weights=[5, 3, 2])[0]
    steps = []
    package = None
    if source.lower().endswith(".docx"):
        try:
            package = Package(data)
        except RecipeError:
            package = None  # a damaged package of the corpus gets byte steps
        if package is not None and not package.infos:
            package = None
    rtf = source.lower().endswith(".rtf")
    for _ in range(count):
        if package is not None:
            step = random_package_step(rng, package)
            i = package.find(step.args[0])
            if step.kind == "remove":
                del package.infos[i], package.contents[i]
            else:
                package.contents[i] = apply_to_entry(package.contents[i], step)
        else:
            step = random_byte_step(rng, data, rtf)
            data = apply_byte_step(data, step)
        steps.append(step)
    return Recipe(source, tuple(steps))


def mutation_rng(seed, number):
    """The random source of mutation `number` of the run with `seed`: each mutation's own, so
    that one can be made again without the ones before it."""
    return random.Random("%s/%d" % (seed, number))
