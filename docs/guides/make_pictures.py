#!/usr/bin/python3
"""Draws the guides' pictures with the virtual printer's renderer.

Each picture is printed with the Python package into a capture file (the
bytes a printer would get), then `rollwise-vprinter --render` draws it. The
content is fixed, so the same build draws the same PNG files.

    usage: docs/guides/make_pictures.py [BUILD]     (default: build)
"""

from __future__ import annotations

import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import zlib

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parents[1]
sys.path.insert(0, str(ROOT / "bindings" / "python"))

import rollwise  # noqa: E402
from rollwise.status import INFO_PAPER_NEAR_END  # noqa: E402


def heading(p: rollwise.Printer, title: str) -> None:
    """A slip's title in bold double height, then a rule."""
    p.hw("INIT")
    p.set(align="center", bold=True, double_height=True)
    p.text(f"{title}\n")
    p.set(bold=False, normal_textsize=True, align="left")
    p.rule(0, 575)
    p.feed(8)


def status_slip(p: rollwise.Printer) -> None:
    """A status slip, as a program prints one from what p.status() returned."""
    status = rollwise.Status.from_words(0, INFO_PAPER_NEAR_END)
    heading(p, "PRINTER STATUS")
    for name in ("offline", "paper_out", "paper_near_end", "cover_open", "paper_jam", "cutter_error",
                 "head_too_hot", "unrecoverable_error"):
        flag = getattr(status, name)
        p.set(invert=flag)
        p.text(f" {name.replace('_', ' '):<24}{'YES' if flag else 'no':>5} ")
        p.set(invert=False)
        p.text("\n")
    p.feed(8)
    p.text(f"error status 0x{status.error_status:06X}  info status 0x{status.info_status:02X}\n")
    p.set(align="center", bold=True)
    p.text("READY, CHANGE THE ROLL SOON\n" if status.ok else "NOT READY\n")
    p.cut()


def label(p: rollwise.Printer) -> None:
    with p.label(400, 240) as lbl:
        lbl.box(4, 4, 392, 232, thickness=3)
        lbl.text(16, 14, "SHIP TO: Dock 7", height=32, bold=True)
        lbl.text(16, 52, "Order 2024-0042  2 of 3", height=24)
        lbl.line(4, 84, 396, 84, thickness=2)
        lbl.barcode(16, 100, "PKG-0042", height=70)
        lbl.qr(268, 96, "PKG-0042 dock=7 n=2/3", size=4)
        lbl.text(18, 200, " FRAGILE ", height=24, invert=True)


def gradient():
    """A 176 x 120 picture with a grey ramp and a disc: fixed pixels, no file."""
    from PIL import Image, ImageDraw

    picture = Image.new("L", (176, 120), 255)
    for x in range(176):
        for y in range(60):
            picture.putpixel((x, y), int(255 * x / 175))
    ImageDraw.Draw(picture).ellipse((48, 62, 128, 118), fill=96, outline=0, width=3)
    return picture


def images(p: rollwise.Printer) -> None:
    picture = gradient()
    p.hw("INIT")
    for dither in ("threshold", "ordered", "diffusion"):
        p.set(align="center")
        p.text(f"dither=\"{dither}\"\n")
        p.image(picture, dither=dither, compression="jbig", center=True)
        p.feed(12)
    p.cut()


def firmware_receipt(p: rollwise.Printer) -> None:
    """The service slip a technician's script prints after an update."""
    image = bytes(range(256)) * 1024
    heading(p, "FIRMWARE UPDATED")
    p.text("image          firmware-1.0.7.bin\n")
    p.text(f"size           {len(image)} bytes\n")
    p.text(f"packets        {len(image) // 256} of 256 bytes\n")
    p.text(f"CRC-32         {zlib.crc32(image):08X}\n")
    p.text("printer says   RW-80 1.0.7\n")
    p.feed(8)
    p.barcode(f"FW-{zlib.crc32(image):08X}", "CODE128", height=48, width=2)
    p.cut()


PICTURES = {
    "status-and-errors": status_slip,
    "labels": label,
    "images": images,
    "firmware-update": firmware_receipt,
}


def main() -> int:
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build").resolve()
    os.environ.setdefault("ROLLWISE_LIBRARY", str(build / "librollwise.so.1"))
    vprinter = build / "sim" / "rollwise-vprinter"
    with tempfile.TemporaryDirectory() as work:
        for name, draw in PICTURES.items():
            capture = pathlib.Path(work) / f"{name}.bin"
            with rollwise.Printer.file(capture) as p:
                draw(p)
            out = pathlib.Path(work) / name
            run = subprocess.run([str(vprinter), "--render", str(capture), "--out", str(out)], capture_output=True,
                                 text=True, check=True)
            jobs = [json.loads(line) for line in run.stdout.splitlines() if line.startswith('{"job"')]
            pictures = [job["file"] for job in jobs if job["file"]]
            if len(pictures) != 1 or any(job["skipped"] for job in jobs):
                print(f"make_pictures: {name} did not render as one clean picture: {run.stdout}", file=sys.stderr)
                return 1
            shutil.copyfile(pictures[0], HERE / f"{name}.png")
            print(f"docs/guides/{name}.png")
    return 0


if __name__ == "__main__":
    sys.exit(main())
