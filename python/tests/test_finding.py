"""Which folivex-convert runs: FOLIVEX_CONVERT, else PATH, else the bin folder of an install
prefix."""

from __future__ import annotations

import os

import pytest

import folivex


def _program(folder):
    folder.mkdir(parents=True, exist_ok=True)
    path = folder / "folivex-convert"
    path.write_text("#!/bin/sh\n")
    path.chmod(0o755)
    return str(path)


def test_where_the_command_is_found(tmp_path, monkeypatch):
    home = tmp_path / "home"
    monkeypatch.setenv("HOME", str(home))
    monkeypatch.setenv("PATH", str(tmp_path / "empty"))
    monkeypatch.delenv("FOLIVEX_CONVERT")

    installed = _program(home / ".local" / "bin")        # cmake --install --prefix ~/.local
    assert folivex.find_command() == installed
    on_path = _program(tmp_path / "path")
    monkeypatch.setenv("PATH", str(tmp_path / "path"))
    assert folivex.find_command() == on_path
    named = _program(tmp_path / "named")
    monkeypatch.setenv("FOLIVEX_CONVERT", named)
    assert folivex.find_command() == named

    monkeypatch.setenv("FOLIVEX_CONVERT", str(tmp_path / "none"))
    with pytest.raises(folivex.CommandNotFound, match="FOLIVEX_CONVERT"):
        folivex.find_command()
    monkeypatch.delenv("FOLIVEX_CONVERT")
    monkeypatch.setenv("PATH", str(tmp_path / "empty"))
    os.remove(installed)
    if not os.access("/usr/local/bin/folivex-convert", os.X_OK):
        with pytest.raises(folivex.CommandNotFound, match="cmake --install"):
            folivex.find_command()
