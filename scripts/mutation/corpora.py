"""The folders of source documents, and the names that recipes give their files."""
import os

from recipes import RecipeError

EXTENSIONS = (".doc", ".docx", ".rtf")


class CorpusMissing(Exception):
    """A folder that is not there, or holds no document: the sweep has nothing to mutate."""


class Corpora:
    """The documents of some folders, each named "<folder name>/<file name>"."""

    def __init__(self, folders):
        self.folders = {}
        for folder in folders:
            if not os.path.isdir(folder):
                raise CorpusMissing("no corpus at %s: nothing to mutate" % folder)
            folder = os.path.realpath(folder)
            self.folders[os.path.basename(folder)] = folder
        self.sources = sorted(
            name + "/" + entry
            for name, folder in self.folders.items()
            for entry in os.listdir(folder)
            if entry.lower().endswith(EXTENSIONS) and os.path.isfile(os.path.join(folder, entry))
        )
        if not self.sources:
            raise CorpusMissing("no .doc, .docx or .rtf documents in %s" % ", ".join(folders))

    def path(self, source):
        folder, _, name = source.partition("/")
        if folder not in self.folders or not name or "/" in name:
            raise RecipeError(
                "no source %s: the corpora are %s" % (source, ", ".join(sorted(self.folders))))
        path = os.path.join(self.folders[folder], name)
        if not os.path.isfile(path):
            raise RecipeError("no source %s (no file %s)" % (source, path))
        return path

    def read(self, source):
        with open(self.path(source), "rb") as f:
            return f.read()


def mutated_name(source):
    """The name a mutation of `source` is written under. The library converts only names that
    hold .doc, and the office reads RTF whatever the name: an RTF file gets .doc added."""
    name = os.path.basename(source)
    return name + ".doc" if name.lower().endswith(".rtf") else name
