#!/usr/bin/env python3
"""Fails on a QML Text or Label whose text is bound to anything but a string literal and that does
not say its textFormat: the default, AutoText, draws a server's or model's "<img src=...>" as markup
and fetches the picture. Usage: plain_text_lint.py ROOT [FILES...] (default: every QML file under
app/ and rillmark/ that git knows); plain_text_lint.py --self-test checks the rule on samples."""
import re
import subprocess
import sys
from pathlib import Path

OPENING = re.compile(r"(?<![\w.])(Text|Label)\s*\{")
LITERAL = re.compile(r"""^(qsTr\(\s*)?("([^"\\]|\\.)*"|'([^'\\]|\\.)*')\s*\)?\s*;?\s*(//.*)?$""")


def skip_string(src, i):
    quote = src[i]
    i += 1
    while i < len(src) and src[i] != quote:
        i += 2 if src[i] == "\\" else 1
    return i + 1


def regex_at(src, i):
    """Whether the '/' at i opens a regular expression literal (it follows an operator)."""
    if src.startswith("//", i) or src.startswith("/*", i):
        return False
    j = i - 1
    while j >= 0 and src[j] in " \t":
        j -= 1
    return j < 0 or src[j] in "(,=:[!&|?{};+\n"


def skip_regex(src, i):
    i += 1
    in_class = False
    while i < len(src) and src[i] != "\n":
        c = src[i]
        if c == "\\":
            i += 2
            continue
        if c == "[":
            in_class = True
        elif c == "]":
            in_class = False
        elif c == "/" and not in_class:
            return i + 1
        i += 1
    return i


def block_end(src, start):
    """Index just past the brace closing the block that opens at src[start] == '{'."""
    depth = 0
    i = start
    while i < len(src):
        c = src[i]
        if c in "\"'`":
            i = skip_string(src, i)
            continue
        if c == "/" and regex_at(src, i):
            i = skip_regex(src, i)
            continue
        if src.startswith("//", i):
            i = src.find("\n", i)
            i = len(src) if i < 0 else i
            continue
        if src.startswith("/*", i):
            i = src.find("*/", i) + 2
            continue
        if c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return len(src)


def own_statements(body):
    """The statements at the block's own level (nested objects and function bodies left out)."""
    out, depth, current, i = [], 0, [], 0
    while i < len(body):
        c = body[i]
        if c in "\"'`":
            j = skip_string(body, i)
            current.append(body[i:j])
            i = j
            continue
        if c == "/" and regex_at(body, i):
            j = skip_regex(body, i)
            current.append(body[i:j])
            i = j
            continue
        if body.startswith("//", i):
            j = body.find("\n", i)
            i = len(body) if j < 0 else j
            continue
        if c in "{[(":
            depth += 1
        elif c in "}])":
            depth -= 1
        if depth == 0 and c in ";\n":
            out.append("".join(current).strip())
            current = []
        else:
            current.append(c)
        i += 1
    out.append("".join(current).strip())
    return [s for s in out if s]


def findings(path, src):
    for match in OPENING.finditer(src):
        brace = match.end() - 1
        end = block_end(src, brace)
        statements = own_statements(src[brace + 1:end - 1])
        text = next((s for s in statements if re.match(r"text\s*:", s)), None)
        if text is None or any(re.match(r"textFormat\s*:", s) for s in statements):
            continue
        value = text.split(":", 1)[1].strip()
        if LITERAL.match(value):
            continue
        line = src.count("\n", 0, match.start()) + 1
        yield f"{path}:{line}: {match.group(1)} bound to '{value[:60]}' sets no textFormat"


SAMPLES = [
    # (QML, how many findings)
    ("Text { text: model.title }", 1),
    ("Text { textFormat: Text.PlainText; text: model.title }", 0),
    ("Text { text: \"Saved\" }", 0),
    ("Text { text: qsTr('Saved') }", 0),
    ("Label {\n    text: root.name + \" (\" + count + \")\"\n    color: 'red'\n}", 1),
    ("Item {\n  Text {\n    text: a.replace(/\"x/, '')\n    textFormat: Text.RichText\n  }\n}", 0),
    ("Text {\n  text: 'static'\n  Text { text: inner }\n}", 1),
    ("ActivityShimmerText { text: model.title }", 0),
    ("Text { text: root.view.text; Text { textFormat: Text.PlainText; text: x } }", 1),
]


def self_test():
    failed = 0
    for qml, expected in SAMPLES:
        got = len(list(findings("sample.qml", qml)))
        if got != expected:
            print(f"expected {expected} findings, got {got}: {qml!r}", file=sys.stderr)
            failed += 1
    return 1 if failed else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    root = Path(sys.argv[1])
    files = sys.argv[2:]
    if not files:
        listed = subprocess.run(["git", "ls-files", "-co", "--exclude-standard", "--", "app/*.qml",
                                 "rillmark/*.qml"], cwd=root, capture_output=True, text=True, check=True)
        files = [f for f in listed.stdout.split("\n") if f and (root / f).is_file()]
    problems = []
    for name in files:
        problems.extend(findings(name, (root / name).read_text(encoding="utf-8")))
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(f"{len(problems)} Text/Label items above draw a bound string without a textFormat: set "
              "textFormat: Text.PlainText (or escape the string before any markup).", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
