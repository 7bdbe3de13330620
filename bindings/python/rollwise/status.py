"""A printer's status as named flags."""

from __future__ import annotations

import dataclasses

# The printer's error status word (ROLLWISE_ERROR_*).
ERROR_PAPER_JAM = 0x01
ERROR_CUTTER = 0x02
ERROR_PAPER_OUT = 0x04
ERROR_COVER_OPEN = 0x08
ERROR_HEAD_TOO_HOT = 0x10
ERROR_UNRECOVERABLE = 0x20
ERROR_MARK_NOT_FOUND = 0x40
ERROR_VOLTAGE = 0x80
ERROR_RESERVED_MASK = 0xFFFF00
# Its information status word (ROLLWISE_INFO_*).
INFO_OFFLINE = 0x01
INFO_DATA_WAITING = 0x02
INFO_PAPER_NEAR_END = 0x04
INFO_DRAWER_PIN3_HIGH = 0x08
INFO_FEED_BUTTON_PRESSED = 0x10

# What the real-time status bytes (answers to DLE EOT 1 to 4) say, as bits of
# the two status words: (byte number, its bits, error word bits, info word bits).
_REALTIME = (
    (1, 0x08, 0, INFO_OFFLINE),
    (1, 0x04, 0, INFO_DRAWER_PIN3_HIGH),
    (1, 0x40, 0, INFO_FEED_BUTTON_PRESSED),
    (2, 0x04, ERROR_COVER_OPEN, 0),
    (3, 0x04, 0x100, 0),  # a recoverable error of a kind the bytes do not name
    (3, 0x08, ERROR_CUTTER, 0),
    (3, 0x20, ERROR_UNRECOVERABLE, 0),
    (3, 0x40, ERROR_HEAD_TOO_HOT, 0),
    (4, 0x0C, 0, INFO_PAPER_NEAR_END),
    (4, 0x60, ERROR_PAPER_OUT, 0),
)


@dataclasses.dataclass(frozen=True)
class Status:
    """What a printer reports about itself.

    ``error_status`` and ``info_status`` are the printer's two status words;
    the flags name their bits. A status read from the real-time status
    bytes (a printer not in status push mode) cannot tell which recoverable
    error it is: it sets ``recoverable_error`` only, and ``voltage_error``
    shows as ``unrecoverable_error``.
    """

    error_status: int
    info_status: int
    offline: bool
    paper_out: bool
    paper_near_end: bool
    cover_open: bool
    paper_jam: bool
    cutter_error: bool
    head_too_hot: bool
    mark_not_found: bool
    recoverable_error: bool
    unrecoverable_error: bool
    voltage_error: bool
    drawer_pin3_high: bool
    feed_button: bool
    data_waiting: bool

    @property
    def ok(self) -> bool:
        """True when the printer is on-line without any error."""
        return not self.offline and self.error_status == 0

    @classmethod
    def from_words(cls, error_status: int, info_status: int) -> "Status":
        """The status of the two words a printer pushes."""
        e, i = error_status, info_status
        return cls(
            error_status=e,
            info_status=i,
            offline=bool(i & INFO_OFFLINE),
            paper_out=bool(e & ERROR_PAPER_OUT),
            paper_near_end=bool(i & INFO_PAPER_NEAR_END),
            cover_open=bool(e & ERROR_COVER_OPEN),
            paper_jam=bool(e & ERROR_PAPER_JAM),
            cutter_error=bool(e & ERROR_CUTTER),
            head_too_hot=bool(e & ERROR_HEAD_TOO_HOT),
            mark_not_found=bool(e & ERROR_MARK_NOT_FOUND),
            recoverable_error=bool(e & (ERROR_PAPER_JAM | ERROR_CUTTER | ERROR_MARK_NOT_FOUND | ERROR_RESERVED_MASK)),
            unrecoverable_error=bool(e & (ERROR_UNRECOVERABLE | ERROR_VOLTAGE)),
            voltage_error=bool(e & ERROR_VOLTAGE),
            drawer_pin3_high=bool(i & INFO_DRAWER_PIN3_HIGH),
            feed_button=bool(i & INFO_FEED_BUTTON_PRESSED),
            data_waiting=bool(i & INFO_DATA_WAITING),
        )

    @classmethod
    def from_realtime(cls, packed: int) -> "Status":
        """The status of the four real-time status bytes, DLE EOT 1 in the lowest."""
        error = info = 0
        for number, bits, error_bits, info_bits in _REALTIME:
            if (packed >> (8 * (number - 1))) & bits:
                error |= error_bits
                info |= info_bits
        return cls.from_words(error, info)
