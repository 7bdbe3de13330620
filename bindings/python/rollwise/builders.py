"""Page-mode pages and labels, composed in the printer and printed whole."""

from __future__ import annotations

import abc
from typing import TYPE_CHECKING, Any, Optional, Union

from . import _library
from .errors import check
from .images import COMPRESSION, DITHER, ImageSource, arguments, choice

if TYPE_CHECKING:
    from .printer import Printer

START = -1
"""x or y of a page object: at the start of the area."""
CENTRE = CENTER = -2
"""x or y of a page object: centred in the area."""
END = -3
"""x or y of a page object: flush with the far edge of the area."""

_DIRECTION = {"left-to-right": 0, "bottom-to-top": 1, "right-to-left": 2, "top-to-bottom": 3}
_COLOUR = {"white": 0, "black": 1, "invert": 2}
_LABEL_TEXT_BOLD = 0x0001
_LABEL_TEXT_UNDERLINE = 0x0002
_LABEL_TEXT_WHITE_ON_BLACK = 0x0004


def _bytes(text: Union[str, bytes], what: str) -> bytes:
    data = text.encode("utf-8") if isinstance(text, str) else bytes(text)
    if b"\0" in data:
        raise ValueError(f"rollwise: {what} may not contain a zero byte")
    return data


def _code128(data: bytes) -> bytes:
    """Code 128 data for the printer: code set B unless the data picks its own."""
    return data if data.startswith(b"{") else b"{B" + data.replace(b"{", b"{{")


class _Composition(abc.ABC):
    def __init__(self, printer: Printer) -> None:
        self.printer = printer
        self._lib = printer._lib
        self._open = False

    def _call(self, function: str, *args: Any) -> None:
        check(getattr(self._lib, function)(self.printer._h(), *args), function)

    def __enter__(self) -> Any:
        self.begin()
        return self

    def __exit__(self, kind: Any, *rest: Any) -> None:
        if kind is None:
            self.print()
        else:
            self.abandon()

    @abc.abstractmethod
    def begin(self) -> None: ...

    @abc.abstractmethod
    def print(self) -> None: ...

    @abc.abstractmethod
    def abandon(self) -> None: ...


