#!/usr/bin/env python3
"""The layer check against copies of the tree with one fault each, and
against the tree itself. Run: python3 scripts/check_layers_test.py"""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))


def swap_rows(a, b):
    """An edit of CONTRIBUTING.md: the table's rows of folders a and b swapped."""
    def edit(text):
        lines = text.split("\n")
        i, j = (next(k for k, line in enumerate(lines) if line.startswith(f"| `{f}` |")) for f in (a, b))
        lines[i], lines[j] = lines[j], lines[i]
        return "\n".join(lines)
    return edit


# What each scratch tree changes, file by file, and what the check must then
# say. A text is added at the end of its file (a new file is made); {line} is
# the line the first text lands on, {next} the line after it.
FAULTS = [
    ("a quoted include", [("chart/ChartMath.cpp", '#include "evaluation/ZEM2_Auswerten.h"')], [
        "chart -> evaluation: chart/ChartMath.cpp:{line} includes evaluation/ZEM2_Auswerten.h",
        "evaluation -> chart: evaluation/CMakeLists.txt:1 links chart",
        "chart includes evaluation without linking it: chart/ChartMath.cpp:{line}",
    ]),
    ("an include in angle brackets", [("chart/MessChart.h", "#include <shell/Hauptfenster.h>")], [
        "in a circle",
        "chart -> shell: chart/MessChart.h:{line} includes shell/Hauptfenster.h",
        "chart includes shell without linking it: chart/MessChart.h:{line}",
    ]),
    ("a link line", [("chart/CMakeLists.txt", "target_link_libraries(chart PUBLIC acquisition)")], [
        "chart -> acquisition: chart/CMakeLists.txt:{line} links acquisition",
        "acquisition -> chart: acquisition/CMakeLists.txt:1 links chart",
        "chart links acquisition, but CONTRIBUTING.md's table does not list acquisition above chart: "
        "chart/CMakeLists.txt:{line} links acquisition",
    ]),
    ("the umbrella header in the layer's lower half", [("platform/runtime/text.cpp", '#include "platform/fw.h"')], [
        "platform_runtime -> platform_gui: platform/runtime/text.cpp:{line} includes platform/fw.h",
        "platform_gui -> platform_runtime: platform/gui/CMakeLists.txt:2 links platform_runtime",
        "platform_runtime includes platform_gui without linking it",
    ]),
    ("a header of no library", [("chart/ChartMath.h", '#include "tests/support/count.h"')], [
        "chart/ChartMath.h:{line} includes tests/support/count.h, which belongs to no library",
    ]),
    # The builds other than the plain one: their build types and options.
    ("an include in the Debug build only", [
        ("chart/ChartMath.cpp", '#ifndef NDEBUG\n#include "evaluation/ZEM2_Auswerten.h"\n#endif')], [
        "these libraries depend on each other in a circle (in build-asan only):",
        "chart -> evaluation: chart/ChartMath.cpp:{next} includes evaluation/ZEM2_Auswerten.h",
        "chart includes evaluation without linking it: chart/ChartMath.cpp:{next} "
        "includes evaluation/ZEM2_Auswerten.h (in build-asan only)",
    ]),
    ("an include under the sanitizers only", [
        ("chart/ChartMath.cpp", '#ifdef __SANITIZE_ADDRESS__\n#include "evaluation/ZEM2_Auswerten.h"\n#endif')], [
        "chart -> evaluation: chart/ChartMath.cpp:{next} includes evaluation/ZEM2_Auswerten.h",
        "chart includes evaluation without linking it: chart/ChartMath.cpp:{next} "
        "includes evaluation/ZEM2_Auswerten.h (in build-asan only)",
    ]),
    ("an include with the ucontext switch only", [
        ("chart/ChartMath.cpp", '#ifdef FW_UCONTEXT_SWITCH\n#include "evaluation/ZEM2_Auswerten.h"\n#endif')], [
        "chart -> evaluation: chart/ChartMath.cpp:{next} includes evaluation/ZEM2_Auswerten.h",
        "chart includes evaluation without linking it: chart/ChartMath.cpp:{next} "
        "includes evaluation/ZEM2_Auswerten.h (in build-ucontext only)",
    ]),
    ("a link in the Debug build only", [
        ("chart/CMakeLists.txt", "target_link_libraries(chart PUBLIC $<$<CONFIG:Debug>:acquisition>)")], [
        "these libraries depend on each other in a circle (in build-asan only):",
        "chart -> acquisition: chart/CMakeLists.txt:{line} links acquisition",
    ]),
    ("a link with the ucontext switch only", [
        ("chart/CMakeLists.txt", "if(VEK_UCONTEXT_SWITCH)\n  target_link_libraries(chart PUBLIC acquisition)\nendif()")], [
        "these libraries depend on each other in a circle (in build-ucontext only):",
        "chart -> acquisition: chart/CMakeLists.txt:{next} links acquisition",
    ]),
    # Links made otherwise than by a plain target_link_libraries.
    ("a link through set_property", [
        ("fileformer/CMakeLists.txt", "set_property(TARGET fileformer APPEND PROPERTY INTERFACE_LINK_LIBRARIES shell)")], [
        "fileformer -> shell: fileformer/CMakeLists.txt:{line} links shell",
        "fileformer links shell, but CONTRIBUTING.md's table does not list shell above fileformer: "
        "fileformer/CMakeLists.txt:{line} links shell",
    ]),
    ("a link up the table through a generator expression", [
        ("chart/CMakeLists.txt", "target_link_libraries(chart PRIVATE $<BUILD_INTERFACE:fileformer>)")], [
        "chart links fileformer, but CONTRIBUTING.md's table does not list fileformer above chart: "
        "chart/CMakeLists.txt:{line} links fileformer",
    ]),
    # The build against CONTRIBUTING.md's table.
    ("a library in a folder the table does not list", [
        ("export/CMakeLists.txt", "vek_folder_library(export LINKS shell_globals)"),
        ("export/Export.cpp", '#include "shell/globals/Module1.h"'),
        ("CMakeLists.txt", "add_subdirectory(export)"),
    ], [
        "the library export (export/CMakeLists.txt:{line}) lies in export, "
        "a folder CONTRIBUTING.md's table does not list",
    ]),
    ("the table's rows in an order the links do not keep", [("CONTRIBUTING.md", swap_rows("chart", "acquisition"))], [
        "acquisition links chart, but CONTRIBUTING.md's table does not list chart above acquisition: "
        "acquisition/CMakeLists.txt:1 links chart",
    ]),
    ("Qt in an application folder", [("chart/ChartMath.cpp", "#include <QWidget>")], [
        "chart: chart/ChartMath.cpp:{line} includes QtWidgets/QWidget, a header of Qt; only platform/ touches Qt",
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


def apply(tree, edits):
    """Makes the edits; answers the line the first added text lands on."""
    first = None
    for path, change in edits:
        full = os.path.join(tree, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        text = ""
        if os.path.exists(full):
            with open(full, encoding="utf-8") as f:
                text = f.read()
        if callable(change):
            changed = change(text)
            assert changed != text, f"the edit of {path} changed nothing"
        else:
            if text and not text.endswith("\n"):
                text += "\n"
            if first is None:
                first = text.count("\n") + 1
            changed = text + change + "\n"
        with open(full, "w", encoding="utf-8") as f:
            f.write(changed)
    return first


class CheckLayersTest(unittest.TestCase):
    def test_the_tree_passes(self):
        done = run_check(ROOT)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("no circle, every include linked", done.stdout)

    def test_each_fault_fails_naming_its_line(self):
        # Each case configures every CI build of its own tree: they run side by side.
        def check(fault):
            _, edits, _ = fault
            with tempfile.TemporaryDirectory(prefix="vek_layers_tree_") as scratch:
                tree = os.path.join(scratch, "tree")
                copy_tree(tree)
                line = apply(tree, edits)
                return line, run_check(tree)

        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            results = list(pool.map(check, FAULTS))
        for (what, _, expected), (line, done) in zip(FAULTS, results):
            with self.subTest(what):
                self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
                for message in expected:
                    self.assertIn(message.format(line=line, next=(line or 0) + 1), done.stderr)

    def test_the_script_makes_only_the_builds_the_check_reads(self):
        # Every build scripts/test.sh makes takes its options from
        # scripts/ci_builds.txt, which the check reads.
        with open(os.path.join(ROOT, "scripts", "test.sh"), encoding="utf-8") as f:
            script = f.read()
        configures = re.findall(r"^.*\bcmake -S\b.*$", script, re.M)
        self.assertEqual(len(configures), 1, configures)
        self.assertIn('"${options[@]}"', configures[0])


if __name__ == "__main__":
    unittest.main()
