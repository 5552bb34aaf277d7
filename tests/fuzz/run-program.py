#!/usr/bin/env python3
"""Runs the program itself as a user would, headless on the synthetic camera, in a fresh
home: the welcome pages swiped through and the shutter pressed until a photo is in the
camera roll (a swipe on the camera page and a tap on a welcome page do nothing), then
the normal quit. Fails on a non-zero exit or any AddressSanitizer,
UndefinedBehaviorSanitizer or LeakSanitizer report, on its standard error or in the log
files of its home (where a build that logs to files sends its standard error).
Usage: run-program.py <qvcamera> <resources dir>"""
import glob
import os
import subprocess
import sys
import tempfile
import time

SHUTTER = "tap 160 543"         # the middle of the camera's bottom bar
NEXT_PAGE = "drag 300 300 20 300"  # one welcome page to the left
DEADLINE = 300
REPORTS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:")


def main():
    program, resources = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="qv-program-") as tmp:
        env = dict(os.environ)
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
        print(f"run-program: shot {'taken' if shot else 'NOT taken'}, exit {rc}")
        for r in reports:
            print(r)
        return 0 if shot and rc == 0 and not reports else 1


if __name__ == "__main__":
    sys.exit(main())
