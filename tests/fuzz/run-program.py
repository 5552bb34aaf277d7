#!/usr/bin/env python3
"""Runs the program itself as a user would, headless on the synthetic camera, in a fresh
home: the welcome pages swiped through and the shutter pressed until a photo is in the
camera roll (a swipe on the camera page and a tap on a welcome page do nothing), then
the normal quit. It runs twice, with the backend and statistics hosts on loopback so that
nothing leaves the machine: once where nothing listens (every request refused at once),
and once on a server that takes every request and never answers, quitting while the
version and activity checks still wait for it. Each run fails on a non-zero exit or any
AddressSanitizer, UndefinedBehaviorSanitizer or LeakSanitizer report, on its standard
error or in the log files of its home (where a build that logs to files sends its
standard error).
Usage: run-program.py <qvcamera> <resources dir>"""
import glob
import os
import plistlib
import socket
import subprocess
import sys
import tempfile
import threading
import time

SHUTTER = "tap 160 543"         # the middle of the camera's bottom bar
NEXT_PAGE = "drag 300 300 20 300"  # one welcome page to the left
DEADLINE = 300
REPORTS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:")
# The version and the activity check, which start a second after the welcome pages.
CHECKS = ("/appver", "/active")


class SilentServer:
    """A loopback HTTP server that reads every request and never answers; it notes the
    path of each request line it reads."""

    def __init__(self):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.paths = []
        self.connections = []
        self.lock = threading.Lock()
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            with self.lock:
                self.connections.append(conn)
            threading.Thread(target=self.read, args=(conn,), daemon=True).start()

    def read(self, conn):
        data = b""
        while b"\r\n" not in data:
            try:
                chunk = conn.recv(4096)
            except OSError:
                return
            if not chunk:
                return
            data += chunk
        words = data.split(b"\r\n", 1)[0].split()
        if len(words) >= 2:
            with self.lock:
                self.paths.append(words[1].decode(errors="replace").split("?", 1)[0])

    def saw(self, paths):
        with self.lock:
            return all(p in self.paths for p in paths)

    def close(self):
        self.listener.close()
        with self.lock:
            for conn in self.connections:
                conn.close()


def refused_address():
    """A loopback address where nothing listens."""
    with socket.create_server(("127.0.0.1", 0)) as probe:
        return f"127.0.0.1:{probe.getsockname()[1]}"


def resources_with_backend(resources, folder, host):
    """A resources folder like `resources` whose Info dictionary names `host` as the
    backend and statistics host: every other entry is a link to the original."""
    os.makedirs(folder)
    for name in os.listdir(resources):
        if name != "Info.plist":
            os.symlink(os.path.join(resources, name), os.path.join(folder, name))
    with open(os.path.join(resources, "Info.plist"), "rb") as f:
        info = plistlib.load(f)
    info["BackendHost"] = host
    info["StatisticsHost"] = host
    info["NetServerStype"] = True
    with open(os.path.join(folder, "Info.plist"), "wb") as f:
        plistlib.dump(info, f)
    return folder


def run(program, resources, tmp, before_quit=None):
    """One run; returns (passed, summary, reports). `before_quit`, when given, is waited
    for (with the deadline) after the shot and before the quit."""
    env = dict(os.environ)
    # The system libraries' own process-long allocations, as the sanitized tests run them.
    here = os.path.dirname(os.path.abspath(__file__))
    env.setdefault("LSAN_OPTIONS", f"suppressions={here}/lsan-suppressions.txt:print_suppressions=0")
    env.update(QV_HOME=f"{tmp}/home", QV_PHOTOS=f"{tmp}/photos", QV_RESOURCES=resources,
               QV_PASTEBOARDS=f"{tmp}/boards", XDG_RUNTIME_DIR=tmp, HOME=tmp,
               QV_CAMERA="synthetic")
    roll = f"{tmp}/photos/Camera Roll"
    output = open(f"{tmp}/output.log", "w")
    proc = subprocess.Popen([program, "--headless", "--commands"], stdin=subprocess.PIPE,
                            stdout=output, stderr=subprocess.STDOUT, env=env, text=True)

    def send(command):
        proc.stdin.write(command + "\n")
        proc.stdin.flush()

    def shots():
        return [f for f in glob.glob(f"{roll}/*") if f.lower().endswith(".jpg")]

    end = time.monotonic() + DEADLINE
    shot = False
    while not shot and time.monotonic() < end and proc.poll() is None:
        send(NEXT_PAGE)
        send(SHUTTER)
        wait = time.monotonic() + 2
        while not (shot := bool(shots())) and time.monotonic() < wait:
            time.sleep(0.1)
    waited = True
    if before_quit:
        while not (waited := before_quit()) and time.monotonic() < end and proc.poll() is None:
            time.sleep(0.1)
    if proc.poll() is None:
        send("quit")
        proc.stdin.close()
    try:
        rc = proc.wait(max(30, end - time.monotonic()))
    except subprocess.TimeoutExpired:
        proc.kill()
        rc = "killed: no quit within the deadline"
    output.close()
    reports = []
    for log in [output.name] + glob.glob(f"{tmp}/home/**/*.log", recursive=True):
        with open(log, errors="replace") as f:
            text = f.read()
        if any(r in text for r in REPORTS):
            reports.append(f"--- {log}\n{text}")
    summary = f"shot {'taken' if shot else 'NOT taken'}, exit {rc}"
    if before_quit:
        summary += f", {'quit with' if waited else 'NO'} requests waiting"
    return shot and waited and rc == 0 and not reports, summary, reports


def main():
    program, resources = sys.argv[1], sys.argv[2]
    passed = True
    with tempfile.TemporaryDirectory(prefix="qv-program-") as tmp:
        bundle = resources_with_backend(resources, f"{tmp}/resources", refused_address())
        ok, summary, reports = run(program, bundle, tmp)
        print(f"run-program: {summary}")
        passed &= ok
    with tempfile.TemporaryDirectory(prefix="qv-program-") as tmp:
        server = SilentServer()
        try:
            bundle = resources_with_backend(resources, f"{tmp}/resources", f"127.0.0.1:{server.port}")
            ok, summary, more = run(program, bundle, tmp, lambda: server.saw(CHECKS))
        finally:
            server.close()
        print(f"run-program, backend silent: {summary}")
        passed &= ok
        reports += more
    for r in reports:
        print(r)
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
