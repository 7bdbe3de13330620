"""Why a call failed: the library's reason, raised as :class:`Error`."""

from __future__ import annotations

import enum
from typing import Optional

from . import _library


class ErrorCode(enum.IntEnum):
    """The library's ``ROLLWISE_E_*`` reasons."""

    OK = 0
    INVALID_HANDLE = 1
    INVALID_ARGUMENT = 2
    WRONG_PORT_KIND = 3
    OPEN_FAILED = 4
    REFUSED = 5
    UNREACHABLE = 6
    NAME_NOT_RESOLVED = 7
    TIMEOUT = 8
    CLOSED = 9
    HANDSHAKE = 10
    OFFLINE = 11
    PRINTER_ERROR = 12
    BAD_REPLY = 13
    NO_MEMORY = 14
    CANCELLED = 15
    REGISTRY_FULL = 16
    NOT_SUPPORTED = 17
    IO = 18
    INTERNAL = 19


class Error(Exception):
    """A library call that failed.

    ``code`` is an :class:`ErrorCode` (or the plain number for a code this
    package does not know), ``name`` its short text ("connection refused")
    and ``message`` the library's sentence with the details: address and
    port, path, the system's reason, the time-out that ran out.
    """

    def __init__(self, code: int, message: str, name: Optional[str] = None) -> None:
        try:
            self.code: int = ErrorCode(code)
        except ValueError:
            self.code = code
        self.name = name if name is not None else _code_name(code)
        self.message = message
        super().__init__(message)

    def __repr__(self) -> str:
        return f"rollwise.Error({int(self.code)}, {self.message!r})"


def _code_name(code: int) -> str:
    text: Optional[bytes]
    try:
        text = _library.load().rollwise_error_name(code)
    except OSError:
        text = None
    return text.decode("utf-8", "replace") if text else f"error {code}"


def last_error(what: str) -> Error:
    """The reason the library recorded for this thread's last call.

    Must be called right after the failed call, on the same thread. `what`
    is used only when the library recorded no reason.
    """
    lib = _library.load()
    code = lib.rollwise_last_error()
    text = lib.rollwise_last_error_message()
    message = text.decode("utf-8", "replace") if text else ""
    if code == ErrorCode.OK:
        return Error(ErrorCode.INTERNAL, f"{what} failed without a reason")
    return Error(code, message or f"{what} failed")


def check(result: int, what: str) -> int:
    """`result` when it is 1 (a command that went out whole), else raises."""
    if result != 1:
        raise last_error(what)
    return result
