#!/usr/bin/env python3
"""The include graph of src/ against the layering of docs/design.md.

Every #include "..." of a file under SRC is an arrow from the file's folder to
the included file's folder. The check fails, naming each arrow, when
  - a folder includes one its row of the layering table does not allow,
  - the files include one another in a circle (inside a folder or across),
  - a file other than main.cpp includes tools/sysop_tools.h, the table of the
    sysop's tools that includes every tool.
    check-includes.py SRC
"""
import os
import re
import sys

# What each folder may include besides itself, as the table in docs/design.md says.
BELOW_STARTUP = {"screens", "ordering", "errors", "session", "doorkit"}
ALLOWED = {
    ".": None,  # main.cpp: everything
    "tools": {"startup"} | BELOW_STARTUP,
    "startup": BELOW_STARTUP,
    "screens": {"ordering", "errors", "session", "doorkit"},
    "ordering": {"errors", "session", "doorkit"},
    "errors": {"session", "doorkit"},
    "session": {"doorkit"},
    "doorkit/kit": {"doorkit/options", "doorkit/screen", "doorkit/input", "doorkit/line",
                    "doorkit/dropfiles", "doorkit/base"},
    "doorkit/options": {"doorkit/base"},
    "doorkit/screen": {"doorkit/base"},
    "doorkit/input": {"doorkit/base"},
    "doorkit/line": {"doorkit/base"},
    "doorkit/dropfiles": {"doorkit/base"},
    "doorkit/base": set(),
}
TOOL_TABLE = "tools/sysop_tools.h"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(name):
    """The layering folder of a file named from SRC: doorkit's own parts by two names."""
    parts = name.split("/")
    if len(parts) == 1:
        return "."
    if parts[0] == "doorkit" and len(parts) > 2:
        return "doorkit/" + parts[1]
    return parts[0]


def covers(allowed, folder):
    return any(folder == a or folder.startswith(a + "/") for a in allowed)


def main(src):
    graph, faults = {}, []
    for root, _, files in os.walk(src):
        for f in files:
            if not f.endswith((".cpp", ".h")):
                continue
            path = os.path.join(root, f)
            name = os.path.relpath(path, src).replace(os.sep, "/")
            with open(path, encoding="utf-8", errors="replace") as text:
                graph[name] = [i for i in INCLUDE.findall(text.read()) if os.path.exists(os.path.join(src, i))]
    for name, includes in sorted(graph.items()):
        here = folder_of(name)
        if here not in ALLOWED:
            faults.append(f"{name}: the folder {here} has no row in the layering table")
            continue
        for inc in includes:
            there = folder_of(inc)
            if inc == TOOL_TABLE and name != "main.cpp" and name != "tools/sysop_tools.cpp":
                faults.append(f"{name} includes {inc}, the table that includes every tool")
            allowed = ALLOWED[here]
            if there != here and allowed is not None and not covers(allowed, there):
                faults.append(f"{name} includes {inc}: {here} may not include {there}")
    # Circles: a depth-first walk, each file's state 1 while on the path, 2 once done.
    state = {}

    def walk(name, path):
        state[name] = 1
        for inc in graph.get(name, []):
            if state.get(inc) == 1:
                faults.append("a circle: " + " -> ".join(path[path.index(inc):] + [inc]))
            elif inc not in state:
                walk(inc, path + [inc])
        state[name] = 2

    for name in sorted(graph):
        if name not in state:
            walk(name, [name])
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: check-includes.py SRC")
    sys.exit(main(sys.argv[1]))
