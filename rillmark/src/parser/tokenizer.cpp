/*
 * Cuts streamed text into lines and sorts each one into block tokens with hand-written scans.
 * `feed` joins the buffered rest with the new chunk, and each line goes through `classifyLine`,
 * which treats it as code while a fence is open and otherwise hands it to `classifyOutsideFence`.
 * There the first matching form wins, so the order of the tests is part of the grammar. An opening
 * fence sets `_fence` and the closing one resets it, so lines must arrive in order. Tokens take
 * copies of their text, so they do not depend on the caller's chunk.
 */
#include "parser/tokenizer.h"

#include "parser/text_utils.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace rillmark {
namespace {

bool startsWithRun(QStringView s, QChar c, int min)
{
    // Checked first, since the loop below indexes up to `min - 1`.
    if (s.size() < min)
        return false;
    for (int i = 0; i < min; ++i) {
        if (s[i] != c)
            return false;
    }
    return true;
}

// Removes the first match of "\s+#+\s*$" (a closing run of "#" after white space), then trailing space.
QString headingText(QStringView raw)
{
    qsizetype e = raw.size();
    while (e > 0 && text::isWhite(raw[e - 1]))
        --e;
    qsizetype h = e;
    while (h > 0 && raw[h - 1] == u'#')
        --h;
    // A run of "#" counts as closing only with white space before it: "Title ##" gives h = 6 and w
    // = 5, hence "Title", while "C#" gives w = h = 1 and stays whole.
    if (h < e) {
        qsizetype w = h;
        while (w > 0 && text::isWhite(raw[w - 1]))
            --w;
        if (w < h)
            raw = raw.left(w);
    }
    return text::trimmedEnd(raw).toString();
}

// True for three or more of one mark, "-", "*" or "_", with spaces and tabs allowed anywhere
// between: "- - -" passes, "--*" and "--" do not.
bool isHorizontalRule(QStringView body)
{
    QChar first;
    int count = 0;
    for (QChar c : body) {
        if (c == u' ' || c == u'\t')
            continue;
        if (count == 0) {
            if (c != u'-' && c != u'*' && c != u'_')
                return false;
            first = c;
        } else if (c != first) {
            return false;
        }
        ++count;
    }
    return count >= 3;
}

// Trims, then removes one leading and one trailing "|".
QStringView cutOuterPipes(QStringView s)
{
    s = text::trimmed(s);
    if (s.startsWith(u'|'))
        s = s.mid(1);
    // Tested on what the first cut left, so a lone "|" becomes empty instead of being cut twice.
    // Only one pipe goes at each end: "||a|" becomes "|a", which keeps its empty first cell.
    if (s.endsWith(u'|'))
        s.chop(1);
    return s;
}

bool isTableSeparator(QStringView body)
{
    if (!text::contains(body, u'|'))
        return false;
    const QStringView rest = cutOuterPipes(body);
    // One pass over the cells between pipes, each an alignment cell within white space: a row of cells
    // fails at its first word.
    const qsizetype n = rest.size();
    qsizetype i = 0;
    for (;;) {
        while (i < n && text::isWhite(rest[i]))
            ++i;
        // "^:?-{1,}:?$"
        if (i < n && rest[i] == u':')
            ++i;
        const qsizetype dashes = i;
        while (i < n && rest[i] == u'-')
            ++i;
        // A cell needs at least one dash, so an empty cell, as in "--||--", rejects the whole
        // line.
        if (i == dashes)
            return false;
        if (i < n && rest[i] == u':')
            ++i;
        while (i < n && text::isWhite(rest[i]))
            ++i;
        if (i == n)
            return true;
        if (rest[i] != u'|')
            return false;
        ++i;
    }
}

// Expects a line that `isTableSeparator` accepted: each cell then holds a dash, so a colon at the
// start and one at the end are two different units. "|:-:|--:|" gives center, right.
QList<TableAlignment> parseAlignments(QStringView body)
{
    // One alignment per cell between pipes, found in place: a separator row is read again while it grows.
    QList<TableAlignment> out;
    const QStringView rest = cutOuterPipes(body);
    for (qsizetype from = 0;;) {
        const qsizetype bar = text::indexOf(rest, u'|', from);
        // Without a further pipe the length is -1, which takes the rest of the view as the last
        // cell.
        const QStringView cell = text::trimmed(rest.mid(from, bar < 0 ? -1 : bar - from));
        const bool starts = cell.startsWith(u':');
        const bool ends = cell.endsWith(u':');
        out.append(starts && ends ? TableAlignment::center
                   : ends         ? TableAlignment::right
                   : starts       ? TableAlignment::left
                                  : TableAlignment::none);
        if (bar < 0)
            return out;
        from = bar + 1;
    }
}

bool looksLikeTableRow(QStringView line)
{
    return text::contains(line, u'|') && text::trimmed(line) != u"|";
}

// The cells of `line`. With `memo`, the cells of the row split before it that end at a pipe before the
// first unit where the two lines differ are the same (a cell's split reads nothing after its pipe), so
// only the rest is split; the memo then holds this row.
QStringList splitTableCells(QStringView line, Tokenizer::RowMemo *memo)
{
    const QStringView rest = cutOuterPipes(line);
    // Pipe positions in the memo count from the start of `line`, while the scan below counts from
    // `rest`; `offset` converts between them. An empty `rest` gets -1, which keeps the memo from
    // being used for it.
    const qsizetype offset = rest.isEmpty() ? -1 : rest.data() - line.data();
    QStringList cells;
    qsizetype cellStart = 0; // in `rest`
    if (memo) {
        qsizetype kept = 0;
        // Clamped to both lines, because `sliced(same)` below requires a position inside each.
        const qsizetype same = std::min({memo->same, memo->line.size(), line.size()});
        memo->same = 0;
        if (!rest.isEmpty() && memo->restStart == offset) {
            const qsizetype common =
                same + text::commonPrefix(QStringView(memo->line).sliced(same), line.sliced(same));
            // A pipe at or past the end of `rest` ends no cell here, even if it did in the row
            // before. After "| a | b", the row "| a |" has its last pipe cut off: the limit is 1 +
            // 3 = 4, so the old end at 4 is not kept.
            const qsizetype limit = std::min(common, offset + rest.size());
            kept = std::lower_bound(memo->ends.begin(), memo->ends.end(), limit) - memo->ends.begin();
        }
        // Cut even when nothing is kept, since the scan below appends the ends it finds.
        memo->ends.resize(size_t(kept));
        if (kept > 0) {
            cells = std::move(memo->cells);
            cells.resize(kept);
            // Resumes just after the last kept pipe. From "|a|b" to "|a|bc", the offset is 1, the
            // kept end is 2 and the scan starts at 2 + 1 - 1 = 2 in "a|bc", at the "b". A kept end
            // is never an escaped pipe, so no cell is resumed halfway.
            cellStart = memo->ends.back() + 1 - offset;
        }
    }
    // One cell per pipe at most, plus the last: a new list is sized once, a kept one grows by appending.
    if (cells.isEmpty()) {
        qsizetype pipes = 0;
        for (qsizetype i = text::indexOf(rest, u'|'); i >= 0; i = text::indexOf(rest, u'|', i + 1))
            ++pipes;
        cells.reserve(pipes + 1);
    }
    // A cell that holds an escaped "|" is put together piece by piece; any other is a slice of the line.
    QString pieces;
    bool escaped = false;
    // Closes the cell that runs from `cellStart` to `end`. Trimming waits until the pieces are
    // joined, so white space beside an escaped pipe inside the cell survives.
    const auto endCell = [&](qsizetype end) {
        const QStringView tailPiece = rest.sliced(cellStart, end - cellStart);
        if (!escaped) {
            cells.append(text::trimmed(tailPiece).toString());
            return;
        }
        pieces += tailPiece;
        cells.append(text::trimmed(pieces).toString());
        pieces.clear();
        escaped = false;
    };
    for (qsizetype i = text::indexOfAny(rest, cellStart, u'|', u'\\'); i >= 0;
         i = text::indexOfAny(rest, i, u'|', u'\\')) {
        if (rest[i] == u'\\') {
            if (i + 1 < rest.size() && rest[i + 1] == u'|') {
                // The text before the backslash is saved, the backslash dropped and the pipe kept
                // as text. In "a\|b|c" the pieces become "a|", the scan resumes at 3, and the pipe
                // at 4 completes the cell "a|b".
                pieces += rest.sliced(cellStart, i - cellStart);
                pieces += u'|';
                escaped = true;
                cellStart = i + 2;
                i += 2;
            } else {
                // Any other backslash stays in the cell. Moving on by one unit only lets the
                // second backslash of "\\|" still escape the pipe.
                ++i;
            }
            continue;
        }
        endCell(i);
        if (memo)
            memo->ends.push_back(offset + i);
        cellStart = i + 1;
        ++i;
    }
    // The last cell has no pipe after it, so it gets no entry in `ends`; a row always yields at
    // least one cell, possibly empty.
    endCell(rest.size());
    if (memo) {
        memo->line.resize(0);
        memo->line.append(line);
        memo->restStart = offset;
        memo->cells = cells;
    }
    return cells;
}

// Counts spaces only: a tab ends the indent and so remains at the start of the body.
int leadingSpaces(QStringView line)
{
    int n = 0;
    while (n < line.size() && line[n] == u' ')
        ++n;
    return n;
}

// Length of the run of spaces and tabs at `from`.
qsizetype spaceRun(QStringView s, qsizetype from)
{
    qsizetype n = from;
    while (n < s.size() && (s[n] == u' ' || s[n] == u'\t'))
        ++n;
    return n - from;
}

} // namespace

