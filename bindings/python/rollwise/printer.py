"""A receipt or label printer, opened over any port the library knows."""

from __future__ import annotations

import ctypes
import os
import threading
from typing import Any, Callable, Optional, Union

from . import _library
from .errors import Error, ErrorCode, check, last_error
from .events import dispatcher
from .images import COMPRESSION, DITHER, ImageSource, arguments, choice
from .status import Status

ALIGN = {"left": 0, "center": 1, "centre": 1, "right": 2}
FONT = {"a": 0, "b": 1}
BARCODE_TYPES = {
    "UPC-A": 65, "UPC_A": 65, "UPCA": 65,
    "UPC-E": 66, "UPC_E": 66, "UPCE": 66,
    "EAN13": 67, "JAN13": 67, "EAN-13": 67,
    "EAN8": 68, "JAN8": 68, "EAN-8": 68,
    "CODE39": 69,
    "ITF": 70,
    "NW7": 71, "CODABAR": 71,
    "CODE93": 72,
    "CODE128": 73,
}
READABLE_TEXT = {"OFF": 0, "NONE": 0, "ABOVE": 1, "BELOW": 2, "BOTH": 3}
QR_LEVEL = {"L": 1, "M": 2, "Q": 3, "H": 4}
PARITY = {"none": 0, "odd": 1, "even": 2, "mark": 3, "space": 4}
STOP_BITS = {1: 0, 1.5: 1, 2: 2}
FLOW = {"none": 0, "xonxoff": 1, "cts": 2, "dsr": 3}
# The printer's multi-byte encodings (ROLLWISE_ENCODING_*) and the library
# function that converts text to each.
ENCODINGS = {
    "utf-8": (1, "JX_Pos_PrintTextInUTF8"),
    "gbk": (0, "JX_Pos_PrintTextInGBK"),
    "big5": (3, "JX_Pos_PrintTextInBIG5"),
    "shift_jis": (4, "JX_Pos_PrintTextInShiftJIS"),
    "euc-kr": (5, "JX_Pos_PrintTextInEUCKR"),
}
_ENCODING_ALIASES = {"utf8": "utf-8", "shift-jis": "shift_jis", "sjis": "shift_jis", "euc_kr": "euc-kr",
                     "euckr": "euc-kr", "gb2312": "gbk", "cp936": "gbk"}

Listener = Callable[[Any], None]


def _encoding_name(encoding: str) -> str:
    name = encoding.lower()
    name = _ENCODING_ALIASES.get(name, name)
    if name not in ENCODINGS:
        raise ValueError(f"rollwise: the printer's encodings are {', '.join(ENCODINGS)}, not {encoding!r}")
    return name


def _text_bytes(text: Union[str, bytes], what: str) -> bytes:
    data = text.encode("utf-8") if isinstance(text, str) else bytes(text)
    if b"\0" in data:
        raise ValueError(f"rollwise: {what} may not contain a zero byte")
    return data


