#!/usr/bin/env python3
"""failures-first.sh on small stand-in runs: output as it comes, the why-lines once more at
the end, a run out of its limit, kills from outside, and no file left behind."""

import os
import select
import signal
import subprocess
import tempfile
import time
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "failures-first.sh")

# Long enough for a loaded machine; a passing run never waits for it.
DEADLINE = 20

# A ctest-like run: two cases start, one ends, the other fails an assertion and hangs in a
# child process (whose id it prints) until it is ended.
HANGING_CTEST = r"""
echo "Test project /nowhere"
echo "      Start  1: Suite.Finishes"
echo "      Start  2: Suite.Hangs"
echo " 1/2 Test  #1: Suite.Finishes ...................   Passed    0.01 sec"
echo "x.cpp:3: Failure"
sleep 60 &
echo "child $!"
wait
"""


def start(args, env=None):
    """Starts the script in a session of its own, with interrupts at their default action
    (a process started in the background ignores them), so that a test can signal it as
    a terminal or an outer ctest would."""

    def own_session():
        os.setsid()
        signal.signal(signal.SIGINT, signal.SIG_DFL)

    return subprocess.Popen(["bash", SCRIPT] + args, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, env=env, preexec_fn=own_session)


def read_until(proc, text=None, seconds=DEADLINE):
    """What the process printed by the time `text` appeared in it (without one: by the end
    of its output) or the deadline passed."""
    out = b""
    end = time.monotonic() + seconds
    while text is None or text.encode() not in out:
        left = end - time.monotonic()
        if left <= 0 or not select.select([proc.stdout], [], [], left)[0]:
            break
        chunk = os.read(proc.stdout.fileno(), 4096)
        if not chunk:
            break
        out += chunk
    return out.decode()


def kill(proc):
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    proc.wait()
    proc.stdout.close()


def gone(pid, seconds=DEADLINE):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return True
        time.sleep(0.05)
    return False


def run(args, env=None, seconds=DEADLINE):
    done = subprocess.run(["bash", SCRIPT] + args, capture_output=True, text=True, env=env,
                          timeout=seconds)
    return done.returncode, done.stdout + done.stderr


class FailuresFirstTest(unittest.TestCase):
    def test_output_is_in_the_log_when_killed_from_outside(self):
        proc = start(["bash", "-c", 'echo progress; echo "x.cpp:1: Failure"; sleep 30'])
        try:
            out = read_until(proc, "x.cpp:1: Failure\n")
        finally:
            kill(proc)
        self.assertIn("progress\nx.cpp:1: Failure\n", out)

    def test_a_run_out_of_its_limit_ends_with_why_and_the_cases_still_running(self):
        limit = 1
        began = time.monotonic()
        proc = start(["--limit", str(limit), "bash", "-c", HANGING_CTEST])
        try:
            out = read_until(proc, None, limit + DEADLINE)
            code = proc.wait(DEADLINE)
        finally:
            kill(proc)
        self.assertLess(time.monotonic() - began, limit + DEADLINE, out)
        self.assertNotEqual(code, 0, out)
        progress, _, why = out.partition("---- why it failed")
        self.assertIn("x.cpp:3: Failure", progress)
        self.assertIn("x.cpp:3: Failure", why)
        self.assertIn("still running at the limit:\n  Suite.Hangs\n", why)
        self.assertNotIn("Suite.Finishes", why.split("still running")[1])
        self.assertTrue(why.rstrip().endswith("ran out of its limit of 1 s and was ended"), out)
        # The run's whole process group was ended, its child included.
        child = int(progress.split("child ")[1].split()[0])
        self.assertTrue(gone(child), "the hanging case's child outlived the limit")

    def test_no_file_is_left_behind(self):
        with tempfile.TemporaryDirectory() as tmp:
            env = dict(os.environ, TMPDIR=tmp)
            runs = {
                "passing": ["bash", "-c", "echo fine"],
                "failing": ["bash", "-c", "echo 'x.cpp:1: Failure'; exit 1"],
                "out of time": ["--limit", "1", "bash", "-c", "sleep 30"],
            }
            for name, args in runs.items():
                run(args, env)
                self.assertEqual(os.listdir(tmp), [], name)
            proc = start(["bash", "-c", "echo started; sleep 30"], env)
            read_until(proc, "started")
            kill(proc)
            self.assertEqual(os.listdir(tmp), [], "killed")

    def test_exit_codes_and_where_the_why_lines_go(self):
        code, out = run(["bash", "-c", "echo one; printf two"])
        self.assertEqual((code, out.splitlines()), (0, ["one", "two"]))
        code, out = run(["bash", "-c", 'echo progress; echo "a.cpp:7: Failure"; echo detail; exit 3'])
        self.assertEqual(code, 3, out)
        self.assertEqual(out.splitlines(), [
            "progress", "a.cpp:7: Failure", "detail",
            "---- why it failed (repeated from its output above) ----",
            "a.cpp:7: Failure", "detail",
            "---- end of why ----"])

    def test_an_interrupt_ends_the_run_under_a_limit(self):
        proc = start(["--limit", "60", "bash", "-c", 'echo "run $$"; exec sleep 60'])
        try:
            out = read_until(proc, "\n")
            os.killpg(proc.pid, signal.SIGINT)
            self.assertTrue(gone(int(out.split()[1])), "the run outlived the interrupt")
        finally:
            kill(proc)


if __name__ == "__main__":
    unittest.main()
