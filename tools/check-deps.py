#!/usr/bin/env python3
"""Checks that the libraries' #includes agree with what their CMakeLists.txt declare.

Usage: check-deps.py [SOURCE_ROOT]

Rules, each reported as "file:line: message" (exit status 1 when any is broken):
  - platform/ never includes app/; app/ and platform/ never include tests/ or tools/.
  - Inside platform/, a layer includes only layers below it (see LAYERS).
  - Inside app/, a folder includes only folders of its rank or below (see APP_RANKS), and
    a feature includes another feature only for a use named in FEATURE_USES.
  - A library or program of app/ or platform/ includes another library's header only
    when it declares that library directly in its CMake dependencies (a transitive link
    is not enough: the list documents what the library uses), and declares no library
    that none of its files include.
  - A test, benchmark or tool includes only headers of libraries it links, directly or
    through their dependencies.
  - The declared dependencies between the project's libraries form no cycle.
"""

import os
import re
import sys
from collections import defaultdict

# The platform layers from the bottom up; a layer may include only layers of a lower rank.
LAYERS = {
    "foundation": 0,
    "media": 1,
    "gl": 2,
    "ui": 3,
    "web": 4,
    "services": 4,
    "shell": 5,
}

# The app's folders from the bottom up: what screens share without drawing (settings store,
# statistics, files), the image engine, the skin and widgets, the shared services, the
# filter model, the feature screens, and the composition root (with main.cpp) on top.
APP_RANKS = {
    "base": 0,
    "engine": 1,
    "frame": 2,
    "services": 3,
    "filters": 4,
    "camera": 5, "album": 5, "editor": 5, "collage": 5, "harlune": 5, "share": 5, "settings": 5,
    "root": 6,
}
FEATURE_RANK = 5

# The uses one feature makes of another, each for an operation the features name.
FEATURE_USES = {
    ("camera", "album"): "the album button opens the viewer on the camera's album data",
    ("camera", "harlune"): "a shot answers the chat app that asked for one",
    ("camera", "share"): "the shot goes back to the chat app as a share message",
    ("album", "harlune"): "the viewer's share panel sends to the messenger and the chat app",
    ("album", "share"): "the viewer's share panel and its share services",
    ("editor", "album"): "the hub opens from the viewer and saves through the album data",
    ("editor", "camera"): "the filter tool shows the camera's filter model and strip",
    ("collage", "album"): "the collage picker is the album's thumbnail page with picks",
    ("share", "harlune"): "the share services send through the messenger and chat clients",
    ("settings", "camera"): "the filter library edits the camera's filter model",
    ("settings", "share"): "the settings page's accounts, follow rows and share-to-friend page",
}

TREES = ("platform", "app", "tests", "bench", "tools")
SOURCE_SUFFIXES = (".cpp", ".cc", ".c", ".h", ".hpp")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
COMMAND_RE = re.compile(r"\b(qv_glob_library|qv_library|qv_test|qv_bench|add_library|add_executable"
                        r"|target_link_libraries)\s*\(([^()]*(?:\([^()]*\)[^()]*)*)\)", re.S)
KEYWORDS = {"SOURCES", "DEPS", "PRIVATE_DEPS", "TIMEOUT", "PUBLIC", "PRIVATE", "INTERFACE",
            "STATIC", "SHARED", "OBJECT", "SANITIZED"}


class Target:
    def __init__(self, name, folder, listfile, line, kind):
        self.name = name
        self.folder = folder          # source-root-relative folder of its CMakeLists.txt
        self.listfile = listfile
        self.line = line
        self.kind = kind              # "glob", "library" or "program"
        self.sources = []             # source-root-relative paths
        self.deps = []                # as written (internal ones are checked)
        self.is_test = False          # qv_test links the shared test support itself

    @property
    def strict(self):
        """Libraries and programs of the product (not tests, benchmarks or tools)."""
        return self.folder.split("/")[0] in ("app", "platform")


