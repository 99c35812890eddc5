"""The documented install from the checkout, into a new virtual environment without a
package index, gives a package that imports and converts from anywhere."""

from __future__ import annotations

import os
import shutil
import subprocess

from conftest import ROOT, SAMPLE


def test_install_into_a_new_environment(tmp_path):
    venv = tmp_path / "venv"
    subprocess.run(["/usr/bin/python3", "-m", "venv", "--system-site-packages", str(venv)],
                   check=True)
    # pip builds in the checkout; what it leaves there is removed again, so that no module
    # of an earlier build finds its way into a later one.
    leftovers = [ROOT / "python" / "build", ROOT / "python" / "folivex.egg-info"]
    leftovers = [path for path in leftovers if not path.exists()]
    try:
        install = subprocess.run([str(venv / "bin" / "pip"), "install", "--no-build-isolation",
                                  "--no-index", "./python"], cwd=ROOT, capture_output=True,
                                 text=True)
    finally:
        for path in leftovers:
            shutil.rmtree(path, ignore_errors=True)
    assert install.returncode == 0, install.stdout + install.stderr

    # From a folder away from the checkout, so that only the installed copy can be imported.
    script = ("import folivex, sys; pages = folivex.convert(sys.argv[1], sys.argv[2]); "
              "print(folivex.__file__); print(len(pages))")
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    run = subprocess.run([str(venv / "bin" / "python"), "-c", script, str(SAMPLE),
                          str(tmp_path / "out")], cwd=tmp_path, env=env, capture_output=True,
                         text=True)
    assert run.returncode == 0, run.stderr
    where, count = run.stdout.split()
    assert where.startswith(str(venv)), where
    assert count == "3"
