#!/usr/bin/env python3
"""Fails when the libraries depend on each other in a circle, or when one
includes a header of a library it does not link.

It reads the build, not the sources' text. A scratch configuration of the
tree, in a temporary folder of its own, gives the links between the targets
(`cmake --graphviz`), the line that makes each of them (CMake's trace), and
each target's files (CMake's file API). The compiler's preprocessor, run with
the flags of compile_commands.json on every file of every target, headers
too, gives each include as the compiler resolves it, quoted or in angle
brackets, with its line.

A file belongs to the target whose sources list it: a folder library lists
every file of its folder, and a header anywhere else belongs to no library
until a CMakeLists.txt adds it to one. A library may include no file of the
tree that belongs to no library; an executable's own helpers are looked
through. A circle is printed edge by edge, each with the file and line that
makes it; the exit status is then 1, as for every other fault found.

Run without arguments; the tree is the one this script lies in.
"""
import concurrent.futures
import glob
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
LIBRARY_TYPES = {"STATIC_LIBRARY", "SHARED_LIBRARY", "OBJECT_LIBRARY", "MODULE_LIBRARY", "INTERFACE_LIBRARY"}
MARKER = re.compile(rb'^# (\d+) "((?:[^"\\]|\\.)*)"([ 0-9]*)$', re.M)
DOT_NODE = re.compile(r'^\s*"(node\d+)" \[ label = "((?:[^"\\]|\\.)*)"', re.M)
DOT_EDGE = re.compile(r'^\s*"(node\d+)" -> "(node\d+)"', re.M)


class Fault(Exception):
    """The tree could not be read; the message says why."""


def in_tree(path):
    """The path relative to the root when it lies inside the tree, else None."""
    real = os.path.realpath(path)
    return os.path.relpath(real, ROOT) if real.startswith(ROOT + os.sep) else None


def configure(build):
    """A scratch configuration of the tree in build: the file API asked for
    the code model, graphviz for the links, a trace for where they are made."""
    os.makedirs(os.path.join(build, ".cmake", "api", "v1", "query"))
    open(os.path.join(build, ".cmake", "api", "v1", "query", "codemodel-v2"), "w").close()
    command = ["cmake", "-S", ROOT, "-B", build, "-G", "Ninja", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON",
               "-DVEK_BUILD_TESTS=ON", "-DVEK_BUILD_BENCH=ON", "--graphviz=" + os.path.join(build, "graph", "links.dot"),
               "--trace-expand", "--trace-format=json-v1", "--trace-redirect=" + os.path.join(build, "trace.json")]
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        raise Fault("CMake could not configure the tree:\n" + done.stdout + done.stderr)


class Target:
    def __init__(self, data):
        self.name = data["name"]
        self.library = data["type"] in LIBRARY_TYPES
        sources = [(in_tree(os.path.join(ROOT, s["path"])), "compileGroupIndex" in s) for s in data.get("sources", [])]
        self.files = [f for f, _ in sources if f]
        self.compiled = [f for f, compiled in sources if f and compiled]


def read_code_model(build):
    reply = os.path.join(build, ".cmake", "api", "v1", "reply")
    index = sorted(glob.glob(os.path.join(reply, "index-*.json")))
    if not index:
        raise Fault("CMake wrote no file API reply")
    with open(index[-1], encoding="utf-8") as f:
        model_file = json.load(f)["reply"]["codemodel-v2"]["jsonFile"]
    with open(os.path.join(reply, model_file), encoding="utf-8") as f:
        model = json.load(f)
    targets = {}
    for entry in model["configurations"][0]["targets"]:
        with open(os.path.join(reply, entry["jsonFile"]), encoding="utf-8") as f:
            target = Target(json.load(f))
        targets[target.name] = target
    return targets


def read_links(build, targets):
    """The direct links between targets of the tree: name -> set of names."""
    with open(os.path.join(build, "graph", "links.dot"), encoding="utf-8") as f:
        dot = f.read()
    names = {node: label for node, label in DOT_NODE.findall(dot)}
    links = {name: set() for name in targets}
    for a, b in DOT_EDGE.findall(dot):
        if names.get(a) in targets and names.get(b) in targets:
            links[names[a]].add(names[b])
    return links


