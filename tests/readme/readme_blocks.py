#!/usr/bin/env python3
"""Runs the shell blocks of the README as a reader would, and compares what
they print with the output the README shows after them.

    readme_blocks.py README BUILD [--list]

Each ```sh block runs in a folder of its own where `build` is the build
folder and `docs`, `scripts`, `examples` and `tests` are the source tree's, with
/tmp/ standing for a temporary folder of the run. It runs inside a private
network namespace (scripts/netns-run), so the fixed ports the README uses
never meet another program's. A ```text block right after it is the
output it must print: "..." in a line stands for any text, a line of
"..." alone for any number of lines, and a first line starting with "$ "
is the command itself and is skipped. An HTML comment right before a
block says how to treat it:

    <!-- readme-test: skip REASON -->     not run (needs root, a display, ...)
    <!-- readme-test: server -->          a program that keeps running: its
                                          output until "ready" is compared,
                                          then it is stopped
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

BLOCK_TIMEOUT_S = 120
SERVER_READY_S = 10


def blocks(text):
    """(line, kind, body, marker, expected) for every ```sh block."""
    lines = text.split("\n")
    found = []
    i = 0
    marker = None
    while i < len(lines):
        line = lines[i]
        m = re.match(r"<!-- readme-test: (\w+)(.*?)-->", line.strip())
        if m:
            marker = (m.group(1), m.group(2).strip())
            i += 1
            continue
        if line.startswith("```"):
            kind = line[3:].strip()
            start = i
            i += 1
            body = []
            while i < len(lines) and not lines[i].startswith("```"):
                body.append(lines[i])
                i += 1
            i += 1
            if kind == "sh":
                expected = None
                j = i
                while j < len(lines) and lines[j].strip() == "":
                    j += 1
                if j < len(lines) and lines[j].startswith("```text"):
                    k = j + 1
                    expected = []
                    while k < len(lines) and not lines[k].startswith("```"):
                        expected.append(lines[k])
                        k += 1
                found.append((start + 1, kind, "\n".join(body), marker, expected))
            marker = None
            continue
        if line.strip():
            marker = None
        i += 1
    return found


def matches(expected, actual):
    """Whether the output lines match the README's, with its "..." wildcards."""
    if expected and expected[0].startswith("$ "):
        expected = expected[1:]

    def line_ok(pattern, line):
        parts = [re.escape(p) for p in pattern.split("...")]
        return re.fullmatch(".*".join(parts), line) is not None

    def walk(e, a):
        if e == len(expected):
            return a == len(actual)
        if expected[e].strip() == "...":
            return any(walk(e + 1, k) for k in range(a, len(actual) + 1))
        return a < len(actual) and line_ok(expected[e], actual[a]) and walk(e + 1, a + 1)

    return walk(0, 0)


def stage(source, build):
    work = tempfile.mkdtemp(prefix="readme.", dir=os.environ.get("TEST_TMPDIR"))
    os.symlink(os.path.abspath(build), os.path.join(work, "build"))
    for name in ("docs", "scripts", "examples", "tests"):
        os.symlink(os.path.join(source, name), os.path.join(work, name))
    os.mkdir(os.path.join(work, "tmp"))
    return work


def run_block(source, build, body, marker):
    work = stage(source, build)
    tmp = os.path.join(work, "tmp") + "/"
    script = body.replace("/tmp/", tmp)
    netns = os.path.join(source, "scripts", "netns-run")
    try:
        if marker and marker[0] == "server":
            proc = subprocess.Popen([netns, "sh", "-c", script], cwd=work, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, text=True, start_new_session=True)
            out = []
            deadline = time.monotonic() + SERVER_READY_S
            while time.monotonic() < deadline:
                line = proc.stdout.readline()
                if not line:
                    break
                out.append(line.rstrip("\n"))
                if out[-1] == "ready":
                    break
            os.killpg(proc.pid, signal.SIGTERM)
            proc.wait(timeout=10)
            status = 0 if out and out[-1] == "ready" else 1
            if proc.returncode == 125:
                status = 125
            text = "\n".join(out)
        else:
            # A session of its own: whatever the block leaves running is
            # stopped with it, and cannot hold its output open.
            proc = subprocess.Popen([netns, "sh", "-ec", script], cwd=work, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, text=True, start_new_session=True)
            try:
                text, _ = proc.communicate(timeout=BLOCK_TIMEOUT_S)
                status = proc.returncode
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                text, _ = proc.communicate()
                status = f"timed out after {BLOCK_TIMEOUT_S} s"
            finally:
                try:
                    os.killpg(proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
        return status, text.replace(tmp, "/tmp/").rstrip("\n").split("\n") if text else []
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    readme, build = sys.argv[1], sys.argv[2]
    source = os.path.dirname(os.path.abspath(readme))
    with open(readme, encoding="utf-8") as f:
        found = blocks(f.read())
    failures = 0
    ran = 0
    for line, _, body, marker, expected in found:
        if marker and marker[0] == "skip":
            print(f"README line {line}: skipped ({marker[1]})")
            continue
        status, out = run_block(source, build, body, marker)
        if status == 125:
            print("no private network namespace here: the README's blocks are not run")
            return 77
        ran += 1
        if status != 0:
            failures += 1
            print(f"README line {line}: the block ended with status {status}:\n  " + "\n  ".join(out))
        elif expected is not None and not matches(expected, out):
            failures += 1
            print(f"README line {line}: the block printed\n  " + "\n  ".join(out) +
                  "\nwhere the README shows\n  " + "\n  ".join(expected))
        else:
            print(f"README line {line}: as shown")
    print(f"{ran} blocks run, {failures} differ from the README")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