def strip_comments(text):
    return "\n".join(line.split("#", 1)[0] for line in text.splitlines())


def parse_args(body):
    """Words of a CMake command, with the line offset of each inside the body."""
    words = []
    for m in re.finditer(r'"[^"]*"|[^\s]+', body):
        words.append((m.group(0).strip('"'), body.count("\n", 0, m.start())))
    return words


def split_sections(words, first_section):
    sections = defaultdict(list)
    current = first_section
    for w, _ in words:
        if w in KEYWORDS:
            current = w
        else:
            sections[current].append(w)
    return sections


def read_targets(root):
    targets = {}
    links = []
    for tree in TREES:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, tree)):
            dirnames.sort()
            if "CMakeLists.txt" not in filenames:
                continue
            listfile = os.path.join(dirpath, "CMakeLists.txt")
            folder = os.path.relpath(dirpath, root)
            text = strip_comments(open(listfile, encoding="utf-8").read())
            for m in COMMAND_RE.finditer(text):
                command, body = m.group(1), m.group(2)
                line = text.count("\n", 0, m.start()) + 1
                words = parse_args(body)
                if not words:
                    continue
                name = words[0][0]
                rest = words[1:]
                rel_list = os.path.relpath(listfile, root)
                if command == "target_link_libraries":
                    links.append((name, [w for w, _ in rest if w not in KEYWORDS]))
                    continue
                kind = {"qv_glob_library": "glob", "qv_library": "library",
                        "add_library": "library"}.get(command, "program")
                t = Target(name, folder, rel_list, line, kind)
                sections = split_sections(rest, "SOURCES")
                t.deps = sections["DEPS"] + sections["PRIVATE_DEPS"]
                t.is_test = command == "qv_test"
                if command == "qv_glob_library":
                    t.sources = sorted(os.path.join(folder, f) for f in os.listdir(dirpath)
                                       if f.endswith(SOURCE_SUFFIXES))
                else:
                    t.sources = [os.path.normpath(os.path.join(folder, s))
                                 for s in sections["SOURCES"] if s.endswith(SOURCE_SUFFIXES)]
                targets[name] = t
    for name, deps in links:
        if name in targets:
            targets[name].deps += deps
    return targets


def includes_of(root, path):
    """(line number, included path as written) for every quoted include of the file."""
    found = []
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for number, text in enumerate(f, 1):
            m = INCLUDE_RE.match(text)
            if m:
                found.append((number, m.group(1)))
    return found


def resolve(root, including, written):
    """The source-root-relative path an include names, or None (generated, system)."""
    local = os.path.normpath(os.path.join(os.path.dirname(including), written))
    if os.path.isfile(os.path.join(root, local)):
        return local
    if written.split("/")[0] in TREES and os.path.isfile(os.path.join(root, written)):
        return os.path.normpath(written)
    return None


def files_of(root, target):
    """The target's sources plus the headers of its folder that they reach."""
    files = list(target.sources)
    seen = set(files)
    i = 0
    while i < len(files):
        for _, written in includes_of(root, files[i]):
            path = resolve(root, files[i], written)
            if path and os.path.dirname(path) == target.folder and path not in seen:
                seen.add(path)
                files.append(path)
        i += 1
    return files


def find_cycle(graph):
    state = {}
    stack = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                cycle = visit(nxt)
                if cycle:
                    return cycle
        stack.pop()
        state[node] = 2
        return None

    for node in sorted(graph):
        if node not in state:
            cycle = visit(node)
            if cycle:
                return cycle
    return None


def app_folder_of(path):
    """The app folder a path belongs to ("root" for the program's own files), or None."""
    parts = path.split("/")
    if parts[0] != "app":
        return None
    return parts[1] if len(parts) > 2 else "root"