def read_link_lines(build):
    """(target, linked name) -> "file:line" of the target_link_libraries that
    made the link, as the directory's own CMakeLists.txt calls it (a link made
    inside a function names the line that called the function)."""
    lines, latest = {}, {}
    with open(os.path.join(build, "trace.json"), encoding="utf-8") as f:
        for text in f:
            e = json.loads(text)
            if "cmd" not in e:
                continue
            latest[e["global_frame"]] = e
            if e["cmd"].lower() != "target_link_libraries" or not e["args"]:
                continue
            caller = latest.get(e["global_frame"] - e["frame"] + 1, e)
            where = in_tree(caller["file"])
            if not where:
                continue
            for arg in e["args"][1:]:
                for name in arg.split(";"):
                    lines.setdefault((e["args"][0], name), f'{where}:{caller["line"]}')
    return lines


def compile_commands(build):
    """(source path in the tree, target name) -> (folder, arguments)."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    commands = {}
    for e in entries:
        path = in_tree(os.path.join(e["directory"], e["file"]))
        args = e["arguments"] if "arguments" in e else shlex.split(e["command"])
        out = args[args.index("-o") + 1] if "-o" in args else ""
        target = re.search(r"CMakeFiles/([^/]+)\.dir/", out)
        if path and target:
            commands[(path, target.group(1))] = (e["directory"], args)
    return commands


def preprocess_command(args, source):
    """The compile command turned into one that preprocesses source."""
    result, skip = [], False
    for a in args:
        if skip:
            skip = False
        elif a in ("-o", "-c", "-MF", "-MT", "-MQ"):
            skip = True  # the object, the compiled file, the dependency file
        elif a not in ("-MD", "-MMD"):
            result.append(a)
    return result + ["-E", "-x", "c++", os.path.join(ROOT, source)]


def unescape(name):
    return re.sub(rb"\\(.)", rb"\1", name).decode("utf-8", "surrogateescape")


def includes_of(job):
    """Every include the preprocessor followed in one file and in the files it
    pulled in: (includer, line, included), both inside the tree."""
    folder, command, source = job
    done = subprocess.run(command, cwd=folder, capture_output=True)
    if done.returncode != 0:
        raise Fault(f"the preprocessor failed on {source}:\n" + done.stderr.decode("utf-8", "replace"))
    found = set()
    stack = []
    for m in MARKER.finditer(done.stdout):
        line, name, flags = int(m.group(1)), unescape(m.group(2)), m.group(3).split()
        if b"1" in flags:
            stack.append(name)
        elif b"2" in flags:
            # Back in the includer, on the line after the #include.
            included = stack.pop() if len(stack) > 1 else None
            if stack:
                stack[-1] = name
            if included and not name.startswith("<") and not included.startswith("<"):
                a, b = in_tree(os.path.join(folder, name)), in_tree(os.path.join(folder, included))
                if a and b:
                    found.add((a, line - 1, b))
        elif stack:
            stack[-1] = name
        else:
            stack.append(name)
    return found


def all_includes(targets, commands):
    jobs = {}
    for t in targets.values():
        own = [c for c in t.compiled if (c, t.name) in commands]
        if not own:
            continue
        folder, args = commands[(own[0], t.name)]
        for f in t.files:
            if (f, t.name) in commands:
                folder_f, args_f = commands[(f, t.name)]
                jobs[(f, t.name)] = (folder_f, preprocess_command(args_f, f), f)
            elif f.endswith((".h", ".hpp", ".hh", ".hxx")):
                jobs[(f, t.name)] = (folder, preprocess_command(args, f), f)
    workers = min(8, len(os.sched_getaffinity(0)))
    edges = set()
    with concurrent.futures.ProcessPoolExecutor(workers) as pool:
        for found in pool.map(includes_of, jobs.values()):
            edges |= found
    return edges


def owners(targets):
    """File -> the target it belongs to; a library before an executable."""
    owner, faults = {}, []
    for t in sorted(targets.values(), key=lambda t: (not t.library, t.name)):
        for f in t.files:
            if f not in owner:
                owner[f] = t
            elif t.library and owner[f].library:
                faults.append(f"{f} belongs to two libraries, {owner[f].name} and {t.name}")
    return owner, faults


def target_edges(file_edges, owner):
    """(from, to) -> why, for every include of one target's file in another's,
    files of no target looked through; and the faults of libraries that
    include such a file."""
    by_includer = {}
    for a, line, b in sorted(file_edges):
        by_includer.setdefault(a, []).append((line, b))
    result, faults = {}, []
    for start in sorted(by_includer):
        if start not in owner:
            continue
        src = owner[start]
        seen = {start}
        todo = [(start, [])]
        while todo:
            here, chain = todo.pop()
            for line, b in by_includer.get(here, ()):
                why = chain + [f"{here}:{line} includes {b}"]
                if b in owner:
                    if owner[b] is not src:
                        result.setdefault((src.name, owner[b].name), "; ".join(why))
                elif src.library:
                    faults.append(f"{src.name}: {why[-1]}, which belongs to no library")
                elif b not in seen:
                    seen.add(b)
                    todo.append((b, why))
    return result, faults


def find_circles(graph):
    """One shortest circle (first == last) through each group of targets that
    reach each other."""
    index, low, on_stack, stack, groups, counter = {}, {}, set(), [], [], [0]

    def strongconnect(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                strongconnect(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = set()
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.add(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(group)

    for v in sorted(graph):
        if v not in index:
            strongconnect(v)
    circles = []
    for group in groups:
        best = None
        for start in sorted(group):
            # Breadth first from start back to it, inside the group.
            paths, frontier = {start: [start]}, [start]
            while frontier and (best is None or len(paths[frontier[0]]) < len(best)):
                nxt = []
                for v in frontier:
                    for w in sorted(graph.get(v, ())):
                        if w == start and (best is None or len(paths[v]) + 1 < len(best)):
                            best = paths[v] + [start]
                        elif w in group and w not in paths:
                            paths[w] = paths[v] + [w]
                            nxt.append(w)
                frontier = nxt
        circles.append(best)
    return circles


def check():
    build = tempfile.mkdtemp(prefix="vek_layers_")
    try:
        configure(build)
        targets = read_code_model(build)
        links = read_links(build, targets)
        link_lines = read_link_lines(build)
        file_edges = all_includes(targets, compile_commands(build))
    finally:
        shutil.rmtree(build, ignore_errors=True)

    owner, faults = owners(targets)
    includes, stray = target_edges(file_edges, owner)
    faults += stray

    def link_why(a, b):
        line = link_lines.get((a, b))
        return f"{line} links {b}" if line else f"links {b}"

    graph = {name: set(links[name]) for name in targets}
    for a, b in includes:
        graph[a].add(b)
    for circle in find_circles(graph):
        faults.append("these libraries depend on each other in a circle:")
        for a, b in zip(circle, circle[1:]):
            faults.append(f"  {a} -> {b}: " + (link_why(a, b) if b in links[a] else includes[(a, b)]))

    def linked(name):
        seen, todo = set(), [name]
        while todo:
            for b in links[todo.pop()]:
                if b not in seen:
                    seen.add(b)
                    todo.append(b)
        return seen

    for (a, b), why in sorted(includes.items()):
        if b not in linked(a):
            faults.append(f"{a} includes {b} without linking it: {why}")

    if faults:
        for fault in faults:
            print("check_layers: " + fault if not fault.startswith("  ") else fault, file=sys.stderr)
        return 1
    libraries = sum(t.library for t in targets.values())
    print(f"check_layers: {libraries} libraries and {len(targets) - libraries} programs, "
          f"{len(file_edges)} includes, no circle, every include linked")
    return 0


def main():
    try:
        return check()
    except Fault as fault:
        print(f"check_layers: {fault}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
