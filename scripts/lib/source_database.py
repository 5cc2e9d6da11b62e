#!/usr/bin/env python3
"""Writes the compile database of a build whose libraries compile in unity batches, one entry per
real source: it reads the database of a configure-only tree of the same preset without batches and
points its folders and generated headers at the built tree, whose generated headers the build made.
Usage: source_database.py SOURCES_TREE BUILT_TREE OUTPUT"""
import json
import sys
from pathlib import Path


def main():
    sources_tree, built_tree, output = (str(Path(a).resolve()) for a in sys.argv[1:4])
    entries = json.loads(Path(sources_tree, "compile_commands.json").read_text(encoding="utf-8"))

    def moved(text):
        return text.replace(sources_tree, built_tree)

    for entry in entries:
        for key in ("directory", "command", "file", "output"):
            if key in entry:
                entry[key] = moved(entry[key])
        if "arguments" in entry:
            entry["arguments"] = [moved(a) for a in entry["arguments"]]
    Path(output).parent.mkdir(parents=True, exist_ok=True)
    Path(output).write_text(json.dumps(entries, indent=1), encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
