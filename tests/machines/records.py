"""Writes what a run of folivex-convert leaves in an input's folder: page files and, last, the
record that lists them. The stand-ins of tests/machines share it."""
import hashlib
import json
import os


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def pages_of(source_bytes, name):
    """Page files that differ from one document to the next: two pages and a picture."""
    digest = sha256(source_bytes)[:8]
    return {
        "000001.htm": f"<html>{name} page 1 {digest}</html>\n".encode(),
        "000002.htm": f"<html>{name} page 2 {digest}</html>\n".encode(),
        f"000002_html_{digest[:4]}.png": bytes.fromhex(digest) * 16,
    }


def write_conversion(folder, source_path, prefix="", outcome="converted", cause=None, why="",
                     source_bytes=None, with_pages=True, settings=None):
    """A finished run's folder; `source_bytes` stands in for another document's bytes,
    `settings` for options other than folivex-convert's defaults."""
    if source_bytes is None:
        with open(source_path, "rb") as f:
            source_bytes = f.read()
    name = os.path.basename(source_path)
    os.makedirs(folder, exist_ok=True)
    files = []
    if with_pages:
        for file_name, data in pages_of(source_bytes, name).items():
            file_name = prefix + file_name
            with open(os.path.join(folder, file_name), "wb") as f:
                f.write(data)
            files.append({"name": file_name, "size": len(data), "sha256": sha256(data)})
    failed = outcome == "failed"
    record = {
        "format": "folivex-index", "version": 1, "generator": "folivex-convert 0.1.0",
        "source": {"name": name, "size": len(source_bytes), "sha256": sha256(source_bytes)},
        "settings": dict({"per_page": True, "from_page": 0, "to_page": 0, "start": 1,
                          "prefix": prefix, "text": False, "markdown": False, "index": False,
                          "browse": False}, **(settings or {})),
        "outcome": outcome, "cause": cause, "exit_status": 1 if failed else 0, "why": why,
        "result": 0 if failed else 1,
        "failures": [{"code": 106, "reason": why}] if failed else [],
        "files": files,
    }
    temporary = os.path.join(folder, prefix + "index.json.tmp")
    with open(temporary, "w", encoding="utf-8") as f:
        json.dump(record, f)
    os.rename(temporary, os.path.join(folder, prefix + "index.json"))
    return [entry["name"] for entry in files]


def write_pages_only(folder, source_path, prefix=""):
    """What a copy cut off midway leaves: some pages, no record."""
    with open(source_path, "rb") as f:
        source_bytes = f.read()
    os.makedirs(folder, exist_ok=True)
    pages = pages_of(source_bytes, os.path.basename(source_path))
    for file_name in sorted(pages)[:1]:
        with open(os.path.join(folder, prefix + file_name), "wb") as f:
            f.write(pages[file_name])
