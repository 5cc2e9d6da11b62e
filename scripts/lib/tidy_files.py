#!/usr/bin/env python3
"""Prints the C++ sources clang-tidy checks: with a base commit, the sources changed since it (in
commits, the index or the working tree; a changed header brings the sources of the build beside it
with its name), else every source of the build under the root. Only sources the build compiles
(compile_commands.json) are printed, one a line. With --headers, prints the changed headers
instead, for clang-tidy's header filter. Usage: tidy_files.py ROOT COMPILE_COMMANDS [BASE] [--headers]"""
import json
import subprocess
import sys
from pathlib import Path


def git_lines(root, *args):
    out = subprocess.run(["git", *args], cwd=root, capture_output=True, text=True, check=True).stdout
    return [line for line in out.split("\n") if line]


def main():
    args = [a for a in sys.argv[1:] if a != "--headers"]
    headers_only = "--headers" in sys.argv[1:]
    root = Path(args[0]).resolve()
    database = json.loads(Path(args[1]).read_text(encoding="utf-8"))
    base = args[2] if len(args) > 2 else ""
    built = []
    for entry in database:
        path = Path(entry["directory"], entry["file"]).resolve()
        try:
            relative = path.relative_to(root)
        except ValueError:
            continue
        if relative.parts and relative.parts[0] != "build":
            built.append(relative.as_posix())
    built = sorted(set(built))
    if not base:
        if not headers_only:
            print("\n".join(built))
        return 0
    changed = set(git_lines(root, "diff", "--name-only", "--diff-filter=ACMR", base, "--"))
    changed |= set(git_lines(root, "ls-files", "-o", "--exclude-standard"))
    headers = sorted(c for c in changed if c.endswith(".h") and (root / c).is_file())
    if headers_only:
        print("\n".join(headers))
        return 0
    stems = {h[:-2] for h in headers}
    picked = [f for f in built if f in changed or f.rsplit(".", 1)[0] in stems]
    print("\n".join(picked))
    return 0


if __name__ == "__main__":
    sys.exit(main())
