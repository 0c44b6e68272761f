#!/usr/bin/env python3
"""Holds the build against CONTRIBUTING.md's table of folders. Fails when the
libraries depend on each other in a circle, when one includes a header of a
library it does not link, when a library lies in a folder the table does not
list or links a library whose folder the table lists after its own, and when
a library outside platform/ includes a header of Qt.

It reads the builds, not the sources' text, and every build CI makes:
scripts/ci_builds.txt lists them, and their build types and options decide
which files include which and which libraries link which. A scratch
configuration of each, in a temporary folder of its own, gives the links
between the targets (`cmake --graphviz`), the line that makes each of them
(CMake's trace: target_link_libraries, set_property, set_target_properties,
link_libraries, a name inside a generator expression too), and each target's
files and folder (CMake's file API). The compiler's preprocessor, run with
the flags of compile_commands.json on every file of every target, headers
too, gives each include as the compiler resolves it, quoted or in angle
brackets, with its line.

A file belongs to the target whose sources list it: a folder library lists
every file of its folder, and a header anywhere else belongs to no library
until a CMakeLists.txt adds it to one. A library may include no file of the
tree that belongs to no library; an executable's own helpers are looked
through. A circle is printed edge by edge, each with the file and line that
makes it; a fault that only some builds have names them. The exit status is
then 1, as for every other fault found.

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
BUILDS = os.path.join(ROOT, "scripts", "ci_builds.txt")
TABLE = os.path.join(ROOT, "CONTRIBUTING.md")
TABLE_SECTION = "## Where code lives"
TABLE_ROW = re.compile(r"^\| `([^`]+)` \|", re.M)
LIBRARY_TYPES = {"STATIC_LIBRARY", "SHARED_LIBRARY", "OBJECT_LIBRARY", "MODULE_LIBRARY", "INTERFACE_LIBRARY"}
LINK_PROPERTIES = {"LINK_LIBRARIES", "INTERFACE_LINK_LIBRARIES"}
# The names in a link argument, a generator expression's among them.
LINK_NAME = re.compile(r"[^\s$<>:;,]+(?:::[^\s$<>:;,]+)*")
MARKER = re.compile(rb'^# (\d+) "((?:[^"\\]|\\.)*)"([ 0-9]*)$', re.M)
DOT_NODE = re.compile(r'^\s*"(node\d+)" \[ label = "((?:[^"\\]|\\.)*)"', re.M)
DOT_EDGE = re.compile(r'^\s*"(node\d+)" -> "(node\d+)"', re.M)


class Fault(Exception):
    """The tree could not be read; the message says why."""


def in_tree(path):
    """The path relative to the root when it lies inside the tree, else None."""
    real = os.path.realpath(path)
    return os.path.relpath(real, ROOT) if real.startswith(ROOT + os.sep) else None


def read_builds():
    """[(folder name, CMake options)] of the builds CI makes."""
    builds = []
    with open(BUILDS, encoding="utf-8") as f:
        for text in f:
            words = shlex.split(text, comments=True)
            if words:
                builds.append((words[0], words[1:]))
    if not builds:
        raise Fault(f"{os.path.relpath(BUILDS, ROOT)} lists no build")
    return builds


def read_table():
    """The folders of CONTRIBUTING.md's table, in its order."""
    with open(TABLE, encoding="utf-8") as f:
        text = f.read()
    if TABLE_SECTION not in text:
        raise Fault(f'CONTRIBUTING.md has no section "{TABLE_SECTION[3:]}"')
    rows = TABLE_ROW.findall(text.split(TABLE_SECTION, 1)[1].split("\n## ", 1)[0])
    if not rows:
        raise Fault(f'CONTRIBUTING.md\'s section "{TABLE_SECTION[3:]}" has no table of folders')
    return rows


def configure(build, options):
    """A scratch configuration of the tree in build: the file API asked for
    the code model, graphviz for the links, a trace for where they are made."""
    os.makedirs(os.path.join(build, ".cmake", "api", "v1", "query"))
    open(os.path.join(build, ".cmake", "api", "v1", "query", "codemodel-v2"), "w").close()
    command = ["cmake", "-S", ROOT, "-B", build, "-G", "Ninja", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON", *options,
               "--graphviz=" + os.path.join(build, "graph", "links.dot"),
               "--trace-expand", "--trace-format=json-v1", "--trace-redirect=" + os.path.join(build, "trace.json")]
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        raise Fault(f"CMake could not configure the tree as {os.path.basename(build)}:\n" + done.stdout + done.stderr)


