"""Status flags, and status events delivered to Python callbacks."""

from __future__ import annotations

import threading
import time

import pytest

import rollwise
from conftest import wait_until


@pytest.mark.parametrize("state, flag", [
    ("paper-out", "paper_out"),
    ("cover-open", "cover_open"),
    ("paper-near-end", "paper_near_end"),
    ("cutter-error", "cutter_error"),
    ("head-too-hot", "head_too_hot"),
    ("drawer-pin3", "drawer_pin3_high"),
])
def test_status_names_the_state_pushed_and_asked_for(start_vprinter, state, flag):
    printer = start_vprinter()
    assert printer.control(f"{state} on").startswith("ok")
    with rollwise.Printer.tcp("127.0.0.1", printer.ports["tcp"], status_push=True) as pushed, \
            rollwise.Printer.tcp("127.0.0.1", printer.ports["tcp"]) as plain:
        assert wait_until(lambda: getattr(pushed.status(), flag))
        asked = plain.status()
        assert getattr(asked, flag)
        assert asked.ok == pushed.status().ok == (state in ("paper-near-end", "drawer-pin3"))
        others = [name for name in ("paper_out", "cover_open", "cutter_error", "head_too_hot") if name != flag]
        assert not any(getattr(asked, name) for name in others)


def test_status_events_reach_the_callback_and_stop_when_the_printer_is_closed(vprinter):
    seen: list[rollwise.Status] = []
    closed = threading.Event()
    late: list[rollwise.Status] = []

    def on_status(status: rollwise.Status) -> None:
        (late if closed.is_set() else seen).append(status)
        time.sleep(0.01)  # a slow callback: close() has to wait for it

    p = rollwise.Printer.tcp("127.0.0.1", vprinter.ports["tcp"], status_push=True)
    p.on_status(on_status)
    vprinter.control("cover-open on")
    assert wait_until(lambda: any(s.cover_open for s in seen))
    vprinter.control("cover-open off")
    assert wait_until(lambda: seen[-1].ok)
    p.close()
    closed.set()
    vprinter.control("paper-out on")
    time.sleep(0.5)
    assert late == []


def test_counters_follow_what_was_printed(vprinter):
    printed: list[int] = []
    with rollwise.Printer.tcp("127.0.0.1", vprinter.ports["tcp"], status_push=True) as p:
        p.on_printed(printed.append)
        p.text("counted\n")
        p.wait_printed()
        assert wait_until(lambda: printed and printed[-1] >= len("counted\n"))
        received, _printed = p.counters()
        assert received >= len("counted\n")


def test_a_failing_callback_is_reported_and_the_others_still_run(vprinter, caplog):
    calls: list[str] = []

    def broken(_status: rollwise.Status) -> None:
        calls.append("broken")
        raise RuntimeError("callback bug")

    with rollwise.Printer.tcp("127.0.0.1", vprinter.ports["tcp"], status_push=True) as p:
        p.on_status(broken)
        p.on_status(lambda _s: calls.append("fine"))
        assert wait_until(lambda: calls.count("fine") >= 2)
    assert calls.count("broken") >= 2
    assert any(record.exc_info and str(record.exc_info[1]) == "callback bug" for record in caplog.records)


def test_a_callback_may_close_its_own_printer(vprinter):
    holder: dict[str, rollwise.Printer] = {}
    done = threading.Event()

    def close_it(_status: rollwise.Status) -> None:
        holder["p"].close()
        done.set()

    holder["p"] = rollwise.Printer.tcp("127.0.0.1", vprinter.ports["tcp"], status_push=True)
    holder["p"].on_status(close_it)
    assert done.wait(5)
    assert holder["p"].closed


def test_the_printer_resetting_the_link_fires_on_closed_once(vprinter):
    hung_up = []
    with rollwise.Printer.tcp("127.0.0.1", vprinter.ports["tcp"]) as p:
        p.on_closed(hung_up.append)
        vprinter.control("reset")
        assert wait_until(lambda: hung_up == [None])
        with pytest.raises(rollwise.Error):
            p.text("gone\n")
    time.sleep(0.2)
    assert hung_up == [None]