class Printer:
    """An open printer. Use one of the ``Printer.tcp``, ``serial``, ``usb``,
    ``parallel``, ``file`` or ``memory`` constructors, best in a ``with``
    block, which closes the printer at its end::

        with rollwise.Printer.tcp("10.0.0.5") as p:
            p.text("Hello\\n")
            p.cut()

    Every method raises :class:`rollwise.Error` with the library's reason
    when the command did not go out whole. Methods may be called from any
    thread.
    """

    def __init__(self, handle: int, name: str, *, events: bool = True) -> None:
        self._lib = _library.load()
        self._handle: Optional[int] = handle
        self.name = name
        self.encoding = "utf-8"
        self._sent_encoding: Optional[str] = None
        self._scale = [1, 1]
        self._event_lock = threading.RLock()
        self._listeners: dict[str, list[Listener]] = {"status": [], "printed": [], "received": [], "closed": []}
        self._closed = False
        if events:
            dispatcher.attach(handle, self)

    # ---- opening -------------------------------------------------------
    @classmethod
    def _open(cls, function: str, name: str, *args: Any, events: bool = True) -> "Printer":
        lib = _library.load()
        handle = getattr(lib, function)(*args)
        if not handle:
            raise last_error(f"opening {name}")
        return cls(handle, name, events=events)

    @classmethod
    def tcp(cls, host: str, port: int = 9100, *, timeout: int = 3000, status_push: bool = False,
            local_address: Optional[str] = None) -> "Printer":
        """A network printer. With ``status_push`` the printer is switched to
        pushing its status, which ``status()`` and ``on_status`` then report
        (a printer that cannot fails to open with ``ErrorCode.HANDSHAKE``).
        ``timeout`` bounds the connect, in milliseconds."""
        return cls._open("JX_Port_OpenTcp", f"{host}:{port}", local_address.encode() if local_address else None,
                         host.encode(), port, timeout, int(status_push))

    @classmethod
    def serial(cls, device: str, baud: int = 9600, *, data_bits: int = 8, parity: str = "none",
               stop_bits: float = 1, flow: str = "none", status_push: bool = False) -> "Printer":
        """A serial printer: ``ttyUSB0`` or a device path."""
        return cls._open("JX_Port_OpenCom", device, os.fsencode(device), baud, data_bits,
                         choice(PARITY, parity, "parity"), STOP_BITS.get(stop_bits, 0), choice(FLOW, flow, "flow"),
                         int(status_push))

    @classmethod
    def usb(cls, name: str, *, status_push: bool = False) -> "Printer":
        """A USB printer: ``/dev/usb/lp0``, ``VID:0x0483,PID:0x5720`` or its product name."""
        return cls._open("JX_Port_OpenUsb", name, name.encode(), int(status_push))

    @classmethod
    def parallel(cls, name: str) -> "Printer":
        """A parallel printer, written to only: ``lp0`` or a device path."""
        return cls._open("JX_Port_OpenLpt", name, os.fsencode(name))

    @classmethod
    def file(cls, path: Union[str, "os.PathLike[str]"]) -> "Printer":
        """Appends what would be printed to a file (``rollwise-vprinter --render`` draws it)."""
        return cls._open("JX_Port_OpenFile", os.fspath(path), os.fsencode(path))

    @classmethod
    def memory(cls, capacity: int = 1 << 20) -> "Printer":
        """Collects what would be printed in memory: see ``data``."""
        return cls._open("JX_Port_OpenMemoryBuffer", "memory", capacity, events=False)

    # ---- life ----------------------------------------------------------
    def __enter__(self) -> "Printer":
        return self

    def __exit__(self, *exc: Any) -> None:
        self.close()

    def __del__(self) -> None:
        if getattr(self, "_handle", None) is not None:
            try:
                self.close()
            except Exception:  # noqa: BLE001 - never raise from a finaliser
                pass

    def close(self) -> None:
        """Closes the printer. Once this returns no callback of this printer
        runs again; a callback still running on another thread is waited
        for (one that closes its own printer is not). Closing twice does
        nothing."""
        with self._event_lock:
            handle, self._handle = self._handle, None
            self._closed = True
        if handle is None:
            return
        dispatcher.detach(handle)
        self._lib.JX_Port_Close(handle)

    @property
    def closed(self) -> bool:
        return self._handle is None

    def _h(self) -> int:
        handle = self._handle
        if handle is None:
            raise Error(ErrorCode.INVALID_HANDLE, f"the printer {self.name} is closed")
        return handle

    def _call(self, function: str, *args: Any) -> None:
        check(getattr(self._lib, function)(self._h(), *args), function)

    # ---- events --------------------------------------------------------
    def on_status(self, callback: Callable[[Status], None]) -> None:
        """Calls ``callback(Status)`` for each status packet the printer pushes
        (status push mode), on the library's receive thread."""
        self._listen("status", callback)

    def on_printed(self, callback: Callable[[int], None]) -> None:
        """Calls ``callback(count)`` with the printer's printed-bytes counter as it pushes it."""
        self._listen("printed", callback)

    def on_received(self, callback: Callable[[int], None]) -> None:
        """Calls ``callback(count)`` with the printer's received-bytes counter as it pushes it."""
        self._listen("received", callback)

    def on_closed(self, callback: Callable[[None], None]) -> None:
        """Calls ``callback(None)`` once when the printer drops the link (not
        when this program closes it); the printer is closed then."""
        self._listen("closed", callback)

    def _listen(self, kind: str, callback: Listener) -> None:
        if not callable(callback):
            raise TypeError("rollwise: a callback must be callable")
        with self._event_lock:
            self._listeners[kind].append(callback)

    def _deliver(self, kind: str, value: Any) -> None:
        # Holding the event lock while the callbacks run is what lets close()
        # promise that none runs after it returns.
        with self._event_lock:
            if self._closed:
                return
            for callback in list(self._listeners[kind]):
                if self._closed:  # a callback closed the printer
                    return
                try:
                    callback(value)
                except Exception:  # noqa: BLE001 - report, and keep the library's thread alive
                    import logging

                    logging.getLogger("rollwise").exception("a %s callback of %s failed", kind, self.name)

    def _link_closed(self) -> None:
        self._deliver("closed", None)
        with self._event_lock:
            self._closed = True
        # The library has ended the handle: later calls fail with its reason.
        handle = self._handle
        if handle is not None:
            dispatcher.detach(handle)

    # ---- status --------------------------------------------------------
    def status(self, timeout: int = 2000) -> Status:
        """The printer's status: the last one it pushed in status push mode,
        else asked for now with the real-time status requests."""
        handle = self._h()
        error, info, when = ctypes.c_uint64(), ctypes.c_uint64(), ctypes.c_uint64()
        if self._lib.JX_Printer_GetPrinterStatusInfo(handle, ctypes.byref(error), ctypes.byref(info),
                                                     ctypes.byref(when)) != 1:
            raise last_error("reading the status")
        if when.value:
            return Status.from_words(error.value, info.value)
        return self.realtime_status(timeout)

    def realtime_status(self, timeout: int = 2000) -> Status:
        """Asks the printer for its four real-time status bytes."""
        packed = self._lib.JX_Pos_QueryRTStatus(self._h(), timeout)
        if packed == 0:
            raise last_error("the real-time status query")
        return Status.from_realtime(packed & 0xFFFFFFFF)

    def counters(self) -> tuple[int, int]:
        """(received, printed): the byte counters the printer last pushed."""
        handle = self._h()
        received, printed = ctypes.c_uint(), ctypes.c_uint()
        if (self._lib.JX_Printer_GetPrinterReceivedInfo(handle, ctypes.byref(received), None) != 1 or
                self._lib.JX_Printer_GetPrinterPrintedInfo(handle, ctypes.byref(printed), None) != 1):
            raise last_error("reading the counters")
        return received.value, printed.value

    @property
    def connected(self) -> bool:
        """Whether the link is alive (in status push mode: the printer keeps pushing)."""
        return self._handle is not None and self._lib.JX_Port_IsConnectionValid(self._handle) == 1

    def wait_printed(self, timeout: int = 5000) -> None:
        """Returns once the printer confirms that everything sent so far was
        printed; raises with the reason (off-line, a printer error, the
        time-out) otherwise."""
        if self._lib.JX_Pos_QueryPrintResult(self._h(), timeout) != 1:
            raise last_error("waiting for the print result")

    def clear_error(self) -> None:
        """Ends the printer's recoverable errors (a jam, the cutter, a missing mark)."""
        self._call("JX_Printer_ClearPrinterError")

    # ---- raw bytes -----------------------------------------------------
    def write(self, data: bytes, timeout: int = 3000) -> None:
        """Sends raw bytes as one unit."""
        data = bytes(data)
        written = self._lib.JX_Port_Write(self._h(), data, len(data), timeout)
        if written != len(data):
            raise last_error("writing")

    def read(self, count: int, timeout: int = 1000) -> bytes:
        """Up to ``count`` received bytes; raises when none came within ``timeout`` ms."""
        buffer = ctypes.create_string_buffer(count)
        got = self._lib.JX_Port_Read(self._h(), buffer, count, timeout)
        if got <= 0 and count > 0:
            raise last_error("reading")
        return buffer.raw[:max(got, 0)]

    @property
    def data(self) -> bytes:
        """What a ``Printer.memory()`` collected."""
        handle = self._h()
        pointer = self._lib.JX_Port_GetMemoryBufferDataPointer(handle)
        if not pointer:
            error = last_error("reading the memory buffer")
            if error.code != ErrorCode.INTERNAL:  # a reason: not a memory printer
                raise error
            return b""
        return ctypes.string_at(pointer, self._lib.JX_Port_GetMemoryBufferDataLength(handle))

    # ---- receipt commands, by the names escpos users know --------------
    def hw(self, command: str = "INIT") -> None:
        """``hw("INIT")`` initialises the printer (its settings back to their defaults)."""
        if command.upper() not in ("INIT", "RESET"):
            raise ValueError(f"rollwise: hw() knows INIT, not {command!r}")
        self._call("JX_Pos_ResetPrinter")
        self._sent_encoding = None
        self._scale = [1, 1]

    def text(self, txt: Union[str, bytes], encoding: Optional[str] = None) -> None:
        """Prints text as it comes (send ``"\\n"`` to end a line). ASCII and
        bytes go unchanged; other text is converted to ``encoding`` (by
        default ``self.encoding``, "utf-8"; also "gbk", "big5", "shift_jis",
        "euc-kr"), and the printer is told that encoding first. A character
        the encoding lacks raises and sends nothing."""
        handle = self._h()
        name = _encoding_name(encoding or self.encoding)
        if isinstance(txt, (bytes, bytearray)) or txt.isascii():
            data = bytes(txt) if not isinstance(txt, str) else txt.encode("ascii")
            check(self._lib.JX_Pos_PrintTextInBytes(handle, data, len(data)), "printing text")
            return
        code, function = ENCODINGS[name]
        if self._sent_encoding != name:
            check(self._lib.JX_Pos_SetMultiByteEncoding(handle, code), "selecting the encoding")
            self._sent_encoding = name
        check(getattr(self._lib, function)(handle, _library.wide(txt)), f"printing text in {name}")

    def textln(self, txt: Union[str, bytes] = "") -> None:
        """Prints text and ends the line."""
        self.text(txt)
        self.text("\n")

    def ln(self, count: int = 1) -> None:
        """Prints and feeds ``count`` lines."""
        if count < 0:
            raise ValueError("rollwise: ln() takes a count of 0 or more")
        if count:
            self._call("JX_Pos_FeedLine", count)

    def feed(self, dots: int) -> None:
        """Feeds the paper ``dots`` dots."""
        self._call("JX_Pos_FeedDot", dots)

    def set(self, *, align: Optional[str] = None, font: Optional[str] = None, bold: Optional[bool] = None,
            underline: Optional[int] = None, width: Optional[int] = None, height: Optional[int] = None,
            double_width: Optional[bool] = None, double_height: Optional[bool] = None,
            normal_textsize: Optional[bool] = None, invert: Optional[bool] = None,
            flip: Optional[bool] = None) -> None:
        """Changes the text style; what is not named stays as it is.

        ``align`` "left", "center" or "right"; ``font`` "a" or "b"; ``bold``;
        ``underline`` 0, 1 or 2 dots; ``width`` and ``height`` 1-8 times;
        ``double_width``/``double_height`` as width or height 2 (False: 1);
        ``normal_textsize`` back to 1 x 1; ``invert`` white on black;
        ``flip`` upside down.
        """
        if align is not None:
            self._call("JX_Pos_SetAlignment", choice(ALIGN, align, "align"))
        if font is not None:
            self._call("JX_Pos_SetAsciiTextFontType", choice(FONT, font, "font"))
        if bold is not None:
            self._call("JX_Pos_SetTextBold", int(bool(bold)))
        if underline is not None:
            if underline not in (0, 1, 2):
                raise ValueError("rollwise: underline is 0, 1 or 2")
            self._call("JX_Pos_SetTextUnderline", underline)
        scale = list(self._scale)
        if normal_textsize:
            scale = [1, 1]
        if double_width is not None:
            scale[0] = 2 if double_width else 1
        if double_height is not None:
            scale[1] = 2 if double_height else 1
        if width is not None:
            scale[0] = width
        if height is not None:
            scale[1] = height
        if not all(1 <= factor <= 8 for factor in scale):
            raise ValueError("rollwise: text width and height are 1 to 8")
        if scale != self._scale or normal_textsize:
            self._call("JX_Pos_SetTextScale", scale[0] - 1, scale[1] - 1)
            self._scale = scale
        if invert is not None:
            self._call("JX_Pos_SetTextWhiteOnBlack", int(bool(invert)))
        if flip is not None:
            self._call("JX_Pos_SetTextUpsideDown", int(bool(flip)))

    def rule(self, start: int = 0, end: int = 575, thickness: int = 1) -> None:
        """A horizontal line from dot ``start`` to dot ``end``, ``thickness`` dot rows."""
        self._call("JX_Pos_PrintHorizontalLineSpecifyThickness", start, end, thickness)

    def image(self, img_source: ImageSource, *, width: int = 0, height: int = 0, dither: str = "diffusion",
              compression: str = "jbig", center: bool = False) -> None:
        """Prints a picture: a path, the bytes of a PNG, JPEG, GIF, BMP or PNM
        file, or a Pillow image. ``width``/``height`` in dots (0: from the
        other by the aspect ratio, both 0: the picture's own size; Pillow
        images print at their own size); ``dither`` "diffusion", "ordered"
        or "threshold"; ``compression`` "jbig", "rle" or "none". ``center``
        centres it (the alignment stays centred)."""
        mode = choice(DITHER, dither, "dither")
        packing = choice(COMPRESSION, compression, "compression")
        form, args = arguments(img_source, width, height)
        if center:
            self._call("JX_Pos_SetAlignment", ALIGN["center"])
        self._call(f"JX_Pos_PrintRasterImageFrom{form}", *args, mode, packing)

    def barcode(self, code: str, bc: str = "CODE128", height: int = 64, width: int = 3, pos: str = "BELOW",
                font: str = "A", align_ct: bool = True) -> None:
        """Prints a barcode of type ``bc`` ("EAN13", "EAN8", "UPC-A", "UPC-E",
        "CODE39", "CODE93", "CODE128", "ITF", "CODABAR"). Code 128 data
        without a "{A"/"{B"/"{C" selector gets its code sets chosen
        automatically. ``height`` in dots, ``width`` the module width,
        ``pos`` of the readable text ("BELOW", "ABOVE", "BOTH", "OFF"),
        ``font`` "A" or "B"; ``align_ct`` centres it (the alignment stays
        centred)."""
        kind = choice(BARCODE_TYPES, bc.upper(), "the barcode type")
        data = _text_bytes(code, "a barcode")
        if align_ct:
            self._call("JX_Pos_SetAlignment", ALIGN["center"])
        self._call("JX_Pos_SetBarcodeUnitWidth", width)
        self._call("JX_Pos_SetBarcodeHeight", height)
        self._call("JX_Pos_SetBarcodeReadableTextPosition", choice(READABLE_TEXT, pos.upper(), "pos"))
        self._call("JX_Pos_SetBarcodeReadableTextFontType", choice(FONT, font.lower(), "font"))
        if kind == BARCODE_TYPES["CODE128"] and not data.startswith(b"{"):
            self._call("JX_Pos_PrintBarcode_Code128Auto", data)
        else:
            self._call("JX_Pos_PrintBarcode", kind, data)

    def qr(self, content: str, ec: str = "M", size: int = 3, native: bool = True, center: bool = False) -> None:
        """Prints a QR code of ``content`` with modules of ``size`` dots and
        error correction ``ec`` ("L", "M", "Q", "H"). ``native`` uses the
        printer's QR command; False draws the symbol here and sends it as a
        picture, for printers without one."""
        level = choice(QR_LEVEL, ec.upper(), "ec")
        data = _text_bytes(content, "a QR code")
        if size < 1:
            raise ValueError("rollwise: a QR module is at least 1 dot")
        if center:
            self._call("JX_Pos_SetAlignment", ALIGN["center"])
        if native:
            self._call("JX_Pos_SetBarcodeUnitWidth", size)
            self._call("JX_Pos_PrintQRCode", 0, level, data)
        else:
            self._call("JX_Pos_PrintQRCodeUseImageCmd", data, 0, size, level, COMPRESSION["jbig"])

    def cut(self, mode: str = "FULL", feed: bool = True) -> None:
        """Cuts the paper ("FULL" or "PART"), after feeding three lines so the
        last one clears the cutter (``feed=False``: no feed)."""
        function = {"FULL": "JX_Pos_FullCutPaper", "PART": "JX_Pos_HalfCutPaper"}.get(mode.upper())
        if function is None:
            raise ValueError(f"rollwise: cut() takes FULL or PART, not {mode!r}")
        if feed:
            self._call("JX_Pos_FeedLine", 3)
        self._call(function)

    def cashdraw(self, pin: int = 2) -> None:
        """Opens the cash drawer on kick-out pin 2 or 5 (a 100 ms pulse)."""
        if pin not in (2, 5):
            raise ValueError("rollwise: the drawer pin is 2 or 5")
        self._call("JX_Pos_KickOutDrawer", 0 if pin == 2 else 1, 50, 250)

    def buzzer(self, times: int = 1, duration: int = 100) -> None:
        """Sounds the buzzer ``times`` times for ``duration`` ms each (100 ms steps)."""
        self._call("JX_Pos_Beep", times, duration)

    # ---- page mode and labels ------------------------------------------
    def page(self, width: int = 576, height: int = 400, *, x: int = 0, y: int = 0) -> "Page":
        """A page-mode page: see :class:`rollwise.Page`."""
        from .builders import Page

        return Page(self, x, y, width, height)

    def label(self, width: int, height: int, *, copies: int = 1, rotation: int = 0, feed: bool = True) -> "Label":
        """A label: see :class:`rollwise.Label`."""
        from .builders import Label

        return Label(self, width, height, copies=copies, rotation=rotation, feed=feed)

    def __repr__(self) -> str:
        return f"<rollwise.Printer {self.name}{' closed' if self.closed else ''}>"


from .builders import Label, Page  # noqa: E402  (the builders take a Printer)
