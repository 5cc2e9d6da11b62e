#!/usr/bin/env python3
"""Reads qmllint output on stdin and prints the warnings that the known list does not hold.

A warning is keyed by its file (relative to the tree) and its message, without the line and column,
so edits elsewhere in a file do not turn a known warning into a new one. Each key may occur as often
as the known list holds it. Exit status 1 when a new warning is found. With --write, the known list
is replaced by the warnings read.
"""
import collections
import os
import re
import sys

WARNING = re.compile(r"^Warning: (?P<file>[^:]+):\d+:\d+: (?P<message>.*)$")


def keys(lines, root):
    found = collections.Counter()
    for line in lines:
        match = WARNING.match(line.rstrip("\n"))
        if match:
            path = os.path.relpath(match["file"], root)
            found[f"{path}: {match['message']}"] += 1
    return found


def main():
    root, known_path = sys.argv[1], sys.argv[2]
    found = keys(sys.stdin, root)
    if "--write" in sys.argv[3:]:
        with open(known_path, "w", encoding="utf-8") as out:
            for key in sorted(found.elements()):
                out.write(key + "\n")
        return 0
    with open(known_path, encoding="utf-8") as known_file:
        known = collections.Counter(line.rstrip("\n") for line in known_file if line.strip())
    new = found - known
    for key in sorted(new.elements()):
        print(f"new qmllint warning: {key}", file=sys.stderr)
    return 1 if new else 0


if __name__ == "__main__":
    sys.exit(main())