class Page(_Composition):
    """A page composed in the printer's page mode and printed whole::

        with p.page(576, 400) as page:
            page.text(rollwise.CENTRE, 16, "ADMIT ONE")
            page.barcode(24, 140, "ROW12")
            page.qr(rollwise.END, 140, "TICKET-12-7", size=3)
            page.box(0, 0, 576, 400, border=3)

    x and y are dots in the area, or ``rollwise.START``, ``CENTRE``, ``END``.
    The page prints when the block ends; an exception clears it instead.
    """

    def __init__(self, printer: Printer, x: int, y: int, width: int, height: int) -> None:
        super().__init__(printer)
        self.area = (x, y, width, height)

    def begin(self) -> None:
        """Enters page mode with this area (done by ``with``)."""
        self._call("JX_Page_SelectPageModeEx", 203, 203, *self.area)
        self._open = True

    def print(self) -> None:
        """Prints the page and leaves page mode (done at the end of ``with``)."""
        self._call("JX_Page_PrintPage")
        self._call("JX_Page_ExitPageMode")
        self._open = False

    def abandon(self) -> None:
        """Clears the page and leaves page mode without printing."""
        if self._open and not self.printer.closed:
            self._lib.JX_Page_ClearPage(self.printer._h())
            self._lib.JX_Page_ExitPageMode(self.printer._h())
        self._open = False

    def direction(self, direction: str) -> None:
        """Where lines start: "left-to-right" (the default), "bottom-to-top", "right-to-left", "top-to-bottom"."""
        self._call("JX_Page_SetPageDrawDirection", choice(_DIRECTION, direction, "direction"))

    def text(self, x: int, y: int, text: str) -> None:
        """Text with its top edge at y, in UTF-8 (the printer is told so once per page)."""
        if text.isascii():
            self._call("JX_Page_DrawText", x, y, _bytes(text, "page text"))
        else:
            self._call("JX_Pos_SetMultiByteEncoding", 1)
            self._call("JX_Page_DrawTextInUTF8", x, y, _library.wide(text))

    def barcode(self, x: int, y: int, code: str, bc: str = "CODE128") -> None:
        """A barcode with the bars' top at y, in the receipt's barcode settings."""
        from .printer import BARCODE_TYPES

        kind = choice(BARCODE_TYPES, bc.upper(), "the barcode type")
        data = _bytes(code, "a barcode")
        self._call("JX_Page_DrawBarcode", x, y, kind, _code128(data) if kind == 73 else data)

    def qr(self, x: int, y: int, content: str, *, size: Optional[int] = None, ec: str = "M", version: int = 0) -> None:
        """A QR code with its top at y: modules of ``size`` dots (the barcode
        module width, left as it is when None), ``version`` the smallest to
        use (0: the smallest that fits)."""
        from .printer import QR_LEVEL

        if size is not None:
            self._call("JX_Pos_SetBarcodeUnitWidth", size)
        self._call("JX_Page_DrawQRCode", x, y, version, choice(QR_LEVEL, ec.upper(), "ec"),
                   _bytes(content, "a QR code"))

    def image(self, x: int, y: int, img_source: ImageSource, *, width: int = 0, height: int = 0,
              dither: str = "diffusion") -> None:
        """A picture with its top row at y (see ``Printer.image``)."""
        form, args = arguments(img_source, width, height)
        self._call(f"JX_Page_DrawRasterImageFrom{form}", x, y, *args, choice(DITHER, dither, "dither"))

    def rect(self, x: int, y: int, width: int, height: int, colour: str = "black") -> None:
        """A filled rectangle: "black", "white" or "invert"."""
        self._call("JX_Page_DrawRect", x, y, width, height, choice(_COLOUR, colour, "colour"))

    def box(self, x: int, y: int, width: int, height: int, border: int = 1, colour: str = "black") -> None:
        """A rectangle's outline, ``border`` dots thick."""
        self._call("JX_Page_DrawBox", x, y, width, height, border, choice(_COLOUR, colour, "colour"))


