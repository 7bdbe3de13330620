"""Thermal receipt and label printers from Python.

A thin layer over the rollwise C library (``librollwise.so.1``, or
``rollwise.dll`` on Windows; ``ROLLWISE_LIBRARY`` names another path)::

    import rollwise

    with rollwise.Printer.tcp("10.0.0.5") as p:
        p.set(align="center", bold=True, double_height=True)
        p.text("Rollwise Cafe\\n")
        p.qr("https://example.com/r/42")
        p.cut()

Failures raise :class:`rollwise.Error`, carrying the library's reason code
and its sentence.
"""

from __future__ import annotations

from .builders import CENTER, CENTRE, END, START, Label, Page
from .errors import Error, ErrorCode
from .firmware import Maintenance
from .printer import Printer
from .status import Status

__all__ = ["Printer", "Page", "Label", "Maintenance", "Status", "Error", "ErrorCode", "START", "CENTRE", "CENTER",
           "END", "library_version"]
__version__ = "1.0.7"


def library_version() -> str:
    """The loaded library's version text, "1.0.7.20211013"."""
    from . import _library

    text: bytes = _library.load().JX_Library_Version()
    return text.decode("ascii")
