#!/usr/bin/env python3
"""Runs a Windows test program under Wine against the Linux virtual printer.

The printer runs natively on free loopback ports with a print
pseudo-terminal; the Wine prefix (made once per build folder, never in the
user's home) gets a COM port that is a link to that pseudo-terminal, and the
program learns the ports, the COM name and its files from environment
variables. After the program, the receipts the printer drew from the TCP
and the COM port must be the same picture.

usage: run_wine_suite.py --wine WINE --prefix DIR --vprinter PATH --picture PATH PROGRAM [ARG...]
"""
import argparse
import json
import os
import queue
import random
import subprocess
import sys
import tempfile
import threading
import time

COM_PORT = "COM7"


def windows_path(path):
    """A Unix path as Wine's Z: drive shows it."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wine_env(prefix):
    env = dict(os.environ)
    env["WINEPREFIX"] = prefix
    env["WINEDEBUG"] = "-all"
    # No Mono or Gecko installer at the first start: nothing here needs them.
    env["WINEDLLOVERRIDES"] = "mscoree,mshtml="
    env.pop("DISPLAY", None)
    return env


def ensure_prefix(wine, prefix):
    """Makes the Wine prefix once (a later run reuses it), and starts its
    server with its own output going nowhere: the server outlives the
    programs by a few seconds and would otherwise hold the test's output
    open, and print its object table there when a client goes away while
    the server is busy."""
    marker = os.path.join(prefix, ".rollwise-ready")
    os.makedirs(prefix, exist_ok=True)
    subprocess.run(["wineserver", "--persistent=10"], env=wine_env(prefix), check=False,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if os.path.exists(marker):
        return
    started = time.monotonic()
    subprocess.run([wine, "wineboot", "--init"], env=wine_env(prefix), check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
    with open(marker, "w") as f:
        f.write("made in %.0f s\n" % (time.monotonic() - started))


class Printer:
    """rollwise-vprinter on loopback; its standard output lines, as they come."""

    def __init__(self, binary, args):
        self.process = subprocess.Popen([binary] + args, stdout=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        self.jobs = []
        self.services = {}
        threading.Thread(target=self._read, daemon=True).start()
        deadline = time.monotonic() + 15
        while True:
            line = self.lines.get(timeout=max(0.1, deadline - time.monotonic()))
            if line == "ready":
                break
            name, _, value = line.partition(" ")
            self.services[name] = value

    def _read(self):
        for line in self.process.stdout:
            line = line.rstrip("\n")
            if line.startswith("{"):
                self.jobs.append(json.loads(line))
            else:
                self.lines.put(line)

    def port(self, service):
        return int(self.services[service].rsplit(":", 1)[1])

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


def link_com_port(prefix, device):
    dosdevices = os.path.join(prefix, "dosdevices")
    os.makedirs(dosdevices, exist_ok=True)
    link = os.path.join(dosdevices, COM_PORT.lower())
    if os.path.lexists(link):
        os.remove(link)
    os.symlink(device, link)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--vprinter", required=True)
    parser.add_argument("--picture", required=True)
    parser.add_argument("program", nargs=argparse.REMAINDER)
    a = parser.parse_args()

    ensure_prefix(a.wine, a.prefix)
    work = tempfile.mkdtemp(prefix="wine-suite.", dir=os.environ.get("TEST_TMPDIR"))
    flash = os.path.join(work, "flash.bin")
    with open(flash, "wb") as f:
        f.write(random.Random(7).randbytes(65536))
    program_out = os.path.join(work, "program.bin")
    printer = Printer(a.vprinter, ["--tcp", "127.0.0.1:0", "--control", "127.0.0.1:0", "--udp", "127.0.0.1:0",
                                   "--print-pty", "--out", os.path.join(work, "printed"), "--flash", flash,
                                   "--program-out", program_out])
    try:
        link_com_port(a.prefix, printer.services["print-pty"])
        env = wine_env(a.prefix)
        env.update({
            "ROLLWISE_VP_TCP": str(printer.port("tcp")),
            "ROLLWISE_VP_CONTROL": str(printer.port("control")),
            "ROLLWISE_VP_UDP": str(printer.port("udp")),
            "ROLLWISE_VP_COM": COM_PORT,
            "ROLLWISE_FLASH_FILE": windows_path(flash),
            "ROLLWISE_PROGRAM_OUT": windows_path(program_out),
            "ROLLWISE_WORK_DIR": windows_path(work),
            "ROLLWISE_TEST_PICTURE": windows_path(a.picture),
        })
        status = subprocess.run([a.wine] + a.program, env=env, timeout=900).returncode
        time.sleep(0.5)  # the last job's line
    finally:
        printer.stop()
    if status != 0:
        return status
    receipts = [j for j in printer.jobs if j.get("end") == "full cut"]
    return check_receipts(receipts)


def check_receipts(receipts):
    """The receipt from the TCP port and from the COM port: the same picture."""
    pictures = []
    for job in receipts:
        with open(job["file"], "rb") as f:
            pictures.append(f.read())
    if len(pictures) < 2:
        print(f"FAIL: the printer drew {len(pictures)} receipts, not one per port")
        return 1
    if any(p != pictures[0] for p in pictures):
        print("FAIL: the receipts from the TCP and the COM port differ: " + ", ".join(j["file"] for j in receipts))
        return 1
    print(f"the {len(pictures)} receipts the printer drew are the same picture")
    return 0


if __name__ == "__main__":
    sys.exit(main())
