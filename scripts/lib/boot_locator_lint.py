#!/usr/bin/env python3
"""Fails on a lambda of the application's wiring that reads the service locator when it runs: a
call of locator() inside a lambda's body, or a lambda that captures the locator reference `l` (or
captures by default, which would take it). The builders hand each lambda what it needs when they
make it; a service built at its first use is held through its handle. The builders' own sources
(*_builder.cpp, *_wiring.cpp, *_pages.cpp) take the locator as a parameter and never call locator()
at all, so the page factories they hand out do not read it either. Usage: boot_locator_lint.py ROOT
[FILES...] (default: the C++ sources of app/app and the feature registrations, *_registration.cpp);
--count prints the number of reads instead of failing; --self-test checks the rules on samples."""
import re
import subprocess
import sys
from pathlib import Path

LOCATOR_CALL = re.compile(r"\blocator\s*\(\s*\)")
LOCAL_READ = re.compile(r"\bl\s*\.\s*(get|getShared|isRegistered)\b")
CAPTURES_L = re.compile(r"(^|,)\s*&\s*l\s*(,|$)")
DEFAULT_CAPTURE = re.compile(r"^\s*[&=]\s*(,|$)")
BUILDER = re.compile(r"_(builder|wiring|pages)\.cpp$")
# What may stand before a lambda's "[": an operator, an opening bracket, a separator or "return".
INTRODUCER_BEFORE = re.compile(r"(^|[(,={};:?!&|+\-*/<>]|\breturn)\s*$")


def strip(src):
    """The source with comments and the contents of string and character literals blanked, so
    offsets stay the same."""
    out = list(src)
    i, n = 0, len(src)
    while i < n:
        if src.startswith("//", i):
            j = src.find("\n", i)
            j = n if j < 0 else j
            out[i:j] = " " * (j - i)
            i = j
        elif src.startswith("/*", i):
            j = src.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out[i:j] = [c if c == "\n" else " " for c in src[i:j]]
            i = j
        elif src[i] in "\"'":
            quote, j = src[i], i + 1
            while j < n and src[j] != quote:
                j += 2 if src[j] == "\\" else 1
            out[i + 1 : j] = " " * (j - i - 1)
            i = j + 1
        else:
            i += 1
    return "".join(out)


def closing(src, i, opening, close):
    """The index after the bracket that closes the one at i."""
    depth = 0
    while i < len(src):
        if src[i] == opening:
            depth += 1
        elif src[i] == close:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return len(src)


def lambdas(src):
    """(capture list, body start, body end) of every lambda in a stripped source."""
    found = []
    for m in re.finditer(r"\[", src):
        i = m.start()
        if src.startswith("[[", i) or (i > 0 and src[i - 1] == "["):
            continue
        if not INTRODUCER_BEFORE.search(src[max(0, i - 40) : i]):
            continue
        end = closing(src, i, "[", "]")
        j = end
        while j < len(src) and src[j].isspace():
            j += 1
        if j < len(src) and src[j] == "(":
            j = closing(src, j, "(", ")")
        # Specifiers and a trailing return type up to the body.
        k = j
        while k < len(src) and src[k] not in "{;)":
            k += 1
        if k >= len(src) or src[k] != "{":
            continue
        found.append((src[i + 1 : end - 1], k, closing(src, k, "{", "}")))
    return found


def findings(path, src):
    clean = strip(src)
    line = lambda offset: clean.count("\n", 0, offset) + 1
    out = []
    for captures, start, end in lambdas(clean):
        if CAPTURES_L.search(captures) or DEFAULT_CAPTURE.search(captures):
            out.append((start, "a lambda captures the locator (or everything) to read it when it runs"))
        body = clean[start:end]
        for m in list(LOCATOR_CALL.finditer(body)) + list(LOCAL_READ.finditer(body)):
            out.append((start + m.start(), "a lambda reads the locator when it runs"))
    if BUILDER.search(str(path)):
        for m in LOCATOR_CALL.finditer(clean):
            out.append((m.start(), "a builder calls locator(); it is handed the locator"))
    # A read inside nested lambdas is one read.
    return [(line(offset), message) for offset, message in sorted(set(out))]


def default_files(root):
    listed = subprocess.run(
        ["git", "-C", str(root), "ls-files", "-co", "--exclude-standard", "--", "app/app/*.cpp",
         "app/feature/*_registration.cpp"],
        capture_output=True, text=True)
    if listed.returncode != 0:
        # A source tree without git: the same files from the folders.
        return sorted(root.glob("app/app/*.cpp")) + sorted(root.glob("app/feature/**/*_registration.cpp"))
    return [root / f for f in listed.stdout.split()]


def self_test():
    samples = [
        ("a_builder.cpp", "void f(ServiceLocator &l) { l.registerSingleton(x); auto s = l.getShared<X>(); }", 0),
        ("a_builder.cpp", "void f(ServiceLocator &l) { h = [&l] { return l.get<X>(); }; }", 2),
        ("a_builder.cpp", "void f() { h = [] { return locator().get<X>(); }; }", 2),
        ("a_builder.cpp", "QObject *page() { return &locator().get<X>(); }", 1),
        ("a_builder.cpp", "void f() { h = [x = y.get()](int a) -> std::optional<int> { return x->f(a); }; }", 0),
        ("a_builder.cpp", "void f() { // locator() in a comment\n s = \"locator()\"; v[i] = 1; }", 0),
        ("app_main.cpp", "void A::f() { ServiceLocator &l = locator(); h = [x = l.getShared<X>()] { x->g(); }; }", 0),
        ("app_main.cpp", "void A::f() { h = [this](int a) { if (locator().isRegistered<X>()) g(); }; }", 1),
        ("app_main.cpp", "void A::f() { h = [&] { g(); }; k = [=, this] { g(); }; }", 2),
        ("app_main.cpp", "void A::f() { s.h = [](int a) { return a; }; int v = w[0]; }", 0),
        ("app_main.cpp", "void A::f() { h = [](auto c) { return [c] { return locator().get<X>(); }; }; }", 1),
    ]
    failed = 0
    for name, src, expected in samples:
        got = len(findings(Path(name), src))
        if got != expected:
            failed += 1
            print(f"sample {name!r}: {got} findings, expected {expected}: {src}", file=sys.stderr)
    return 1 if failed else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    count = "--count" in argv
    args = [a for a in argv[1:] if a != "--count"]
    root = Path(args[0])
    files = [Path(f) for f in args[1:]] or default_files(root)
    total = 0
    for path in files:
        found = findings(path, path.read_text(encoding="utf-8"))
        total += len(found)
        if not count:
            for number, message in found:
                print(f"{path.relative_to(root) if path.is_absolute() else path}:{number}: {message}")
    if count:
        print(total)
        return 0
    if total:
        print("Hand the lambda what it needs when the builder makes it (a lazily built service through "
              "its handle).", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
