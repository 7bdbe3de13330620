"""The virtual printer as a pytest fixture, and the paths the tests need.

The build passes ROLLWISE_LIBRARY (the shared library), ROLLWISE_VPRINTER
(the virtual printer) and ROLLWISE_EXAMPLES (the example programs' folder).
"""

from __future__ import annotations

import json
import os
import pathlib
import selectors
import socket
import subprocess
import sys
import time
from typing import Iterator, Optional

import pytest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))

VPRINTER = os.environ.get("ROLLWISE_VPRINTER", "")
EXAMPLES = os.environ.get("ROLLWISE_EXAMPLES", "")


class VPrinter:
    """A rollwise-vprinter process on free loopback ports."""

    def __init__(self, args: list[str], workdir: pathlib.Path, ready: bool = True) -> None:
        if not VPRINTER or not os.access(VPRINTER, os.X_OK):
            pytest.fail(f"ROLLWISE_VPRINTER does not name the virtual printer program: {VPRINTER!r}")
        self.out = workdir / "out"
        self.out.mkdir(parents=True, exist_ok=True)
        self.process = subprocess.Popen([VPRINTER, *args], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        bufsize=0)
        self.lines: list[str] = []
        self._pending = b""
        self.ports: dict[str, int] = {}
        self._control: Optional[socket.socket] = None
        self._selector = selectors.DefaultSelector()
        assert self.process.stdout is not None
        self._selector.register(self.process.stdout, selectors.EVENT_READ)
        if not ready:  # it renders a file and exits
            return
        for line in self._lines_until(lambda l: l == "ready", 10):
            service, _, address = line.partition(" ")
            if ":" in address:
                self.ports[service] = int(address.rsplit(":", 1)[1])
        if "ready" not in self.lines:
            self.stop()
            pytest.fail(f"the virtual printer did not start: {self.lines}")

    def _lines_until(self, done, seconds: float) -> Iterator[str]:
        # Reads the pipe itself: a buffered reader would hold lines that
        # select() no longer reports.
        assert self.process.stdout is not None
        deadline = time.monotonic() + seconds
        while True:
            while b"\n" in self._pending:
                raw, self._pending = self._pending.split(b"\n", 1)
                line = raw.decode("utf-8", "replace")
                self.lines.append(line)
                yield line
                if done(line):
                    return
            left = deadline - time.monotonic()
            if left <= 0 or not self._selector.select(timeout=left):
                return
            chunk = os.read(self.process.stdout.fileno(), 65536)
            if not chunk:
                return
            self._pending += chunk

    def jobs(self, count: int, seconds: float = 10) -> list[dict]:
        """The first `count` render job lines, waiting for them as needed."""
        def found() -> list[dict]:
            return [json.loads(l) for l in self.lines if l.startswith('{"job"')]
        if len(found()) < count:
            for _ in self._lines_until(lambda _l: len(found()) >= count, seconds):
                pass
        return found()

    def control(self, command: str) -> str:
        if self._control is None:
            self._control = socket.create_connection(("127.0.0.1", self.ports["control"]), timeout=10)
        self._control.sendall(command.encode() + b"\n")
        answer = b""
        while not answer.endswith(b"\n"):
            chunk = self._control.recv(4096)
            if not chunk:
                break
            answer += chunk
        return answer.decode().strip()

    def stop(self) -> None:
        if self._control is not None:
            self._control.close()
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._selector.close()
        if self.process.stdout is not None:
            self.process.stdout.close()


@pytest.fixture
def start_vprinter(tmp_path: pathlib.Path):
    """start_vprinter(*args, render=False): a virtual printer with a TCP print
    port and a control port (plus `args`), rendering into its `out` folder
    when `render`."""
    started: list[VPrinter] = []

    def start(*args: str, render: bool = False, tcp: bool = True) -> VPrinter:
        workdir = tmp_path / f"vprinter{len(started)}"
        full = list(args)
        if tcp:
            full += ["--tcp", "127.0.0.1:0", "--control", "127.0.0.1:0"]
        if render:
            full += ["--out", str(workdir / "out")]
        printer = VPrinter(full, workdir, ready="--render" not in args)
        started.append(printer)
        return printer

    yield start
    for printer in started:
        printer.stop()


@pytest.fixture
def vprinter(start_vprinter) -> VPrinter:
    """A virtual printer that renders what it prints."""
    return start_vprinter(render=True)


def unused_port() -> int:
    """A loopback TCP port that nothing listens on (bound, then released)."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_until(predicate, seconds: float = 5.0) -> bool:
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.02)
    return predicate()
