#!/usr/bin/env python3
"""What the suites' entries ran, from gtest's JSON reports and ctest's log.

  suite_results.py ran RESULTS                  the names of the tests that ran, one a line
  suite_results.py failed RESULTS FAILED_LOG LOG
      for each failed ctest entry (LastTestsFailed.log), one line a test:
        failed NAME   the test failed (or its process ended while it ran)
        unrun NAME    its process ended before it started
        entry NAME    a failed entry none of whose tests can be named: it fails by itself
      An entry that is not a suite's process (a test of its own) is one failed test.
"""
import json
import os
import re
import sys

ENTRY = re.compile(r"^(?P<suite>.+):(?P<index>\d+)/(?P<count>\d+)$")
RUN = re.compile(r"^\[ RUN      \] (\S+)")
DONE = re.compile(r"^\[ +(OK|FAILED|SKIPPED) +\] (\S+)(?: \(\d+ ms\))?")


def report_path(results, entry):
    match = ENTRY.match(entry)
    if not match:
        return None
    return os.path.join(results, "%s.%sof%s" % (match["suite"], match["index"], match["count"]))


def tests_in_report(path):
    """(name, failed) for each test a JSON report says ran."""
    with open(path, encoding="utf-8") as stream:
        data = json.load(stream)
    for suite in data.get("testsuites", []):
        for test in suite.get("testsuite", []):
            if test.get("status", "RUN").upper() != "RUN":
                continue
            yield suite["name"] + "." + test["name"], bool(test.get("failures"))


def ran(results):
    names = []
    for file in sorted(os.listdir(results)):
        if file.endswith(".json"):
            names.extend(name for name, _ in tests_in_report(os.path.join(results, file)))
    return names


def log_sections(log):
    """The output ctest's log holds for each test it ran, by name."""
    sections, name, lines = {}, None, []
    with open(log, encoding="utf-8", errors="replace") as stream:
        for line in stream:
            line = line.rstrip("\n")
            header = re.match(r"^\d+/\d+ Test: (.+)$", line)
            if header:
                name, lines = header.group(1), []
            elif name is not None and line == "<end of output>":
                sections[name] = lines
                name = None
            elif name is not None:
                lines.append(line)
    return sections


def held(base):
    with open(base + ".tests", encoding="utf-8") as stream:
        return [line.strip() for line in stream if line.strip()]


def failed(results, failed_log, log):
    entries = []
    with open(failed_log, encoding="utf-8") as stream:
        for line in stream:
            line = line.rstrip("\n")
            if line:
                entries.append(line.split(":", 1)[1] if ":" in line else line)
    sections = None
    out = []
    for entry in entries:
        base = report_path(results, entry)
        if base is None:
            out.append(("failed", entry))
            continue
        names = held(base) if os.path.exists(base + ".tests") else []
        bad, started = [], set()
        if os.path.exists(base + ".json"):
            outcomes = list(tests_in_report(base + ".json"))
            bad = [name for name, failure in outcomes if failure]
            started = {name for name, _ in outcomes}
        else:
            # The process ended before gtest wrote its report: a crash, a sanitizer's halt or the
            # time limit. Its output says which test ran last and which were done.
            if sections is None:
                sections = log_sections(log) if os.path.exists(log) else {}
            done = set()
            for line in sections.get(entry, []):
                match = RUN.match(line)
                if match:
                    started.add(match.group(1))
                    continue
                match = DONE.match(line)
                if match:
                    (bad.append if match.group(1) == "FAILED" else done.add)(match.group(2))
            bad += [name for name in names if name in started and name not in done and name not in bad]
        if not bad:
            out.append(("entry", entry))
        out += [("failed", name) for name in bad]
        out += [("unrun", name) for name in names if name not in started]
    for kind, name in out:
        print(kind, name)


def main(argv):
    if len(argv) == 3 and argv[1] == "ran":
        print("\n".join(ran(argv[2])))
        return 0
    if len(argv) == 5 and argv[1] == "failed":
        failed(argv[2], argv[3], argv[4])
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
