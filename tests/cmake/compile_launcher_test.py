#!/usr/bin/env python3
"""The compile launcher: whether an object is dated back so that the next build compiles
it again, whatever language the compiler speaks, and what the user sees of the compile.
Usage: compile_launcher_test.py <compile-launcher.sh> <C compiler>"""

import os
import subprocess
import sys
import tempfile
import unittest

LAUNCHER, COMPILER = os.path.abspath(sys.argv[1]), sys.argv[2]

# A compiler speaking German, as a translated gcc does. It honours -o and -MF, and, as gcc
# does, removes both when a compile fails. SAYS picks what the compile tells.
STAND_IN = r"""#!/bin/sh
out= ; dep= ; werror= ; prev=
for arg do
  case $prev in -o) out=$arg ;; -MF) dep=$arg ;; esac
  [ "$arg" = -Werror ] && werror=1
  prev=$arg
done
fail() { echo "$1" >&2; rm -f "$out" "$dep"; exit 1; }
case $SAYS in
  warning)
    [ -n "$werror" ] && fail "x.c:2:7: Fehler: Variable »x« wird nicht verwendet [-Werror=unused-variable]"
    echo "x.c:2:7: Warnung: Variable »x« wird nicht verwendet [-Wunused-variable]" >&2 ;;
  note) echo "x.c:1:9: Anmerkung: »#pragma message: hallo«" >&2 ;;
  error) fail "x.c:2:1: Fehler: »y« ist nicht deklariert" ;;
esac
echo object > "$out"
echo "$out: x.c" > "$dep"
"""


def run_launcher(command, cwd, env_changes):
    env = dict(os.environ)
    env.pop("QV_WERROR", None)
    env.update(env_changes)
    return subprocess.run(["sh", LAUNCHER] + command, cwd=cwd, env=env, capture_output=True,
                          text=True)


class CompileLauncherTest(unittest.TestCase):
    def test_a_warned_object_is_dated_back_whatever_the_language(self):
        # says, QV_WERROR, exit status, object (None: none; True: dated back), output
        cases = [
            ("warning", "", 0, True, "Warnung: Variable »x« wird nicht verwendet"),
            ("note", "", 0, False, "Anmerkung: »#pragma message: hallo«"),
            ("quiet", "", 0, False, None),
            ("error", "", 1, None, "Fehler: »y« ist nicht deklariert"),
            ("warning", "1", 1, None, "Fehler: Variable »x« wird nicht verwendet"),
            ("quiet", "1", 0, False, None),
        ]
        for says, werror, status, dated, output in cases:
            with self.subTest(says=says, QV_WERROR=werror), tempfile.TemporaryDirectory() as tmp:
                compiler = os.path.join(tmp, "cc-de")
                with open(compiler, "w", encoding="utf-8") as f:
                    f.write(STAND_IN)
                os.chmod(compiler, 0o755)
                env = {"SAYS": says, "LANGUAGE": "de"}
                if werror:
                    env["QV_WERROR"] = werror
                done = run_launcher([compiler, "-c", "x.c", "-MD", "-MT", "x.o", "-MF", "x.o.d",
                                     "-o", "x.o"], tmp, env)
                self.assertEqual(done.returncode, status, done.stderr)
                obj = os.path.join(tmp, "x.o")
                if dated is None:
                    self.assertFalse(os.path.exists(obj))
                else:
                    self.assertEqual(os.stat(obj).st_mtime == 0, dated)
                    with open(obj + ".d", encoding="utf-8") as f:
                        self.assertEqual(f.read(), "x.o: x.c\n")
                    self.assertEqual(sorted(os.listdir(tmp)), ["cc-de", "x.o", "x.o.d"])
                # What the compiler said reaches the user once, as it said it.
                if output is None:
                    self.assertEqual(done.stderr, "")
                else:
                    self.assertEqual(done.stderr.count(output), 1, done.stderr)
                    self.assertEqual(done.stderr.count("\n"), 1, done.stderr)

    def test_the_builds_compiler(self):
        sources = {"warns.c": "int f(void) { int unused; return 0; }\n",
                   "clean.c": "int g(void) { return 0; }\n"}
        for name, text in sources.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                with open(os.path.join(tmp, name), "w", encoding="utf-8") as f:
                    f.write(text)
                os.mkdir(os.path.join(tmp, "o"))
                done = run_launcher([COMPILER, "-Wall", "-MD", "-MT", "o/x.o", "-MF", "o/x.o.d",
                                     "-o", "o/x.o", "-c", name], tmp, {})
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(os.stat(os.path.join(tmp, "o/x.o")).st_mtime == 0,
                                 name == "warns.c")
                self.assertEqual(sorted(os.listdir(os.path.join(tmp, "o"))), ["x.o", "x.o.d"])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
