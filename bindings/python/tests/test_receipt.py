"""Receipts printed from Python on the virtual printer, and what they send."""

from __future__ import annotations

import os
import pathlib
import runpy
import subprocess
import sys

import pytest

import rollwise
from conftest import EXAMPLES
from shop_receipt import print_receipt

PY_EXAMPLES = pathlib.Path(__file__).resolve().parents[1] / "examples"


def test_first_receipt_example_prints_its_text_and_qr_code(vprinter, monkeypatch):
    monkeypatch.setattr(sys, "argv", ["receipt.py", "127.0.0.1", str(vprinter.ports["tcp"])])
    runpy.run_path(str(PY_EXAMPLES / "receipt.py"), run_name="__main__")
    [job] = vprinter.jobs(1)
    assert job["kind"] == "receipt"
    assert {"type": "QR", "data": "https://example.com/r/42"} in job["symbols"]
    assert pathlib.Path(job["file"]).stat().st_size > 0


def test_the_readme_receipt_prints_as_shown(vprinter):
    readme = (PY_EXAMPLES.parents[2] / "README.md").read_text(encoding="utf-8")
    section = readme[readme.index("\n## Python\n"):]
    code = section[section.index("```python\n") + len("```python\n"):section.index("```\n", section.index("```python"))]
    assert len(code.strip().splitlines()) == 5
    exec(compile(code.replace("9100", str(vprinter.ports["tcp"])), "README.md", "exec"), {})
    [job] = vprinter.jobs(1)
    assert job["kind"] == "receipt" and job["skipped"] == []
    assert job["symbols"] == [{"type": "QR", "data": "https://example.com/r/42"}]


def test_the_same_receipt_from_python_and_from_c_renders_the_same_picture(start_vprinter):
    c_program = pathlib.Path(EXAMPLES) / "receipt_tcp"
    if not os.access(c_program, os.X_OK):
        pytest.fail(f"ROLLWISE_EXAMPLES does not hold receipt_tcp: {EXAMPLES!r}")
    from_c = start_vprinter(render=True)
    subprocess.run([str(c_program), "127.0.0.1", str(from_c.ports["tcp"])], check=True, stdout=subprocess.DEVNULL,
                   timeout=60)
    from_python = start_vprinter(render=True)
    with rollwise.Printer.tcp("127.0.0.1", from_python.ports["tcp"]) as p:
        print_receipt(p)
        p.wait_printed()

    [c_job], [python_job] = from_c.jobs(1), from_python.jobs(1)
    assert python_job["symbols"] == c_job["symbols"]
    assert python_job["skipped"] == [] and c_job["skipped"] == []
    c_png = pathlib.Path(c_job["file"]).read_bytes()
    python_png = pathlib.Path(python_job["file"]).read_bytes()
    assert (python_job["width"], python_job["height"]) == (c_job["width"], c_job["height"])
    assert python_png == c_png


def test_an_image_prints_alike_from_a_path_from_bytes_and_from_a_pillow_image(tmp_path):
    from PIL import Image

    picture = Image.new("RGB", (40, 24), "white")
    for x in range(40):
        for y in range(x % 24):
            picture.putpixel((x, y), (x * 6, 90, 200 - y * 5))
    path = tmp_path / "picture.png"
    picture.save(path)

    sent = []
    for source in (path, str(path), path.read_bytes(), Image.open(path)):
        with rollwise.Printer.memory() as p:
            p.image(source, dither="diffusion", compression="none")
            sent.append(p.data)
    assert len(sent[0]) > 40 * 24 // 8
    assert all(data == sent[0] for data in sent)


@pytest.mark.parametrize("call, expected", [
    (lambda p: p.text("滚轮", encoding="gbk"), b"\x1b\x39\x00" + "滚轮".encode("gbk")),
    (lambda p: p.text("Café"), b"\x1b\x39\x01" + "Café".encode("utf-8")),
    (lambda p: (p.text("é"), p.text("ü")), b"\x1b\x39\x01" + "éü".encode("utf-8")),  # the encoding is told once
    (lambda p: p.text(b"\x1b\x40raw"), b"\x1b\x40raw"),
    (lambda p: p.set(double_width=True, double_height=True), b"\x1d\x21\x11"),
    (lambda p: p.set(align="right", bold=True), b"\x1b\x61\x02\x1b\x45\x01"),
    (lambda p: p.cashdraw(5), b"\x1b\x70\x01\x32\xfa"),
    (lambda p: p.cut("PART", feed=False), b"\x1b\x6d"),
])
def test_methods_send_the_commands_a_printer_expects(call, expected):
    with rollwise.Printer.memory() as p:
        call(p)
        assert p.data == expected


def test_text_scale_is_kept_between_set_calls():
    with rollwise.Printer.memory() as p:
        p.set(width=3)
        p.set(height=2)
        p.set(double_width=False)
        assert p.data == b"\x1d\x21\x20" + b"\x1d\x21\x21" + b"\x1d\x21\x01"


def test_a_receipt_written_to_a_file_renders_without_a_printer(tmp_path, start_vprinter):
    capture = tmp_path / "receipt.bin"
    with rollwise.Printer.file(capture) as p:
        print_receipt(p)
    renderer = start_vprinter("--render", str(capture), "--out", str(tmp_path / "out"), tcp=False)
    [job] = renderer.jobs(1)
    assert job["kind"] == "receipt" and job["skipped"] == []
    assert [s["data"] for s in job["symbols"]] == ["R-20240518-0042", "https://example.com/r/0042"]
