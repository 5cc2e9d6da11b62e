#!/usr/bin/env python3
"""Fails on a QML Text or Label whose text is bound to anything but a string literal and that does
not say its textFormat: the default, AutoText, draws a server's or model's "<img src=...>" as markup
and fetches the picture. Tool tips draw their text the same way: an attached ToolTip (ToolTip.text,
ToolTip.show) shows the style's own AutoText item, so it takes literals only; a ToolTip item with a
bound text needs a content item that sets its textFormat; the house's AppToolTip may take a bound
text while its own content item sets Text.PlainText. Usage: plain_text_lint.py ROOT [FILES...]
(default: every QML file under app/ and rillmark/ that git knows); plain_text_lint.py --self-test
checks the rules on samples."""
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


TOOLTIP_ITEM = re.compile(r"(?<![\w.])(ToolTip|AppToolTip)\s*\{")
ATTACHED_TEXT = re.compile(r"(?<![\w])ToolTip\.text\s*:\s*")
ROOT_TOOLTIP = re.compile(r"^ToolTip\s*\{", re.M)
ATTACHED_SHOW = re.compile(r"(?<![\w])ToolTip\.show\(")
PLAIN_CONTENT = re.compile(r"^contentItem\s*:.*textFormat\s*:\s*Text\.PlainText", re.S)
APP_TOOLTIP = "app/shared/AppToolTip.qml"


def value_from(src, start, stops):
    """The expression from start up to a stop character or closing bracket at its own level."""
    depth, i = 0, start
    while i < len(src):
        c = src[i]
        if c in "\"'`":
            i = skip_string(src, i)
            continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                break
            depth -= 1
        elif c in stops and depth == 0:
            break
        i += 1
    return src[start:i].strip()


def line_of(src, index):
    return src.count("\n", 0, index) + 1


def sets_plain_content(src):
    """Whether the file's first ToolTip item draws its text through a content item set to plain text."""
    match = ROOT_TOOLTIP.search(src)
    if not match:
        return False
    brace = match.end() - 1
    statements = own_statements(src[brace + 1:block_end(src, brace) - 1])
    return any(PLAIN_CONTENT.match(st) for st in statements)


def tooltip_findings(path, src, app_tooltip_plain):
    for match in ATTACHED_TEXT.finditer(src):
        value = value_from(src, match.end(), ";\n")
        if not LITERAL.match(value):
            yield f"{path}:{line_of(src, match.start())}: ToolTip.text bound to '{value[:60]}': use AppToolTip"
    for match in ATTACHED_SHOW.finditer(src):
        value = value_from(src, match.end(), ",")
        if not LITERAL.match(value):
            yield f"{path}:{line_of(src, match.start())}: ToolTip.show of '{value[:60]}': use AppToolTip"
    for match in TOOLTIP_ITEM.finditer(src):
        brace = match.end() - 1
        statements = own_statements(src[brace + 1:block_end(src, brace) - 1])
        text = next((st for st in statements if re.match(r"text\s*:", st)), None)
        if text is None or LITERAL.match(text.split(":", 1)[1].strip()):
            continue
        if match.group(1) == "AppToolTip" and app_tooltip_plain:
            continue
        if any(PLAIN_CONTENT.match(st) for st in statements):
            continue
        value = text.split(":", 1)[1].strip()
        what = "whose content item is not plain text" if match.group(1) == "AppToolTip" else \
            "without a plain-text content item"
        yield f"{path}:{line_of(src, match.start())}: {match.group(1)} bound to '{value[:60]}' {what}"


def findings(path, src, app_tooltip_plain=True):
    yield from tooltip_findings(path, src, app_tooltip_plain)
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


TOOLTIP_SAMPLES = [
    # (QML, whether AppToolTip's own content item is plain text, how many findings)
    ("Button { ToolTip.visible: hovered; ToolTip.text: \"Close\" }", True, 0),
    ("Text { textFormat: Text.PlainText; text: row.date; ToolTip.text: row.day }", True, 1),
    ("Button {\n    ToolTip.text: controller ? controller.tip(1) : \"\"\n}", True, 1),
    ("MouseArea { onEntered: parent.ToolTip.show(\"Next images\") }", True, 0),
    ("MouseArea { onEntered: link.ToolTip.show(link.url, 2000) }", True, 1),
    ("Item { AppToolTip { visible: hovered; text: model.name } }", True, 0),
    ("Item { AppToolTip { visible: hovered; text: model.name } }", False, 1),
    ("Item { AppToolTip { text: \"Close\" } }", False, 0),
    ("Item { ToolTip { text: model.name } }", True, 1),
    ("Item { ToolTip { text: tip.label\n contentItem: Text { textFormat: Text.PlainText; text: tip.text }\n} }",
     True, 0),
]

APP_TOOLTIP_SAMPLES = [
    # (AppToolTip.qml, whether its content item is plain text)
    ("ToolTip {\n  id: tip\n  contentItem: Text {\n    textFormat: Text.PlainText\n    text: tip.text\n  }\n}", True),
    ("ToolTip {\n  id: tip\n  contentItem: Text {\n    text: tip.text\n  }\n}", False),
    ("ToolTip {\n  id: tip\n}", False),
]


def self_test():
    failed = 0
    for qml, expected in SAMPLES:
        got = len(list(findings("sample.qml", qml)))
        if got != expected:
            print(f"expected {expected} findings, got {got}: {qml!r}", file=sys.stderr)
            failed += 1
    for qml, plain, expected in TOOLTIP_SAMPLES:
        got = len(list(findings("sample.qml", qml, plain)))
        if got != expected:
            print(f"expected {expected} findings, got {got}: {qml!r}", file=sys.stderr)
            failed += 1
    for qml, plain in APP_TOOLTIP_SAMPLES:
        if sets_plain_content(qml) != plain:
            print(f"expected plain content {plain}: {qml!r}", file=sys.stderr)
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
    app_tooltip = root / APP_TOOLTIP
    app_tooltip_plain = app_tooltip.is_file() and sets_plain_content(app_tooltip.read_text(encoding="utf-8"))
    problems = []
    for name in files:
        problems.extend(findings(name, (root / name).read_text(encoding="utf-8"), app_tooltip_plain))
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(f"{len(problems)} items above draw a bound string without a textFormat: set "
              "textFormat: Text.PlainText (or escape the string before any markup); a tool tip with a "
              "bound text is an AppToolTip.", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
