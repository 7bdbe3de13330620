"""Firmware updates and flash reads over the maintenance channel."""

from __future__ import annotations

import os
import threading

import pytest

import rollwise


@pytest.fixture
def maintenance_printer(start_vprinter, tmp_path):
    flash = tmp_path / "flash.bin"
    flash.write_bytes(bytes(range(256)) * 16)
    printer = start_vprinter("--udp", "127.0.0.1:0", "--program-out", str(tmp_path / "received.bin"),
                             "--flash", str(flash), tcp=False)
    printer.received = tmp_path / "received.bin"
    printer.flash = flash
    return printer


@pytest.mark.parametrize("form", ["bytes", "path"])
def test_an_update_delivers_every_byte_and_reports_progress(maintenance_printer, tmp_path, form):
    image = os.urandom(40_000)
    source = image
    if form == "path":
        source = tmp_path / "firmware.bin"
        source.write_bytes(image)
    reports: list[tuple[str, float]] = []
    with rollwise.Maintenance.udp("127.0.0.1", maintenance_printer.ports["udp"]) as m:
        m.update_firmware(source, progress=lambda stage, percent: reports.append((stage, percent)))
    assert maintenance_printer.received.read_bytes() == image
    percents = [percent for _stage, percent in reports]
    assert {stage for stage, _ in reports} == {"WriteData"}
    assert percents == sorted(percents) and percents[-1] == 100.0 and len(percents) > 10


def test_flash_reads_back_what_the_printer_holds(maintenance_printer):
    with rollwise.Maintenance.udp("127.0.0.1", maintenance_printer.ports["udp"]) as m:
        assert m.read_flash(0x100, 1000) == maintenance_printer.flash.read_bytes()[0x100:0x100 + 1000]
        assert m.communication_test()


def test_a_progress_callback_that_raises_stops_the_update_with_its_exception(maintenance_printer):
    class Stop(Exception):
        pass

    def stop_at_ten(_stage: str, percent: float) -> None:
        if percent >= 10:
            raise Stop()

    with rollwise.Maintenance.udp("127.0.0.1", maintenance_printer.ports["udp"]) as m:
        with pytest.raises(Stop):
            m.update_firmware(os.urandom(60_000), progress=stop_at_ten)
    assert not maintenance_printer.received.exists()


def test_cancel_from_another_thread_ends_the_update_as_cancelled(maintenance_printer):
    with rollwise.Maintenance.udp("127.0.0.1", maintenance_printer.ports["udp"]) as m:
        started = threading.Event()

        def progress(_stage: str, percent: float) -> None:
            started.set()

        canceller = threading.Thread(target=lambda: started.wait(10) and m.cancel())
        canceller.start()
        with pytest.raises(rollwise.Error) as failure:
            m.update_firmware(os.urandom(2_000_000), progress=progress)
        canceller.join()
    assert failure.value.code == rollwise.ErrorCode.CANCELLED
