#!/usr/bin/env python3
"""The dependency check on small made-up trees: each rule it enforces is broken once."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                     "check-deps.py")


def make_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


# A sound little tree: two platform layers, one app library, a test.
SOUND = {
    "platform/foundation/CMakeLists.txt": "qv_glob_library(kit_foundation DEPS Threads::Threads)\n",
    "platform/foundation/Value.h": "#pragma once\n",
    "platform/foundation/Value.cpp": '#include "platform/foundation/Value.h"\n',
    "platform/ui/CMakeLists.txt": "qv_glob_library(kit_ui DEPS kit_foundation PkgConfig::CAIRO)\n",
    "platform/ui/View.h": '#pragma once\n#include "platform/foundation/Value.h"\n',
    "platform/ui/View.cpp": '#include "platform/ui/View.h"\n',
    "app/base/CMakeLists.txt": "qv_glob_library(app_base DEPS kit_foundation)\n",
    "app/base/Store.cpp": '#include "platform/foundation/Value.h"\n',
    "app/frame/CMakeLists.txt": "# the drawing half\nqv_glob_library(app_frame DEPS app_base kit_ui)\n",
    "app/frame/Skin.h": '#pragma once\n#include "platform/ui/View.h"\n',
    "app/frame/Skin.cpp": '#include "app/frame/Skin.h"\n\n#include "app/base/Store.cpp"\n',
    "tests/support/CMakeLists.txt": "add_library(qv_test_support STATIC TestEnv.cpp)\n"
                                    "target_link_libraries(qv_test_support PUBLIC kit_foundation)\n",
    "tests/support/TestEnv.h": "#pragma once\n",
    "tests/support/TestEnv.cpp": '#include "tests/support/TestEnv.h"\n',
    "tests/app/frame/CMakeLists.txt": "qv_test(app_frame_tests\n  SOURCES SkinTest.cpp\n"
                                      "  DEPS app_frame)\n",
    "tests/app/frame/SkinTest.cpp": '#include "app/frame/Skin.h"\n#include "FrameFixture.h"\n'
                                    '#include "platform/foundation/Value.h"\n',
    "tests/app/frame/FrameFixture.h": '#pragma once\n#include "tests/support/TestEnv.h"\n',
}


class CheckDepsTest(unittest.TestCase):
    def run_check(self, changes):
        with tempfile.TemporaryDirectory() as root:
            tree = dict(SOUND)
            tree.update(changes)
            make_tree(root, {k: v for k, v in tree.items() if v is not None})
            done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
            return done.returncode, done.stdout

    def test_sound_tree_passes(self):
        code, out = self.run_check({})
        self.assertEqual(code, 0, out)

    def test_a_feature_may_use_a_sibling_for_a_named_use_and_anything_below(self):
        code, out = self.run_check({
            "app/album/Viewer.h": "#pragma once\n",
            "app/collage/Picker.cpp": '#include "app/album/Viewer.h"\n#include "app/frame/Skin.h"\n',
            "app/main.cpp": '#include "app/collage/Picker.cpp"\n'})
        self.assertEqual(code, 0, out)

    def test_each_broken_rule_is_reported_at_its_line(self):
        cases = [
            ("platform includes the app",
             {"platform/ui/View.cpp": '#include "platform/ui/View.h"\n#include "app/base/Store.cpp"\n'},
             "platform/ui/View.cpp:2: platform/ includes the app"),
            ("a lower layer includes a higher one",
             {"platform/foundation/Value.cpp": '\n#include "platform/ui/View.h"\n'},
             "platform/foundation/Value.cpp:2: platform/foundation includes platform/ui/View.h"),
            ("a product library includes tests",
             {"app/base/Store.cpp": '#include "tests/support/TestEnv.h"\n'},
             "app/base/Store.cpp:1: app/ includes tests/support/TestEnv.h"),
            ("a use reached only transitively",
             {"app/frame/Skin.h": '#pragma once\n#include "platform/ui/View.h"\n'
                                  '#include "platform/foundation/Value.h"\n'},
             "app/frame/Skin.h:3: app_frame includes platform/foundation/Value.h of kit_foundation "
             "but does not declare kit_foundation"),
            ("a declared library nobody includes",
             {"app/frame/CMakeLists.txt": "# the drawing half\n"
                                          "qv_glob_library(app_frame DEPS app_base kit_ui kit_foundation)\n",
              "app/frame/Skin.cpp": '#include "app/frame/Skin.h"\n'},
             "app/frame/CMakeLists.txt:2: app_frame declares app_base but none of its files"),
            ("a test including what it does not link",
             {"tests/app/frame/FrameFixture.h": '#pragma once\n\n#include "app/base/Other.h"\n',
              "app/base/Other.h": "#pragma once\n",
              "tests/app/frame/CMakeLists.txt": "qv_test(app_frame_tests SOURCES SkinTest.cpp "
                                                "DEPS kit_ui)\n",
              "tests/app/frame/SkinTest.cpp": '#include "FrameFixture.h"\n'},
             "tests/app/frame/FrameFixture.h:3: app_frame_tests includes app/base/Other.h of "
             "app_base but does not link app_base"),
            ("an app folder includes one of a higher rank",
             {"app/frame/Skin.cpp": '#include "app/frame/Skin.h"\n\n#include "app/base/Store.cpp"\n',
              "app/services/Feedback.h": "#pragma once\n",
              "app/base/Store.cpp": '#include "platform/foundation/Value.h"\n'
                                    '#include "app/services/Feedback.h"\n'},
             "app/base/Store.cpp:2: app/base includes app/services/Feedback.h of a higher rank"),
            ("a feature includes a sibling for no use it names",
             {"app/collage/Style.h": "#pragma once\n",
              "app/album/Viewer.cpp": '#include "app/collage/Style.h"\n'},
             "app/album/Viewer.cpp:1: feature app/album includes app/collage/Style.h of feature "
             "app/collage for no use it names"),
            ("an app folder without a rank",
             {"app/gadgets/Gadget.cpp": '#include "app/frame/Skin.h"\n'},
             "app/gadgets/Gadget.cpp:1: app/gadgets has no rank"),
            ("a cycle of libraries",
             {"app/base/CMakeLists.txt": "qv_glob_library(app_base DEPS kit_foundation app_frame)\n",
              "app/base/Store.cpp": '#include "platform/foundation/Value.h"\n'
                                    '#include "app/frame/Skin.h"\n'},
             "library cycle: app_base -> app_frame -> app_base"),
        ]
        for what, changes, expected in cases:
            with self.subTest(what):
                code, out = self.run_check(changes)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)


if __name__ == "__main__":
    unittest.main()
