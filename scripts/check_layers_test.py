#!/usr/bin/env python3
"""The layer check against copies of the tree with one fault each, and
against the tree itself. Run: python3 scripts/check_layers_test.py"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

# What each scratch tree adds at the end of one file, and what the check must
# then say; {line} is the line the addition lands on.
FAULTS = [
    ("a quoted include", "chart/ChartMath.cpp", '#include "evaluation/ZEM2_Auswerten.h"', [
        "chart -> evaluation: chart/ChartMath.cpp:{line} includes evaluation/ZEM2_Auswerten.h",
        "evaluation -> chart: evaluation/CMakeLists.txt:1 links chart",
        "chart includes evaluation without linking it: chart/ChartMath.cpp:{line}",
    ]),
    ("an include in angle brackets", "chart/MessChart.h", "#include <shell/Hauptfenster.h>", [
        "in a circle",
        "chart -> shell: chart/MessChart.h:{line} includes shell/Hauptfenster.h",
        "chart includes shell without linking it: chart/MessChart.h:{line}",
    ]),
    ("a link line", "chart/CMakeLists.txt", "target_link_libraries(chart PUBLIC acquisition)", [
        "chart -> acquisition: chart/CMakeLists.txt:{line} links acquisition",
        "acquisition -> chart: acquisition/CMakeLists.txt:1 links chart",
    ]),
    ("the umbrella header in the layer's lower half", "platform/runtime/text.cpp", '#include "platform/fw.h"', [
        "platform_runtime -> platform_gui: platform/runtime/text.cpp:{line} includes platform/fw.h",
        "platform_gui -> platform_runtime: platform/gui/CMakeLists.txt:2 links platform_runtime",
        "platform_runtime includes platform_gui without linking it",
    ]),
    ("a header of no library", "chart/ChartMath.h", '#include "tests/support/count.h"', [
        "chart/ChartMath.h:{line} includes tests/support/count.h, which belongs to no library",
    ]),
]


def run_check(tree):
    return subprocess.run([sys.executable, os.path.join(tree, "scripts", "check_layers.py")], cwd=tree,
                          capture_output=True, text=True)


def copy_tree(to):
    def skipped(folder, names):
        top = os.path.realpath(folder) == ROOT
        return [n for n in names if n == "__pycache__" or top and (n == ".git" or n.startswith("build"))]

    shutil.copytree(ROOT, to, ignore=skipped)


class CheckLayersTest(unittest.TestCase):
    def test_the_tree_passes(self):
        done = run_check(ROOT)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("no circle, every include linked", done.stdout)

    def test_each_fault_fails_naming_its_line(self):
        for what, path, addition, expected in FAULTS:
            with self.subTest(what), tempfile.TemporaryDirectory(prefix="vek_layers_tree_") as scratch:
                tree = os.path.join(scratch, "tree")
                copy_tree(tree)
                with open(os.path.join(tree, path), encoding="utf-8") as f:
                    text = f.read()
                if not text.endswith("\n"):
                    text += "\n"
                line = text.count("\n") + 1
                with open(os.path.join(tree, path), "w", encoding="utf-8") as f:
                    f.write(text + addition + "\n")
                done = run_check(tree)
                self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
                for message in expected:
                    self.assertIn(message.format(line=line), done.stderr)


if __name__ == "__main__":
    unittest.main()
