#!/usr/bin/env python3
"""Fails when the folder libraries depend on each other in a circle.

Each folder with a vek_folder_library(...) line in its CMakeLists.txt is one
library; its files belong to the nearest such folder above them. A library
depends on another when it names it after LINKS, or when one of its files
includes a header of the other. A circle is printed edge by edge, each with
the line that makes it, and the exit status is 1. An include of a library that
is not linked, directly or through the libraries below, fails too.
"""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SKIP = {".git", "tests", "bench", "app", "scripts", "cmake"}
LIBRARY = re.compile(r"vek_folder_library\(\s*(\w+)([^)]*)\)")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def libraries():
    """Folder (relative to the root) -> (name, names after LINKS, CMakeLists path)."""
    found = {}
    for folder, dirs, files in os.walk(ROOT):
        rel = os.path.relpath(folder, ROOT)
        dirs[:] = [d for d in dirs if not (rel == "." and (d in SKIP or d.startswith("build")))]
        if "CMakeLists.txt" not in files:
            continue
        path = os.path.join(folder, "CMakeLists.txt")
        with open(path, encoding="utf-8") as f:
            text = re.sub(r"#.*", "", f.read())
        for name, rest in LIBRARY.findall(text):
            words = rest.split()
            links = words[words.index("LINKS") + 1:] if "LINKS" in words else []
            found[rel] = (name, links, os.path.relpath(path, ROOT))
    return found


def owner(rel_path, folders):
    """The library whose folder holds rel_path, or None."""
    best = None
    for folder in folders:
        if rel_path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def edges(found):
    """(from, to) -> the reason, for every dependency between two libraries."""
    names = {name for name, _, _ in found.values()}
    result = {}
    for folder, (name, links, cmake_path) in found.items():
        for link in links:
            if link in names and link != name:
                result.setdefault((name, link), f"{cmake_path} links {link}")
    for folder, (name, _, _) in found.items():
        for sub, _, files in os.walk(os.path.join(ROOT, folder)):
            for file_name in sorted(files):
                if not file_name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(sub, file_name), ROOT)
                if owner(path, found) != folder:
                    continue
                with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m or not os.path.isfile(os.path.join(ROOT, m.group(1))):
                            continue
                        target = owner(m.group(1), found)
                        if target is None or found[target][0] == name:
                            continue
                        result.setdefault((name, found[target][0]), f'{path}:{number} includes "{m.group(1)}"')
    return result


def find_circle(graph):
    """One circle as a list of libraries (first == last), or None."""
    state = {}

    def visit(node, path):
        state[node] = "open"
        path.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                circle = visit(nxt, path)
                if circle:
                    return circle
        path.pop()
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            circle = visit(node, [])
            if circle:
                return circle
    return None


def main():
    found = libraries()
    deps = edges(found)
    graph = {}
    for a, b in deps:
        graph.setdefault(a, set()).add(b)
    circle = find_circle(graph)
    if circle:
        print("check_layers: the folder libraries depend on each other in a circle:", file=sys.stderr)
        for a, b in zip(circle, circle[1:]):
            print(f"  {a} -> {b}: {deps[(a, b)]}", file=sys.stderr)
        return 1

    links = {name: {l for l in ls} for name, ls, _ in found.values()}

    def below(name, seen=None):
        seen = set() if seen is None else seen
        for link in links.get(name, ()):
            if link not in seen:
                seen.add(link)
                below(link, seen)
        return seen

    unlinked = [(a, b, why) for (a, b), why in sorted(deps.items()) if b not in below(a)]
    for a, b, why in unlinked:
        print(f"check_layers: {a} uses {b} without linking it: {why}", file=sys.stderr)
    if unlinked:
        return 1
    print(f"check_layers: {len(found)} folder libraries, no circle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
