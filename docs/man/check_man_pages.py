#!/usr/bin/env python3
"""Checks the built man pages: each formats without a warning from man, and
the page of each program names every option its --help lists.

    usage: check_man_pages.py MAN_DIR PROGRAM...
"""

from __future__ import annotations

import os
import pathlib
import re
import subprocess
import sys


def main() -> int:
    if len(sys.argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    folder = pathlib.Path(sys.argv[1])
    problems = []
    pages = sorted(p for p in folder.iterdir() if re.search(r"\.\d$", p.name))
    env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
    for page in pages:
        run = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", str(page)], env=env, capture_output=True,
                             text=True, timeout=60)
        if run.returncode != 0 or run.stderr.strip():
            problems.append(f"{page.name}: man says: {run.stderr.strip() or run.returncode}")
    for program in sys.argv[2:]:
        name = pathlib.Path(program).name
        page = folder / f"{name}.1"
        helped = subprocess.run([program, "--help"], capture_output=True, text=True, timeout=60, env=env)
        options = set(re.findall(r"(?<![\w-])(--[a-z][a-z0-9-]*)", helped.stdout + helped.stderr))
        if not options:
            problems.append(f"{name} --help listed no options")
        text = page.read_text(encoding="utf-8").replace("\\-", "-") if page.exists() else ""
        if not text:
            problems.append(f"{name} has no man page in {folder}")
        missing = sorted(o for o in options if o not in text)
        if text and missing:
            problems.append(f"{page.name} does not name {', '.join(missing)}")
    for problem in problems:
        print(problem)
    print(f"checked {len(pages)} man pages and {len(sys.argv) - 2} programs' options: "
          f"{'ok' if not problems else f'{len(problems)} problems'}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