BlockTokens Tokenizer::feed(QStringView chunk)
{
    BlockTokens out;
    feed(chunk, out);
    return out;
}

BlockTokens Tokenizer::complete()
{
    BlockTokens out;
    complete(out);
    return out;
}

void Tokenizer::feed(QStringView chunk, BlockTokens &out)
{
    if (!text::contains(chunk, u'\n')) {
        // No line is complete yet, so nothing is classified.
        _buffer += chunk;
        return;
    }
    // Declared outside the branch because `text` may view it until the end of the function.
    QString joined;
    QStringView text = chunk;
    if (!_buffer.isEmpty()) {
        joined = _buffer + chunk;
        text = joined;
    }
    qsizetype start = 0;
    for (qsizetype nl = text::indexOf(text, u'\n'); nl >= 0; nl = text::indexOf(text, u'\n', start)) {
        QStringView line = text.mid(start, nl - start);
        // The buffered rest has been joined by now, so a "\r" that ended one chunk is still
        // removed when its "\n" opens the next.
        if (line.endsWith(u'\r'))
            line.chop(1);
        classifyLine(line, out);
        start = nl + 1;
    }
    if (start < text.size())
        _buffer = text.mid(start).toString();
    else
        _buffer.clear();
}

void Tokenizer::complete(BlockTokens &out)
{
    if (!_buffer.isEmpty()) {
        const QString line = std::exchange(_buffer, QString());
        classifyLine(line, out);
    }
}

