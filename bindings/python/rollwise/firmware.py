"""The maintenance channel: firmware update, flash reads, the firmware text."""

from __future__ import annotations

import ctypes
import os
from typing import Any, Callable, Optional, Union

from . import _library
from .errors import Error, ErrorCode, last_error

Progress = Callable[[str, float], None]
"""``progress(stage, percent)``: stage "WriteData" or "ReadData", percent 0.0 to 100.0."""


class Maintenance:
    """A printer's maintenance channel, over UDP or a serial line::

        with rollwise.Maintenance.udp("10.0.0.5") as m:
            m.update_firmware("firmware.bin", progress=lambda stage, percent: print(percent))

    One operation at a time per channel. ``cancel()`` from another thread
    (or a progress callback that raises) stops a running update or read,
    which then raises :class:`rollwise.Error` with ``ErrorCode.CANCELLED``.
    """

    def __init__(self, handle: int, name: str) -> None:
        self._lib = _library.load()
        self._handle: Optional[int] = handle
        self.name = name
        self._cancel = ctypes.c_int(0)

    @classmethod
    def udp(cls, host: str, port: int = 5100, *, local_address: str = "0.0.0.0", local_port: int = 0) -> "Maintenance":
        """The maintenance service of a network printer (UDP port 5100)."""
        lib = _library.load()
        handle = lib.JX_Proto_OpenUdp(local_address.encode(), local_port, host.encode(), port)
        if not handle:
            raise last_error(f"opening {host}:{port}")
        return cls(handle, f"{host}:{port}")

    @classmethod
    def serial(cls, device: str, baud: int = 9600) -> "Maintenance":
        """A printer's maintenance protocol on a serial line (8 data bits, no parity, one stop bit)."""
        lib = _library.load()
        handle = lib.JX_Proto_OpenCom(os.fsencode(device), baud, 8, 0, 0)
        if not handle:
            raise last_error(f"opening {device}")
        return cls(handle, device)

    @classmethod
    def usb(cls, name: str) -> "Maintenance":
        """A USB printer's maintenance protocol (names as for ``Printer.usb``)."""
        lib = _library.load()
        handle = lib.JX_Proto_OpenUsb(name.encode())
        if not handle:
            raise last_error(f"opening {name}")
        return cls(handle, name)

    def __enter__(self) -> "Maintenance":
        return self

    def __exit__(self, *exc: Any) -> None:
        self.close()

    def __del__(self) -> None:
        if getattr(self, "_handle", None) is not None:
            self.close()

    def close(self) -> None:
        """Closes the channel; closing twice does nothing."""
        handle, self._handle = self._handle, None
        if handle is not None:
            self._lib.JX_Port_Close(handle)

    def _h(self) -> int:
        if self._handle is None:
            raise Error(ErrorCode.INVALID_HANDLE, f"the maintenance channel {self.name} is closed")
        return self._handle

    def cancel(self) -> None:
        """Stops the running update or flash read (any thread)."""
        self._cancel.value = 1

    def communication_test(self, timeout: int = 1000, attempts: int = 3) -> str:
        """The printer's firmware text, from the communication test."""
        handle = self._h()
        self._lib.JX_Proto_SetWorkEnabled(handle, 1)
        reply = ctypes.create_string_buffer(256)
        length = ctypes.c_int(0)
        if self._lib.JX_Proto_CommunicationTest(handle, 0xFF, 1000, timeout, len(reply), reply, ctypes.byref(length),
                                                attempts) != 1:
            raise last_error("the communication test")
        return reply.raw[:length.value].decode("latin-1").rstrip("\0")

    def update_firmware(self, firmware: Union[str, "os.PathLike[str]", bytes, bytearray], *,
                        progress: Optional[Progress] = None) -> None:
        """Replaces the printer's program with a file or bytes: begin, 256-byte
        packets each acknowledged, finish. ``progress(stage, percent)`` runs on
        this thread after each round."""
        handle = self._h()
        report, failure = self._progress(progress)
        self._cancel.value = 0
        if isinstance(firmware, (bytes, bytearray)):
            data = bytes(firmware)
            ok = self._lib.JX_Proto_UpdateProgramFromData(handle, data, len(data), ctypes.byref(self._cancel), report,
                                                          None)
        else:
            ok = self._lib.JX_Proto_UpdateProgramFromFile(handle, os.fsencode(firmware), ctypes.byref(self._cancel),
                                                          report, None)
        if failure:
            raise failure[0]
        if ok != 1:
            raise last_error("the firmware update")

    def read_flash(self, address: int, length: int, *, progress: Optional[Progress] = None) -> bytes:
        """``length`` bytes of the printer's flash from ``address``."""
        handle = self._h()
        report, failure = self._progress(progress)
        self._cancel.value = 0
        buffer = ctypes.create_string_buffer(max(length, 1))
        ok = self._lib.JX_Proto_ReadFlash(handle, address, buffer, length, ctypes.byref(self._cancel), report, None)
        if failure:
            raise failure[0]
        if ok != 1:
            raise last_error("reading the flash")
        return buffer.raw[:length]

    def _progress(self, progress: Optional[Progress]) -> tuple[Any, list[BaseException]]:
        # The ctypes function object lives as long as the call that uses it:
        # the library calls it only on this thread, during that call.
        failure: list[BaseException] = []
        if progress is None:
            return _library.PROGRESS_CALLBACK(0), failure  # a null function pointer
        tell: Progress = progress

        def report(stage: bytes, text: bytes, _priv: Any) -> None:
            if failure:
                return
            words = (text or b"").decode("ascii", "replace")
            try:
                percent = float(words.rstrip("%")) if words.endswith("%") else None
                if percent is not None:
                    tell((stage or b"").decode("ascii", "replace"), percent)
            except BaseException as error:  # noqa: BLE001 - carried out of the C call and raised there
                failure.append(error)
                self._cancel.value = 1

        return _library.PROGRESS_CALLBACK(report), failure