def outermost(graph, node):
    """ "file:line" of the outermost call in a file API backtrace: the line of
    the directory's own CMakeLists.txt, not of the function it called."""
    where = None
    while node is not None:
        n = graph["nodes"][node]
        path = in_tree(os.path.join(ROOT, graph["files"][n["file"]]))
        if "line" in n and path:
            where = f'{path}:{n["line"]}'
        node = n.get("parent")
    return where


class Target:
    def __init__(self, data):
        self.name = data["name"]
        self.library = data["type"] in LIBRARY_TYPES
        self.folder = data["paths"]["source"]
        self.made = outermost(data["backtraceGraph"], data.get("backtrace"))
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


def links_made(command, args):
    """(target, link argument) of each link a command may make; target None
    for link_libraries, which links every target made after it."""
    command = command.lower()
    if command == "target_link_libraries" and args:
        return [(args[0], a) for a in args[1:]]
    if command == "set_property" and "TARGET" in args and "PROPERTY" in args:
        at = args.index("PROPERTY")
        if at + 1 < len(args) and args[at + 1] in LINK_PROPERTIES:
            targets = [t for t in args[args.index("TARGET") + 1:at] if t not in ("APPEND", "APPEND_STRING")]
            return [(t, a) for t in targets for a in args[at + 2:]]
    if command == "set_target_properties" and "PROPERTIES" in args:
        at = args.index("PROPERTIES")
        pairs = args[at + 1:]
        return [(t, a) for t in args[:at] for p, a in zip(pairs[::2], pairs[1::2]) if p in LINK_PROPERTIES]
    if command == "link_libraries":
        return [(None, a) for a in args]
    return []


def read_link_lines(build):
    """(target, linked name) -> "file:line" of the command that made the link,
    as the directory's own CMakeLists.txt calls it (a link made inside a
    function names the line that called the function)."""
    lines, latest = {}, {}
    with open(os.path.join(build, "trace.json"), encoding="utf-8") as f:
        for text in f:
            e = json.loads(text)
            if "cmd" not in e:
                continue
            latest[e["global_frame"]] = e
            made = links_made(e["cmd"], e["args"])
            if not made:
                continue
            caller = latest.get(e["global_frame"] - e["frame"] + 1, e)
            where = in_tree(caller["file"])
            if not where:
                continue
            for target, arg in made:
                for name in LINK_NAME.findall(arg):
                    lines.setdefault((target, name), f'{where}:{caller["line"]}')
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


QT_FOLDERS = {}  # folder -> whether it is Qt's include folder


def qt_header(path):
    """The header's name below Qt's include folder ("QtWidgets/QWidget") when
    it is one of Qt's, else None. Qt's include folder holds
    QtCore/qtcoreversion.h."""
    real = os.path.realpath(path)
    folder = os.path.dirname(real)
    while True:
        if folder not in QT_FOLDERS:
            QT_FOLDERS[folder] = os.path.isfile(os.path.join(folder, "QtCore", "qtcoreversion.h"))
        if QT_FOLDERS[folder]:
            return os.path.relpath(real, folder)
        parent = os.path.dirname(folder)
        if parent == folder:
            return None
        folder = parent


def includes_of(job):
    """Every include the preprocessor followed in one file and in the files it
    pulled in: (includer, line, included), both inside the tree; and the
    includes of Qt's headers by files of the tree: (includer, line, name)."""
    folder, command, source, build = job
    done = subprocess.run(command, cwd=folder, capture_output=True)
    if done.returncode != 0:
        raise Fault(f"the preprocessor failed on {source} in {build}:\n" + done.stderr.decode("utf-8", "replace"))
    found, qt = set(), set()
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
                elif a and not b:
                    header = qt_header(os.path.join(folder, included))
                    if header:
                        qt.add((a, line - 1, header))
        elif stack:
            stack[-1] = name
        else:
            stack.append(name)
    return found, qt


