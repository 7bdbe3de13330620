#!/usr/bin/env python3
"""One C program (identity_bytes.c), built for Linux and for Windows, must
write the same bytes for every case of its table, and the receipt it
captures must be drawn as the same picture by the virtual printer.

Text conversion is the one place the platforms use different code: iconv on
Linux, Windows' code pages on Windows. Where they differ for a character,
the difference must be one listed in encoding_differences.txt (which the
public header's note on text encodings describes); the table of
differences is printed on every run.

usage: run_identity.py --wine WINE --prefix DIR --linux-build DIR --source DIR --data DIR --windows-program EXE
"""
import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_wine_suite import ensure_prefix, wine_env, windows_path  # noqa: E402


def read_cases(path):
    cases = {}
    with open(path, encoding="ascii") as f:
        for line in f:
            name, _, value = line.rstrip("\n").partition(":")
            cases[name] = value.strip()
    return cases


def read_allowed(path):
    """The known differences: "case | Linux bytes | Windows bytes" lines."""
    allowed = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                allowed.add(tuple(part.strip() for part in line.split("|")))
    return allowed


def render(vprinter, capture, out):
    subprocess.run([vprinter, "--render", capture, "--out", out], check=True, stdout=subprocess.DEVNULL)
    pictures = sorted(os.path.join(out, name) for name in os.listdir(out) if name.endswith(".png"))
    if not pictures:
        raise SystemExit(f"FAIL: the virtual printer drew nothing from {capture}")
    return [open(p, "rb").read() for p in pictures]


def main():
    parser = argparse.ArgumentParser()
    for option in ("--wine", "--prefix", "--linux-build", "--source", "--data", "--windows-program"):
        parser.add_argument(option, required=True)
    a = parser.parse_args()
    work = tempfile.mkdtemp(prefix="identity.", dir=os.environ.get("TEST_TMPDIR"))

    linux_program = os.path.join(work, "identity_bytes")
    subprocess.run([os.environ.get("CC", "cc"), "-O1", "-Wall", "-Wextra", "-o", linux_program,
                    os.path.join(a.source, "identity_bytes.c"), "-I", os.path.join(a.linux_build, "include"),
                    "-L", a.linux_build, "-lrollwise", "-Wl,-rpath," + os.path.abspath(a.linux_build)], check=True)
    linux_text, linux_receipt = os.path.join(work, "linux.txt"), os.path.join(work, "linux.receipt")
    subprocess.run([linux_program, a.data, linux_text, linux_receipt], check=True)

    ensure_prefix(a.wine, a.prefix)
    windows_text, windows_receipt = os.path.join(work, "windows.txt"), os.path.join(work, "windows.receipt")
    subprocess.run([a.wine, a.windows_program, windows_path(a.data), windows_path(windows_text),
                    windows_path(windows_receipt)], env=wine_env(a.prefix), check=True, timeout=300)

    linux, windows = read_cases(linux_text), read_cases(windows_text)
    allowed = read_allowed(os.path.join(a.source, "encoding_differences.txt"))
    failures = []
    if list(linux) != list(windows):
        failures.append("the two programs wrote different cases")
    print("Text conversions that differ between iconv (Linux) and the Windows code pages:")
    print(f"  {'case':28} | {'Linux':14} | Windows")
    for name in linux:
        if name in windows and linux[name] != windows[name]:
            known = (name, linux[name], windows[name]) in allowed
            print(f"  {name:28} | {linux[name]:14} | {windows[name]}{'' if known else '   <- not listed'}")
            if not known:
                failures.append(f"{name}: Linux {linux[name][:60]}, Windows {windows[name][:60]}")
    unseen = {entry for entry in allowed if (entry[0], linux.get(entry[0]), windows.get(entry[0])) != entry}
    for entry in sorted(unseen):
        failures.append(f"listed difference no longer seen: {' | '.join(entry)}")
    same = sum(1 for name in linux if linux[name] == windows.get(name))
    print(f"{same} of {len(linux)} cases have the same bytes on both platforms")

    vprinter = os.path.join(a.linux_build, "sim", "rollwise-vprinter")
    if render(vprinter, linux_receipt, os.path.join(work, "linux-png")) != \
            render(vprinter, windows_receipt, os.path.join(work, "windows-png")):
        failures.append("the receipts drawn from the Linux and the Windows capture differ")
    else:
        print("the receipt from each platform is drawn as the same picture")

    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
