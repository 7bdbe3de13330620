"""Routing the library's events to the printer objects they belong to.

The library's event subscriptions are process-wide and call C function
pointers from its own threads. This module installs one ctypes callback per
event, once, keeps those objects alive for as long as the library may call
them (until the interpreter exits, when they are removed), and hands each
event to the printer of its handle. A printer that has been closed gets no
more events: see ``Printer.close``.
"""

from __future__ import annotations

import atexit
import logging
import threading
import weakref
from typing import TYPE_CHECKING, Any, Callable, Optional

from . import _library

if TYPE_CHECKING:
    from .printer import Printer

_log = logging.getLogger("rollwise")


class _Dispatcher:
    def __init__(self) -> None:
        self._lock = threading.Lock()
        self._printers: dict[int, weakref.ReferenceType[Printer]] = {}
        self._installed: Optional[list[tuple[Callable[..., int], Any]]] = None
        # The ctypes function objects: the library holds pointers into them.
        self._status = _library.STATUS_CALLBACK(self._on_status)
        self._printed = _library.COUNTER_CALLBACK(self._on_printed)
        self._received = _library.COUNTER_CALLBACK(self._on_received)
        self._closed = _library.CLOSED_CALLBACK(self._on_closed)

    def attach(self, handle: int, printer: Printer) -> None:
        with self._lock:
            if self._installed is None:
                self._install()
            self._printers[handle] = weakref.ref(printer)

    def detach(self, handle: int) -> None:
        with self._lock:
            self._printers.pop(handle, None)

    def open_printers(self) -> list[Printer]:
        with self._lock:
            found = [ref() for ref in self._printers.values()]
        return [p for p in found if p is not None]

    def _install(self) -> None:
        lib = _library.load()
        pairs = [
            (lib.JX_Printer_AddOnPrinterStatusEvent, lib.JX_Printer_RemoveOnPrinterStatusEvent, self._status),
            (lib.JX_Printer_AddOnPrinterPrintedEvent, lib.JX_Printer_RemoveOnPrinterPrintedEvent, self._printed),
            (lib.JX_Printer_AddOnPrinterReceivedEvent, lib.JX_Printer_RemoveOnPrinterReceivedEvent, self._received),
            (lib.JX_Port_AddOnPortClosedEvent, lib.JX_Port_RemoveOnPortClosedEvent, self._closed),
        ]
        self._installed = []
        for add, remove, callback in pairs:
            add(callback, None)
            self._installed.append((remove, callback))
        atexit.register(self._shutdown)

    def _shutdown(self) -> None:
        # Before the interpreter goes away: close what is still open (each
        # close waits for its handle's events), then unsubscribe, after
        # which the library calls none of our functions again.
        for printer in self.open_printers():
            try:
                printer.close()
            except Exception:  # noqa: BLE001 - nothing may stop the exit
                _log.exception("closing a printer at exit")
        with self._lock:
            installed, self._installed = self._installed or [], None
        for remove, callback in installed:
            remove(callback)

    def _printer(self, handle: Optional[int]) -> Optional[Printer]:
        if handle is None:
            return None
        with self._lock:
            ref = self._printers.get(handle)
        return ref() if ref is not None else None

    # The C callbacks. ctypes takes the interpreter's lock for each; an
    # exception must not escape into the library's thread.
    def _on_status(self, handle: Optional[int], error: int, info: int, _priv: Any) -> None:
        from .status import Status

        printer = self._printer(handle)
        if printer is not None:
            printer._deliver("status", Status.from_words(error, info))

    def _on_printed(self, handle: Optional[int], count: int, _priv: Any) -> None:
        printer = self._printer(handle)
        if printer is not None:
            printer._deliver("printed", count)

    def _on_received(self, handle: Optional[int], count: int, _priv: Any) -> None:
        printer = self._printer(handle)
        if printer is not None:
            printer._deliver("received", count)

    def _on_closed(self, handle: Optional[int], _priv: Any) -> None:
        printer = self._printer(handle)
        if printer is not None:
            printer._link_closed()


dispatcher = _Dispatcher()