class Build:
    """What one configuration of the tree holds."""

    def __init__(self, name, folder):
        self.name = name
        self.targets = read_code_model(folder)
        self.links = read_links(folder, self.targets)
        self.link_lines = read_link_lines(folder)
        self.commands = compile_commands(folder)
        self.file_edges, self.qt_includes = set(), set()

    def include_jobs(self):
        """The preprocessor's runs: one for each file of each target, a header
        with the flags of its target's first compiled file."""
        jobs = {}
        for t in self.targets.values():
            own = [c for c in t.compiled if (c, t.name) in self.commands]
            if not own:
                continue
            folder, args = self.commands[(own[0], t.name)]
            for f in t.files:
                if (f, t.name) in self.commands:
                    folder_f, args_f = self.commands[(f, t.name)]
                    jobs[(f, t.name)] = (folder_f, preprocess_command(args_f, f), f, self.name)
                elif f.endswith((".h", ".hpp", ".hh", ".hxx")):
                    jobs[(f, t.name)] = (folder, preprocess_command(args, f), f, self.name)
        return list(jobs.values())

    def link_why(self, a, b):
        line = self.link_lines.get((a, b)) or self.link_lines.get((None, b))
        return f"{line} links {b}" if line else f"links {b}, by a line the trace does not show"


def read_includes(builds):
    jobs = [(build, job) for build in builds for job in build.include_jobs()]
    workers = min(8, len(os.sched_getaffinity(0)))
    with concurrent.futures.ProcessPoolExecutor(workers) as pool:
        results = pool.map(includes_of, [job for _, job in jobs], chunksize=4)
        for (build, _), (found, qt) in zip(jobs, results):
            build.file_edges |= found
            build.qt_includes |= qt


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


def faults_of(build, rows):
    """The faults of one build, each a tuple of lines: a circle is its
    heading and an edge a line."""
    targets, links = build.targets, build.links
    owner, faults = owners(targets)
    includes, stray = target_edges(build.file_edges, owner)
    faults = [(f,) for f in faults + stray]

    graph = {name: set(links[name]) for name in targets}
    for a, b in includes:
        graph[a].add(b)
    for circle in find_circles(graph):
        faults.append(("these libraries depend on each other in a circle:",) + tuple(
            f"  {a} -> {b}: " + (build.link_why(a, b) if b in links[a] else includes[(a, b)])
            for a, b in zip(circle, circle[1:])))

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
            faults.append((f"{a} includes {b} without linking it: {why}",))

    # Each library in a folder of the table, linking only libraries of the
    # folders above its own.
    row = {folder: i for i, folder in enumerate(rows)}
    for t in sorted(targets.values(), key=lambda t: t.name):
        if t.library and t.folder not in row:
            faults.append((f"the library {t.name} ({t.made}) lies in {t.folder}, "
                           "a folder CONTRIBUTING.md's table does not list",))
    for a in sorted(targets):
        for b in sorted(links[a]):
            ta, tb = targets[a], targets[b]
            if ta.library and tb.library and ta.folder in row and tb.folder in row and row[tb.folder] >= row[ta.folder]:
                faults.append((f"{a} links {b}, but CONTRIBUTING.md's table does not list {tb.folder} "
                               f"above {ta.folder}: {build.link_why(a, b)}",))

    for a, line, header in sorted(build.qt_includes):
        if a in owner and owner[a].library and not a.startswith("platform/"):
            faults.append((f"{owner[a].name}: {a}:{line} includes {header}, a header of Qt; only platform/ touches Qt",))
    return faults


def check():
    wanted = read_builds()
    rows = read_table()
    scratch = tempfile.mkdtemp(prefix="vek_layers_")
    try:
        folders = [os.path.join(scratch, name) for name, _ in wanted]
        with concurrent.futures.ThreadPoolExecutor(len(folders)) as pool:
            list(pool.map(configure, folders, [options for _, options in wanted]))
        builds = [Build(name, folder) for (name, _), folder in zip(wanted, folders)]
        read_includes(builds)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    found = {}  # fault -> the builds that have it
    for build in builds:
        for fault in faults_of(build, rows):
            found.setdefault(fault, []).append(build.name)
    if found:
        for fault, names in found.items():
            head = fault[0]
            if len(names) < len(builds):
                only = f" (in {', '.join(names)} only)"
                head = head[:-1] + only + ":" if head.endswith(":") else head + only
            print("check_layers: " + head, file=sys.stderr)
            for edge in fault[1:]:
                print(edge, file=sys.stderr)
        return 1
    libraries = {t.name for b in builds for t in b.targets.values() if t.library}
    programs = {t.name for b in builds for t in b.targets.values() if not t.library}
    includes = set().union(*(b.file_edges for b in builds))
    print(f"check_layers: {len(builds)} builds ({', '.join(b.name for b in builds)}), {len(libraries)} libraries "
          f"and {len(programs)} programs, {len(includes)} includes, no circle, every include linked, "
          "every library in CONTRIBUTING.md's table below the libraries it links, no Qt outside platform/")
    return 0


def main():
    try:
        return check()
    except Fault as fault:
        print(f"check_layers: {fault}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
