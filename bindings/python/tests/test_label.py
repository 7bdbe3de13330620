"""Labels and page-mode pages built in Python and drawn by the virtual printer."""

from __future__ import annotations

import pathlib

import pytest

import rollwise


def test_a_label_prints_its_symbols_text_and_picture(vprinter, tmp_path):
    from PIL import Image

    logo = Image.new("L", (32, 32), 255)
    for i in range(32):
        logo.putpixel((i, i), 0)
        logo.putpixel((31 - i, i), 0)
    with rollwise.Printer.tcp("127.0.0.1", vprinter.ports["tcp"]) as p:
        with p.label(400, 240) as label:
            label.box(4, 4, 392, 232, thickness=3)
            label.text(16, 14, "ROLLWISE PARTS", height=32, bold=True)
            label.text(16, 52, "Bin A-17  零件")
            label.line(4, 84, 396, 84, thickness=2)
            label.barcode(16, 100, "RW-104277", height=70)
            label.qr(268, 96, "RW-104277 qty=25", size=4)
            label.text(18, 200, "QTY 25", invert=True)
            label.image(344, 16, logo, dither="threshold")
        p.wait_printed()

    [job] = vprinter.jobs(1)
    assert job["kind"] == "label" and job["skipped"] == []
    assert (job["width"], job["height"], job["copies"]) == (400, 240, 1)
    assert job["symbols"] == [{"type": "Code 128", "data": "RW-104277"}, {"type": "QR", "data": "RW-104277 qty=25"}]
    assert job["drawn"]["characters"] == len("ROLLWISE PARTS" "Bin A-17  零件" "QTY 25")
    assert pathlib.Path(job["file"]).exists()


def test_a_page_prints_whole_when_its_block_ends(vprinter):
    with rollwise.Printer.tcp("127.0.0.1", vprinter.ports["tcp"]) as p:
        with p.page(576, 400) as page:
            page.text(rollwise.CENTRE, 16, "ADMIT ONE")
            page.barcode(24, 140, "ROW12")
            page.qr(rollwise.END, 140, "TICKET-12-7", size=3)
            page.box(0, 0, 576, 400, border=3)
        p.wait_printed()

    [job] = vprinter.jobs(1)
    assert job["kind"] == "page" and job["skipped"] == []
    assert [s["data"] for s in job["symbols"]] == ["ROW12", "TICKET-12-7"]


def test_a_label_abandoned_by_an_exception_prints_nothing_and_leaves_label_mode(tmp_path, start_vprinter):
    capture = tmp_path / "abandoned.bin"
    with rollwise.Printer.file(capture) as p:
        with pytest.raises(ZeroDivisionError):
            with p.label(200, 100) as label:
                label.text(0, 0, "never")
                1 / 0
        p.text("after\n")
        p.cut(feed=False)
    label_mode_off = b"\x1f\x28\x4c\x01\x00\x00"
    assert label_mode_off + b"after\n" in capture.read_bytes()
    renderer = start_vprinter("--render", str(capture), "--out", str(tmp_path / "out"), tcp=False)
    renderer.process.wait(10)
    assert [job["kind"] for job in renderer.jobs(1, seconds=1)] == ["receipt"]