def app_rank_error(path, written):
    mine, theirs = app_folder_of(path), app_folder_of(written)
    if not mine or not theirs or mine == theirs:
        return None
    for folder in (mine, theirs):
        if folder not in APP_RANKS:
            return f"app/{folder} has no rank"
    if APP_RANKS[theirs] > APP_RANKS[mine]:
        return f"app/{mine} includes {written} of a higher rank (app/{theirs})"
    if (APP_RANKS[mine] == APP_RANKS[theirs] == FEATURE_RANK and (mine, theirs) not in FEATURE_USES):
        return f"feature app/{mine} includes {written} of feature app/{theirs} for no use it names"
    return None


def layer_of(path):
    parts = path.split("/")
    return parts[1] if parts[0] == "platform" and len(parts) > 2 else None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    targets = read_targets(root)
    # Each folder's library: the one whose files a header of that folder belongs to.
    folder_library = {}
    for t in targets.values():
        if t.kind in ("glob", "library"):
            folder_library.setdefault(t.folder, t.name)

    errors = []
    for path, line, message in direction_errors(root):
        errors.append(f"{path}:{line}: {message}")

    graph = {t.name: {d for d in t.deps if d in targets} for t in targets.values()}

    def reachable(name):
        seen, todo = set(), [name]
        while todo:
            for d in graph.get(todo.pop(), ()):
                if d not in seen:
                    seen.add(d)
                    todo.append(d)
        return seen

    for t in sorted(targets.values(), key=lambda t: t.name):
        internal = sorted(graph[t.name])
        allowed = set(internal) if t.strict else reachable(t.name)
        if t.is_test and "qv_test_support" in targets:
            allowed |= {"qv_test_support"} | reachable("qv_test_support")
        used = set()
        for path in files_of(root, t):
            for number, written in includes_of(root, path):
                inc = resolve(root, path, written)
                if not inc:
                    continue
                owner = folder_library.get(os.path.dirname(inc))
                if owner is None or owner == t.name:
                    continue
                if os.path.dirname(inc) == t.folder:
                    continue  # a header of the target's own folder
                used.add(owner)
                if owner not in allowed:
                    how = "declare" if t.strict else "link"
                    errors.append(f"{path}:{number}: {t.name} includes {written} of {owner} "
                                  f"but does not {how} {owner} ({t.listfile})")
        if t.strict and t.sources:
            for dep in internal:
                if dep not in used:
                    errors.append(f"{t.listfile}:{t.line}: {t.name} declares {dep} "
                                  f"but none of its files includes it")

    cycle = find_cycle(graph)
    if cycle:
        first = targets[cycle[0]]
        errors.append(f"{first.listfile}:{first.line}: library cycle: " + " -> ".join(cycle))

    for e in sorted(set(errors)):
        print(e)
    if errors:
        print(f"check-deps: {len(set(errors))} problem(s)", file=sys.stderr)
        return 1
    print(f"check-deps: {len(targets)} targets agree with their includes")
    return 0


def direction_errors(root):
    for tree in ("platform", "app"):
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, tree)):
            dirnames.sort()
            for name in sorted(filenames):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.relpath(os.path.join(dirpath, name), root)
                for number, written in includes_of(root, path):
                    top = written.split("/")[0]
                    if top in ("tests", "tools", "bench"):
                        yield path, number, f"{tree}/ includes {written}"
                    elif tree == "platform" and top == "app":
                        yield path, number, f"platform/ includes the app: {written}"
                    elif tree == "app" and top == "app":
                        problem = app_rank_error(path, written)
                        if problem:
                            yield path, number, problem
                    elif tree == "platform" and top == "platform":
                        mine, theirs = layer_of(path), layer_of(written)
                        if mine and theirs and mine != theirs:
                            if theirs not in LAYERS or mine not in LAYERS:
                                yield path, number, f"platform layer of {written} has no rank"
                            elif LAYERS[theirs] >= LAYERS[mine]:
                                yield path, number, (f"platform/{mine} includes {written} of a "
                                                     f"layer at or above it")


if __name__ == "__main__":
    sys.exit(main())
