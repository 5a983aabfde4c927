#!/usr/bin/env python3
"""Checks that every library under src/ includes only itself and the
libraries added before it in src/CMakeLists.txt, so nothing reaches upward.

Usage: check_layers.py <source root>
Prints each include that breaks the order and exits 1 when there is one.
"""
import pathlib
import re
import sys

ADD = re.compile(r"^\s*add_subdirectory\(\s*([^)\s]+)\s*\)", re.MULTILINE)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def library_order(src):
    return ADD.findall((src / "CMakeLists.txt").read_text())


def owner(path, libraries):
    """The library whose folder holds path (the longest matching folder)."""
    best = None
    for library in libraries:
        if path == library or path.startswith(library + "/"):
            if best is None or len(library) > len(best):
                best = library
    return best


def violations(src):
    order = library_order(src)
    rank = {library: index for index, library in enumerate(order)}
    for source in sorted(src.rglob("*")):
        if source.suffix not in (".h", ".cpp"):
            continue
        relative = source.relative_to(src).as_posix()
        here = owner(relative, order)
        if here is None:
            yield f"{relative}: not inside any library folder"
            continue
        for included in INCLUDE.findall(source.read_text(errors="replace")):
            there = owner(included, order)
            if there is not None and rank[there] > rank[here]:
                yield f"{relative}: includes {included} ({there} comes after {here})"


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    found = list(violations(src))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
