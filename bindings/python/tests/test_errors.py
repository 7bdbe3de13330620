"""Every failure raises with the library's reason, and bad arguments are refused."""

from __future__ import annotations

import os
import subprocess
import pathlib
import sys
import time

import pytest

import rollwise
from conftest import unused_port, wait_until

E = rollwise.ErrorCode


def test_a_refused_connection_names_the_address():
    port = unused_port()
    with pytest.raises(rollwise.Error) as failure:
        rollwise.Printer.tcp("127.0.0.1", port)
    error = failure.value
    assert error.code == E.REFUSED
    assert error.name == "connection refused"
    assert f"127.0.0.1:{port}" in error.message and str(error) == error.message


def test_a_printer_that_ignores_the_status_handshake_fails_to_open(start_vprinter):
    silent = start_vprinter("--silent")
    with pytest.raises(rollwise.Error) as failure:
        rollwise.Printer.tcp("127.0.0.1", silent.ports["tcp"], status_push=True)
    assert failure.value.code == E.HANDSHAKE


@pytest.mark.parametrize("opener, code", [
    (lambda tmp: rollwise.Printer.file(tmp / "missing" / "out.bin"), E.OPEN_FAILED),
    (lambda tmp: rollwise.Printer.serial(str(tmp / "no-such-tty")), E.OPEN_FAILED),
    (lambda tmp: rollwise.Printer.memory(-1), E.INVALID_ARGUMENT),
    (lambda tmp: rollwise.Maintenance.udp("not an address", 5100), E.INVALID_ARGUMENT),
])
def test_opens_that_fail_raise_the_reason(tmp_path, opener, code):
    with pytest.raises(rollwise.Error) as failure:
        opener(tmp_path)
    assert failure.value.code == code and failure.value.message


@pytest.mark.parametrize("call, says", [
    (lambda p, tmp: p.image(b"not a picture"), "is not a JPEG, PNG"),
    (lambda p, tmp: p.image(tmp / "missing.png"), "missing.png cannot be read"),
    (lambda p, tmp: p.image(b"\x89PNG\r\n\x1a\n" + b"\0" * 20), "PNG"),
])
def test_pictures_the_library_refuses_raise_its_reason_and_send_nothing(tmp_path, call, says):
    with rollwise.Printer.memory() as p:
        with pytest.raises(rollwise.Error) as failure:
            call(p, tmp_path)
        assert p.data == b""
    assert failure.value.code == E.INVALID_ARGUMENT
    assert says in failure.value.message


@pytest.mark.parametrize("call, exception", [
    (lambda p: p.image(12345), TypeError),
    (lambda p: p.set(align="middle"), ValueError),
    (lambda p: p.set(width=9), ValueError),
    (lambda p: p.barcode("1", "NO-SUCH"), ValueError),
    (lambda p: p.text("x", encoding="latin-9"), ValueError),
    (lambda p: p.qr("a\0b"), ValueError),
    (lambda p: p.cashdraw(3), ValueError),
    (lambda p: p.cut("HALF"), ValueError),
    (lambda p: p.label(100, 100, rotation=45), ValueError),
])
def test_arguments_python_can_judge_are_refused_before_anything_is_sent(call, exception):
    with rollwise.Printer.memory() as p:
        with pytest.raises(exception):
            call(p)
        assert p.data == b""


def test_text_the_encoding_lacks_is_refused_and_only_the_encoding_was_chosen():
    with rollwise.Printer.memory() as p:
        with pytest.raises(rollwise.Error) as failure:
            p.text("汉字 ☃", encoding="shift_jis")
        assert failure.value.code == E.INVALID_ARGUMENT
        assert p.data == b"\x1b\x39\x04"


def test_a_full_memory_buffer_is_an_io_error():
    with rollwise.Printer.memory(8) as p:
        with pytest.raises(rollwise.Error) as failure:
            p.text("more than eight bytes")
    assert failure.value.code == E.IO


def test_a_closed_printer_refuses_every_call():
    p = rollwise.Printer.memory()
    p.close()
    p.close()  # twice is fine
    for call in (lambda: p.text("x"), p.status, lambda: p.write(b"x"), lambda: p.data):
        with pytest.raises(rollwise.Error) as failure:
            call()
        assert failure.value.code == E.INVALID_HANDLE and "closed" in failure.value.message


@pytest.mark.parametrize("state, code", [("offline", E.OFFLINE), ("paper-out", E.PRINTER_ERROR)])
def test_waiting_for_a_stopped_printer_says_why_it_stopped(vprinter, state, code):
    with rollwise.Printer.tcp("127.0.0.1", vprinter.ports["tcp"], status_push=True) as p:
        vprinter.control(f"{state} on")
        assert wait_until(lambda: p.status().offline)
        p.text("held\n")
        with pytest.raises(rollwise.Error) as failure:
            p.wait_printed(2000)
        assert failure.value.code == code


def test_writing_to_a_printer_that_hung_up_says_it_closed(vprinter):
    with rollwise.Printer.tcp("127.0.0.1", vprinter.ports["tcp"]) as p:
        vprinter.control("hangup")
        time.sleep(0.2)
        with pytest.raises(rollwise.Error) as failure:
            for _ in range(50):  # the first bytes may still find the socket open
                p.text("anyone there?\n")
                time.sleep(0.02)
    assert failure.value.code == E.CLOSED


def test_a_read_with_nothing_to_read_times_out(vprinter):
    with rollwise.Printer.tcp("127.0.0.1", vprinter.ports["tcp"]) as p:
        with pytest.raises(rollwise.Error) as failure:
            p.read(4, timeout=100)
    assert failure.value.code == E.TIMEOUT


def test_an_update_nobody_answers_times_out(tmp_path):
    with rollwise.Maintenance.udp("127.0.0.1", unused_port()) as m:
        with pytest.raises(rollwise.Error) as timeout:
            m.update_firmware(b"\x00" * 300)
        with pytest.raises(rollwise.Error) as unreadable:
            m.update_firmware(tmp_path / "missing.bin")
    assert timeout.value.code == E.TIMEOUT
    assert unreadable.value.code == E.IO


def test_a_missing_library_says_where_it_looked():
    script = "import rollwise\ntry:\n    rollwise.Printer.memory()\nexcept OSError as e:\n    print(e)\n"
    env = dict(os.environ, ROLLWISE_LIBRARY="/nonexistent/librollwise.so.1")
    package = str(pathlib.Path(__file__).resolve().parents[1])
    out = subprocess.run([sys.executable, "-c", script], env=env, cwd=package, capture_output=True, text=True,
                         timeout=30)
    assert "/nonexistent/librollwise.so.1" in out.stdout and "ROLLWISE_LIBRARY" in out.stdout
