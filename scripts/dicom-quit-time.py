#!/usr/bin/env python3
"""Times the program's quit (Shift+Escape until the process has ended) with DICOM peers connected
to its receiver, or none. Each case starts the program in a fresh base folder with
`--dicom-port 0` (the agreement form up), connects its peers over loopback, waits 1.5 s and quits:
    scripts/with-xvfb.sh scripts/dicom-quit-time.py build-test/app/vexa [CASE...]
Cases: none; partial (the first 64 KiB of a 200,000-byte association request, then nothing);
header (a 6-byte header announcing a 5 MB request); idle (an accepted association that sends
nothing); midpdu (an accepted association halfway through a PDU); all (the four at once).
Default: every case. Standard library only; needs xdotool. Under the sanitizer build, run with
ASAN_OPTIONS=detect_leaks=0 so that the leak check at exit is not timed with the quit.
"""
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time

PATIENCE = 180  # seconds for the start and for the quit: a bound against a hang


def item(kind, body):
    return bytes([kind, 0]) + struct.pack(">H", len(body)) + body


def associate_request(calling):
    def context(number, abstract_syntax):
        return item(0x20, bytes([number, 0, 0, 0]) + item(0x30, abstract_syntax) +
                    item(0x40, b"1.2.840.10008.1.2.1"))
    body = (struct.pack(">HH", 1, 0) + b"RODUVAZUVOR".ljust(16) + calling.encode().ljust(16) + bytes(32) +
            item(0x10, b"1.2.840.10008.3.1.1.1") + context(1, b"1.2.840.10008.1.1") +
            context(3, b"1.2.840.10008.5.1.4.1.1.2") +
            item(0x50, item(0x51, struct.pack(">I", 16384)) + item(0x52, b"1.2.3.4")))
    return bytes([1, 0]) + struct.pack(">I", len(body)) + body


PEERS = {
    "partial": (bytes([1, 0]) + struct.pack(">I", 200000 - 6) + associate_request("PARTIAL")[6:]).ljust(65536, b"\0"),
    "header": bytes([1, 0]) + struct.pack(">I", 5000000),
    "idle": associate_request("IDLEPEER"),
    # A P-DATA-TF whose one PDV declares 16,000 bytes, of which 100 come.
    "midpdu": (associate_request("MIDPDU") + bytes([4, 0]) + struct.pack(">I", 16006) +
               struct.pack(">I", 16002) + bytes([1, 3]) + b"\x11" * 100),
}


def main_log(base):
    folder = os.path.join(base, "Viewer/Logs")
    if not os.path.isdir(folder):
        return ""
    return "".join(open(os.path.join(folder, name), errors="replace").read()
                   for name in os.listdir(folder) if name.startswith("View "))


def wait_for(what, find):
    deadline = time.time() + PATIENCE
    while time.time() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.1)
    raise SystemExit("timed out waiting for " + what)


def time_quit(program, case):
    base = tempfile.mkdtemp(prefix="vexa-quit-")
    try:
        shutil.copy(program, os.path.join(base, "vexa"))
        os.makedirs(os.path.join(base, "Viewer"))
        with open(os.path.join(base, "Viewer/config.cfg"), "w") as config:
            config.write("1024\n768\n")
        process = subprocess.Popen([os.path.join(base, "vexa"), "--dicom-port", "0"],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        listening = wait_for("the receiver's port",
                             lambda: re.search(r"Listening on 0\.0\.0\.0:(\d+)", main_log(base)))
        port = int(listening.group(1))

        def find_window():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid),
                                    "--name", "^Tarvello Vexa$"], capture_output=True, text=True)
            return found.stdout.split()[0] if found.returncode == 0 and found.stdout.strip() else None
        window = wait_for("the window", find_window)
        peers = []
        for name in (PEERS if case == "all" else [case] if case != "none" else []):
            peer = socket.create_connection(("127.0.0.1", port))
            peer.sendall(PEERS[name])
            peers.append(peer)
        time.sleep(1.5)  # the peers reach where they stop
        subprocess.run(["xdotool", "windowfocus", "--sync", window])
        started = time.time()
        subprocess.run(["xdotool", "key", "--window", window, "shift+Escape"])
        try:
            status = process.wait(timeout=PATIENCE)
        except subprocess.TimeoutExpired:
            process.kill()
            status = "killed"
        seconds = time.time() - started
        lines = [line for line in main_log(base).splitlines() if line.strip()]
        ended = lines[-1].split("  ", 1)[-1].strip() if lines else ""
        print(f"quit with {case} connected: {seconds:.2f} s (exit {status}; last log line: {ended})")
        for peer in peers:
            peer.close()
    finally:
        shutil.rmtree(base, ignore_errors=True)


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    for case in sys.argv[2:] or ["none", "partial", "header", "idle", "midpdu", "all"]:
        if case != "none" and case != "all" and case not in PEERS:
            raise SystemExit("unknown case " + case)
        time_quit(sys.argv[1], case)


if __name__ == "__main__":
    main()