void Tokenizer::complete(QStringView rest, BlockTokens &out)
{
    // With nothing buffered and no line break, `rest` is the whole last line and is classified in
    // place. `_lastLine` is on for this call alone, so that `lineText` leaves room to grow; an
    // empty rest yields no token, not a blank line.
    if (_buffer.isEmpty() && !text::contains(rest, u'\n')) {
        if (!rest.isEmpty()) {
            _lastLine = true;
            classifyLine(rest, out);
            _lastLine = false;
        }
        return;
    }
    feed(rest, out);
    complete(out);
}

void Tokenizer::feedLine(QStringView line, BlockTokens &out)
{
    if (!_buffer.isEmpty()) {
        // The buffer is emptied before the call, so the call goes straight to classification and
        // does not recurse again. `whole` keeps the joined text alive meanwhile.
        const QString whole = std::exchange(_buffer, QString()) + line;
        feedLine(whole, out);
        return;
    }
    if (line.endsWith(u'\r'))
        line.chop(1);
    classifyLine(line, out);
}

void Tokenizer::classifyLine(QStringView line, BlockTokens &out)
{
    if (!_fence.inFence) {
        classifyOutsideFence(line, out);
        return;
    }
    if (isClosingFence(line)) {
        out.append(FenceCloseToken{});
        _fence = FenceState{};
        return;
    }
    // Code loses at most the indent of its opening fence. With a fence indented by two, four
    // leading spaces leave two, and a single one is removed without touching the text.
    int removed = 0;
    while (removed < _fence.fenceIndent && removed < line.size() && line[removed] == u' ')
        ++removed;
    out.append(CodeLineToken{lineText(line.mid(removed))});
}

