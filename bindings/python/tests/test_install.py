"""The package installs offline with Debian's pip and setuptools, typed."""

from __future__ import annotations

import os
import pathlib
import shutil
import subprocess
import sys

PACKAGE = pathlib.Path(__file__).resolve().parents[1]


def test_pip_installs_the_package_offline_with_its_type_marker(tmp_path):
    # pip builds in the folder it is given: build a copy, so the source tree stays clean.
    source = tmp_path / "source"
    shutil.copytree(PACKAGE, source, ignore=shutil.ignore_patterns("tests", "__pycache__", "*.egg-info", "build"))
    target = tmp_path / "site"
    env = dict(os.environ, PIP_NO_INDEX="1", PIP_DISABLE_PIP_VERSION_CHECK="1")
    subprocess.run([sys.executable, "-m", "pip", "install", "--quiet", "--no-build-isolation", "--no-deps",
                    "--target", str(target), str(source)], check=True, env=env, timeout=300)
    assert (target / "rollwise" / "py.typed").exists()
    probe = "import rollwise, sys; print(rollwise.__file__); print(rollwise.library_version())"
    out = subprocess.run([sys.executable, "-c", probe], env=dict(os.environ, PYTHONPATH=str(target)), cwd=tmp_path,
                         capture_output=True, text=True, check=True, timeout=30).stdout.split("\n")
    assert out[0].startswith(str(target))
    assert out[1].startswith("1.0.7")
