"""The picture arguments the printing functions take, and how pictures are converted."""

from __future__ import annotations

import os
from dataclasses import dataclass
from typing import Any, Union

# How grey becomes black and white dots (ROLLWISE_BINARIZE_*).
DITHER = {"ordered": 0, "threshold": 1, "diffusion": 2}
# How raster dots are packed (ROLLWISE_COMPRESSION_*).
COMPRESSION = {"none": 0, "rle": 1, "jbig": 2}

PIXEL_FORMAT_GREY = 3
PIXEL_FORMAT_RGBA = 7

ImageSource = Union[str, "os.PathLike[str]", bytes, bytearray, memoryview, Any]
"""A path to an image file, the bytes of one (PNG, JPEG, GIF, BMP, PNM), or a Pillow image."""


@dataclass(frozen=True)
class Picture:
    """One picture argument, in the form a library function takes."""

    path: bytes = b""
    data: bytes = b""
    pixels: bytes = b""
    width: int = 0
    height: int = 0
    stride: int = 0
    format: int = 0


def picture(source: ImageSource) -> Picture:
    """Sorts `source` into a file path, encoded bytes or pixels."""
    if isinstance(source, (str, os.PathLike)):
        return Picture(path=os.fsencode(source))
    if isinstance(source, (bytes, bytearray, memoryview)):
        return Picture(data=bytes(source))
    if hasattr(source, "tobytes") and hasattr(source, "convert") and hasattr(source, "size"):
        # A Pillow image. Grey pictures go as 8-bit grey, everything else as
        # RGBA, whose alpha the library lays over white paper.
        grey = getattr(source, "mode", "") in ("1", "L")
        converted = source.convert("L" if grey else "RGBA")
        width, height = converted.size
        return Picture(pixels=converted.tobytes(), width=width, height=height, stride=width * (1 if grey else 4),
                       format=PIXEL_FORMAT_GREY if grey else PIXEL_FORMAT_RGBA)
    raise TypeError(f"rollwise: an image is a path, the bytes of an image file or a Pillow image, not "
                    f"{type(source).__name__}")


def arguments(source: ImageSource, width: int, height: int) -> tuple[str, tuple[Any, ...]]:
    """Which of the library's three picture functions takes `source` ("File",
    "Data" or "Pixels", the end of its name), and the arguments that stand
    between its position and its conversion arguments."""
    pic = picture(source)
    if pic.path:
        return "File", (width, height, pic.path)
    if pic.data:
        return "Data", (width, height, pic.data, len(pic.data))
    return "Pixels", (pic.pixels, len(pic.pixels), pic.width, pic.height, pic.stride, pic.format)


def choice(table: dict[str, int], value: Union[str, int], what: str) -> int:
    """The number of a named choice ("diffusion", in any case), or a number passed as is."""
    if isinstance(value, int):
        return value
    try:
        return {name.lower(): number for name, number in table.items()}[value.lower()]
    except (KeyError, AttributeError):
        raise ValueError(f"rollwise: {what} is one of {', '.join(table)}, not {value!r}") from None