QString Tokenizer::lineText(QStringView text) const
{
    // A streamed last line grows by a chunk at a time in the node that shares its text: the room spares
    // that node's text a new buffer at the first chunks.
    constexpr qsizetype kGrowRoom = 64;
    if (!_lastLine)
        return text.toString();
    // Allocated at the larger size and then cut back, which keeps the capacity: a text of 10 units
    // gets room for 74.
    QString out(text.size() + kGrowRoom, Qt::Uninitialized);
    out.truncate(text.size());
    std::copy(text.begin(), text.end(), out.data());
    return out;
}

bool Tokenizer::isClosingFence(QStringView line) const
{
    const QStringView rest = text::trimmedStart(line);
    if (rest.isEmpty() || rest[0] != _fence.fenceChar)
        return false;
    qsizetype run = 0;
    while (run < rest.size() && rest[run] == _fence.fenceChar)
        ++run;
    // The closing run may be longer than the opening one but not shorter, so "```" inside a block
    // opened by "````" is code. Only spaces and tabs may follow it.
    if (run < _fence.fenceLength)
        return false;
    for (qsizetype i = run; i < rest.size(); ++i) {
        if (rest[i] != u' ' && rest[i] != u'\t')
            return false;
    }
    return true;
}

void Tokenizer::classifyOutsideFence(QStringView line, BlockTokens &out)
{
    // A quote's remainder is classified as a line of its own; looping keeps deep quotes off the stack.
    for (;;) {
        if (text::isBlank(line)) {
            out.append(BlankLineToken{});
            return;
        }
        const int indent = leadingSpaces(line);
        // Only spaces are skipped, so a tab before a fence or "#" keeps the line from opening a
        // fence or heading. Since blank lines have returned already, `body` is not empty.
        const QStringView body = line.mid(indent);
        const QChar first = body.isEmpty() ? QChar() : body[0];

        if ((first == u'`' || first == u'~') && startsWithRun(body, first, 3)) {
            // "^(`{3,}|~{3,})[ \t]*([^`]*)$": the whole run, then an info string without a backtick.
            qsizetype run = 3;
            while (run < body.size() && body[run] == first)
                ++run;
            // A backtick after the run means no fence: "```a```" on one line falls through to the
            // later tests and ends as text.
            if (!text::contains(body.sliced(run), u'`')) {
                const QStringView info = text::trimmed(body.sliced(run));
                FenceOpenToken token{QString(first), int(run),
                                     info.isEmpty() ? std::nullopt : std::optional<QString>(info.toString())};
                // `token.len` is read here, before the token is moved into the list.
                _fence = FenceState{true, first, token.len, indent};
                out.append(std::move(token));
                return;
            }
        }
        if (first == u'#') {
            // "^(#{1,6})(?:[ \t]+(.*))?$"
            qsizetype level = 0;
            while (level < body.size() && body[level] == u'#')
                ++level;
            const qsizetype spaces = spaceRun(body, level);
            // "#tag" fails for want of a space and seven "#" are too many; both go on to the later
            // tests. "##" alone is a heading with empty text.
            if (level <= 6 && (level == body.size() || spaces > 0)) {
                out.append(HeadingToken{int(level), headingText(body.mid(level + spaces))});
                return;
            }
        }
        // Must come before the list markers, or "* * *" would become a bullet with the text "* *".
        if (isHorizontalRule(body)) {
            out.append(HorizontalRuleToken{});
            return;
        }
        if (first == u'>') {
            QStringView rest = body;
            int depth = 0;
            // Each ">" may take one space with it. "> > a" is one marker of depth 2, but in ">  >
            // a" a space is left over, so a marker of depth 1 is emitted and the next round emits
            // another.
            while (rest.startsWith(u'>')) {
                rest = rest.mid(1);
                if (rest.startsWith(u' '))
                    rest = rest.mid(1);
                ++depth;
            }
            out.append(BlockquoteMarkerToken{depth});
            // A quote line with nothing after its markers yields the marker alone, without a blank
            // line token.
            if (text::trimmed(rest).isEmpty())
                return;
            line = rest;
            continue;
        }
        // The list patterns test the whole line; their first group may hold any white space.
        const QStringView afterWs = text::trimmedStart(line);
        const QChar lead = afterWs.isEmpty() ? QChar() : afterWs[0];
        if (lead == u'-' || lead == u'*' || lead == u'+') {
            // "^\s*[-*+][ \t]+(.*)$"
            const qsizetype spaces = spaceRun(afterWs, 1);
            // The space is required: "**bold**" starts with "*" but has none after it, so it is
            // not a bullet.
            if (spaces > 0) {
                emitListMarker(indent, false, std::nullopt, afterWs.mid(1 + spaces), out);
                return;
            }
        }
        if (text::isAsciiDigit(lead.unicode())) {
            // "^\s*(\d{1,9})[.)][ \t]+(.*)$"
            qsizetype digits = 0;
            while (digits < afterWs.size() && text::isAsciiDigit(afterWs[digits].unicode()))
                ++digits;
            // Nine digits at most keep `toInt` in range, as 999999999 fits a 32-bit int.
            if (digits <= 9 && digits < afterWs.size() &&
                (afterWs[digits] == u'.' || afterWs[digits] == u')')) {
                const qsizetype spaces = spaceRun(afterWs, digits + 1);
                if (spaces > 0) {
                    emitListMarker(indent, true, afterWs.left(digits).toInt(),
                                   afterWs.mid(digits + 1 + spaces), out);
                    return;
                }
            }
        }
        // Reached only after the list tests, so "- a | b" is a list item whose text holds a pipe.
        // The separator is tested first because it would pass as a row too.
        if (text::contains(body, u'|')) {
            if (isTableSeparator(body)) {
                out.append(TableSeparatorToken{parseAlignments(body)});
                return;
            }
            if (looksLikeTableRow(line)) {
                out.append(TableRowToken{splitTableCells(line, _rows)});
                return;
            }
        }
        // The whole `line` is kept, including its leading white space.
        out.append(TextLineToken{lineText(line)});
        return;
    }
}

void Tokenizer::emitListMarker(int indent, bool ordered, std::optional<int> number, QStringView content,
                               BlockTokens &out)
{
    ListMarkerToken marker{indent, ordered, number, false, false};
    // "^\[( |x|X)\][ \t]+"
    if (content.size() > 3 && content[0] == u'[' && content[2] == u']' &&
        (content[1] == u' ' || content[1] == u'x' || content[1] == u'X')) {
        // "[x]" needs a space or tab after it to mark a task: "[x] done" is checked with the text
        // "done", while "[x]done" stays plain text.
        if (const qsizetype spaces = spaceRun(content, 3); spaces > 0) {
            marker.isTask = true;
            marker.isChecked = content[1] != u' ';
            content = content.mid(3 + spaces);
        }
    }
    out.append(marker);
    // An item without content yields only its marker.
    if (!content.isEmpty())
        out.append(TextLineToken{lineText(content)});
}

} // namespace rillmark