class Label(_Composition):
    """A label in the printer's label language, drawn at absolute dots::

        with p.label(400, 240) as label:
            label.text(16, 16, "SHIP TO: Dock 7", height=24, bold=True)
            label.barcode(16, 90, "PKG-0042", height=60)
            label.qr(280, 90, "PKG-0042", size=4)
            label.box(4, 4, 392, 232, thickness=2)

    The printer is put in label mode when the block starts; the label prints
    (``copies`` times) when it ends, then the paper moves to the next label
    (``feed``) and the printer returns to receipt mode. An exception leaves
    label mode without printing.
    """

    def __init__(self, printer: Printer, width: int, height: int, *, copies: int = 1, rotation: int = 0,
                 feed: bool = True) -> None:
        super().__init__(printer)
        if rotation not in (0, 90, 180, 270):
            raise ValueError("rollwise: a label's rotation is 0, 90, 180 or 270")
        self.size = (width, height)
        self.copies = copies
        self.rotation = rotation // 90
        self.feed = feed

    def begin(self) -> None:
        """Enters label mode and opens the page (done by ``with``)."""
        self._call("JX_Label_EnableLabelMode")
        self._open = True
        self._call("JX_Label_PageBegin", 0, 0, self.size[0], self.size[1], self.rotation)

    def print(self) -> None:
        """Prints the label (done at the end of ``with``)."""
        self._call("JX_Label_PagePrint", self.copies)
        if self.feed:
            self._call("JX_Label_FeedLabel")
        self._call("JX_Label_DisableLabelMode")
        self._open = False

    def abandon(self) -> None:
        """Leaves label mode without printing."""
        if self._open and not self.printer.closed:
            self._lib.JX_Label_DisableLabelMode(self.printer._h())
        self._open = False

    def text(self, x: int, y: int, text: str, *, height: int = 24, bold: bool = False, underline: bool = False,
             invert: bool = False, scale: tuple[int, int] = (1, 1), rotation: int = 0) -> None:
        """Text at (x, y): ``height`` of the characters in dots, ``scale``
        (width, height) factors 1-16, ``rotation`` 0, 90, 180 or 270."""
        style = (_LABEL_TEXT_BOLD if bold else 0) | (_LABEL_TEXT_UNDERLINE if underline else 0) | \
            (_LABEL_TEXT_WHITE_ON_BLACK if invert else 0)
        if not all(1 <= factor <= 16 for factor in scale) or rotation not in (0, 90, 180, 270):
            raise ValueError("rollwise: label text scale is 1 to 16 and rotation 0, 90, 180 or 270")
        style |= ((rotation // 90) << 4) | ((scale[0] - 1) << 8) | ((scale[1] - 1) << 12)
        if text.isascii():
            data = _bytes(text, "label text")
            self._call("JX_Label_DrawTextInBytes", x, y, height, style, data, len(data))
        else:
            self._call("JX_Label_DrawTextInUTF8", x, y, height, style, _library.wide(text))

    def barcode(self, x: int, y: int, code: str, bc: str = "CODE128", *, height: int = 60, width: int = 2,
                readable: str = "BELOW", rotation: int = 0) -> None:
        """A barcode at (x, y): ``height`` of the bars, ``width`` of a module,
        ``readable`` text "BELOW", "ABOVE", "BOTH" or "OFF"."""
        from .printer import BARCODE_TYPES, READABLE_TEXT

        kind = choice(BARCODE_TYPES, bc.upper(), "the barcode type")
        data = _bytes(code, "a barcode")
        self._call("JX_Label_DrawBarcode", x, y, kind, choice(READABLE_TEXT, readable.upper(), "readable"), width,
                   height, rotation // 90, _code128(data) if kind == 73 else data)

    def qr(self, x: int, y: int, content: Union[str, bytes], *, size: int = 4, ec: str = "M",
           rotation: int = 0) -> None:
        """A QR code at (x, y), modules of ``size`` dots."""
        from .printer import QR_LEVEL

        data = content.encode("utf-8") if isinstance(content, str) else bytes(content)
        self._call("JX_Label_DrawQRCodeInBytes", x, y, 0, choice(QR_LEVEL, ec.upper(), "ec"), size, rotation // 90,
                   data, len(data))

    def rect(self, x: int, y: int, width: int, height: int, colour: str = "black") -> None:
        """A filled rectangle: "black", "white" or "invert"."""
        self._call("JX_Label_DrawRect", x, y, width, height, choice(_COLOUR, colour, "colour"))

    def box(self, x: int, y: int, width: int, height: int, thickness: int = 1, colour: str = "black") -> None:
        """A rectangle's outline."""
        self._call("JX_Label_DrawBox", x, y, width, height, thickness, choice(_COLOUR, colour, "colour"))

    def line(self, x1: int, y1: int, x2: int, y2: int, thickness: int = 1, colour: str = "black") -> None:
        """A line from (x1, y1) to (x2, y2)."""
        self._call("JX_Label_DrawLine", x1, y1, x2, y2, thickness, choice(_COLOUR, colour, "colour"))

    def image(self, x: int, y: int, img_source: ImageSource, *, width: int = 0, height: int = 0,
              dither: str = "diffusion", compression: str = "jbig") -> None:
        """A picture at (x, y) (see ``Printer.image``); ``compression`` "jbig" or "none"."""
        mode = choice(DITHER, dither, "dither")
        packing = choice(COMPRESSION, compression, "compression")
        form, args = arguments(img_source, width, height)
        self._call(f"JX_Label_DrawImageFrom{form}", x, y, *args, mode, packing)
