#include "parser/incremental_stream.h"

#include "parser/repair_scan.h"
#include "parser/text_utils.h"
#include "parser/tokenizer.h"

#include <algorithm>
#include <utility>

namespace rillmark {

namespace {

// Shorter lines cost less repaired whole than the summaries of a place inside them.
constexpr qsizetype kLongLine = 256;

// Every unit of `t` is `marker` or a space (never so for no marker).
bool onlyUnits(QStringView t, char16_t marker)
{
    return marker != 0 &&
           std::all_of(t.begin(), t.end(), [marker](QChar c) { return c == marker || c == u' '; });
}

// The marker kind of a line whose tokens are one rule or quote markers alone, of those units only.
char16_t markerOfLine(const BlockTokens &tokens, QStringView line)
{
    if (tokens.size() == 1 && std::holds_alternative<HorizontalRuleToken>(tokens[0]))
        return onlyUnits(line, u'-') ? u'-' : 0;
    const bool quotes =
        !tokens.isEmpty() && std::all_of(tokens.begin(), tokens.end(), [](const BlockToken &t) {
            return std::holds_alternative<BlockquoteMarkerToken>(t);
        });
    return quotes && onlyUnits(line, u'>') ? u'>' : 0;
}

// How many units at the start of a text line decide that it stays one whatever it gains but a line
// break or "|": no marker, rule, fence, heading or task box can begin it once it begins with a letter, or
// with a letter after one unit or two like units that are not white, "[", ">", "|", "\\" or "<" ("*a",
// "**a", "`a", "#a", "1a"). 0 for any other start.
qsizetype decidingUnits(QStringView t)
{
    if (t.isEmpty())
        return 0;
    if (t[0].isLetter())
        return 1;
    const QChar c = t[0];
    if (c.isSpace() || c == u'[' || c == u'>' || c == u'|' || c == u'\\' || c == u'<')
        return 0;
    if (t.size() >= 2 && t[1].isLetter())
        return 2;
    return t.size() >= 3 && t[1] == c && t[2].isLetter() ? 3 : 0;
}

// Where the first unit that is not white lies in a code line, plus one, when that unit is not the
// fence's (a line that begins so is never a closing fence, whatever follows); 0 otherwise.
qsizetype decidingCodeUnits(QStringView t, QChar fenceChar)
{
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (!text::isWhite(t[i]))
            return t[i] == fenceChar ? 0 : i + 1;
    }
    return 0;
}

} // namespace

IncrementalStream::IncrementalStream() : _parser(std::make_unique<Parser>()), _checkpoints{Checkpoint{}} {}

void IncrementalStream::append(QStringView chunk)
{
    const qsizetype before = _text.size();
    text::appendUnits(_text, chunk);
    // Read once: the chunk's units decide whether the repair grows and join the tail's.
    _chunkUnits = detail::presentUnits(chunk);
    _chunkLength = chunk.size();
    size_t index = _checkpoints.size() - 1;
    while (index > 0 && _checkpoints[index].textPos >= _text.size())
        --index;
    // Text that no step of the repair reacts to, after the tail the last chunk repaired from the same
    // checkpoint: the repair is the last one with the chunk put in, not read again.
    if (_extendable && index == _repairedFrom && _checkpoints[index].textPos == _repairedPos) {
        const qsizetype start = _repairedPos;
        const qsizetype repairedBefore = _repaired.size();
        if (const std::optional<qsizetype> kept =
                detail::growRepair(_repaired, _escaped, chunk, _markerLine, _chunkUnits)) {
            const unsigned units = grownUnits(start, before);
            _escaped += chunk;
            if (!onlyUnits(chunk, _markerLine))
                _markerLine = 0;
            // Everything before the open line repairs as before, so it parses as before too.
            if (_openLine.valid && _openLine.repairedStart <= *kept) {
                resumeOpenLine(*kept, repairedBefore - *kept);
                return;
            }
            const QStringView tail = QStringView(_text).sliced(start);
            _totalReparsed += tail.size();
            reparseFrom(index, tail, _repaired, before - start, units);
            return;
        }
    }
    if (_text.size() - _checkpoints[index].textPos >= kLongLine && repairInsideLine(index, before, chunk))
        return;
    _inLine.lineStart = -1;
    for (size_t step = 1;; step *= 2) {
        const qsizetype from = _checkpoints[index].textPos;
        const QStringView tail = QStringView(_text).mid(from);
        _totalReparsed += tail.size();
        const unsigned units = tailUnits(from);
        const bool sameTail =
            index + 1 == _checkpoints.size() && index == _repairedFrom && from == _repairedPos;
        if (std::optional<QString> repaired = detail::repairTail(tail, _checkpoints[index].context, _escaped,
                                                                 &_extendable, units, &_counts)) {
            _markerLine = _extendable ? detail::markerLineKind(_escaped) : 0;
            const bool lineBreak = units & detail::hasNewline;
            if (sameTail && regrowOpenLine(*repaired, lineBreak)) {
                // The line is in the tree: what follows its end is parsed from there.
                if (lineBreak)
                    reparseFrom(index, tail, _repaired, before - from, units, true);
                else
                    _lastReparsed = tail.size();
                return;
            }
            _repaired = std::move(*repaired);
            _repairedFrom = index;
            _repairedPos = from;
            reparseFrom(index, tail, _repaired, before - from, units);
            return;
        }
        // The repair reaches back before this checkpoint; the first one (the start) always decides.
        // Going back twice as far each time keeps the failed tries within the tail that decides.
        index = index > step ? index - step : 0;
    }
}

bool IncrementalStream::repairInsideLine(size_t index, qsizetype before, QStringView chunk)
{
    constexpr unsigned kStops = detail::hasBacktick | detail::hasTilde | detail::hasLess |
                                detail::hasGreater | detail::hasNewline | detail::hasDollar;
    const qsizetype from = _checkpoints[index].textPos;
    const unsigned units = tailUnits(from);
    if (units & kStops)
        return false;
    const QStringView tail = QStringView(_text).sliced(from);
    const bool sameTail = _repairedFrom == index && _repairedPos == from;
    if (_inLine.lineStart != from || !sameTail) {
        const detail::RepairContext &base = _checkpoints[index].context;
        if (!base.valid || base.pendingRun > 0 || base.inCodeBlock || base.mathDisplay || base.mathInline ||
            base.codeSpan > 0 || base.countSpan > 0 || base.tickSpan > 0 || base.openTriple > 0 ||
            !text::isAsciiLetter(tail[0].unicode()))
            return false;
        _inLine = InLine{from, from, base, 0};
    }
    const QStringView rest = QStringView(_text).sliced(_inLine.at);
    QString restEscaped;
    bool extendable = false;
    std::optional<QString> repaired =
        detail::repairTail(rest, _inLine.context, restEscaped, &extendable, units, &_counts);
    if (!repaired)
        return false;
    _totalReparsed += rest.size();
    _lastReparsed = rest.size();
    // Nothing in the line is escaped: the repaired text before the place is the text itself.
    const qsizetype keep = _inLine.at - from;
    const qsizetype oldSize = _repaired.size();
    qsizetype kept = 0;
    if (sameTail) {
        kept = keep + text::commonPrefix(QStringView(_repaired).sliced(keep), *repaired);
        _repaired.truncate(kept);
        _repaired += QStringView(*repaired).sliced(kept - keep);
        _escaped += chunk;
    } else {
        _repaired = tail.first(keep).toString() + *repaired;
        _escaped = tail.toString();
    }
    _extendable = extendable;
    _markerLine = 0;
    _repairedFrom = index;
    _repairedPos = from;
    if (sameTail && _openLine.valid && _openLine.repairedStart <= kept)
        resumeOpenLine(kept, oldSize - kept);
    else
        reparseFrom(index, tail, _repaired, before - from, units);
    moveInLinePlace(units);
    return true;
}

void IncrementalStream::moveInLinePlace(unsigned units)
{
    // The repair of the text after the place stays this short, give or take a chunk.
    constexpr qsizetype kWindow = 128;
    const qsizetype end = _text.size();
    if (end - _inLine.at <= kWindow || end < _inLine.retryAt)
        return;
    // The last letter after a space, short of the text's last unit (which a single space may follow).
    qsizetype p = end - 1;
    while (p > _inLine.at && !(_text[p - 1] == u' ' && text::isAsciiLetter(_text[p].unicode())))
        --p;
    if (p <= _inLine.at)
        return;
    // A summary is final when the repair of the line cuts nothing before the new place: every image
    // and link address before it is closed (an open link text only appends its ending).
    detail::RepairContext next =
        detail::advance(_inLine.context, QStringView(_text).sliced(_inLine.at), p - _inLine.at, units);
    if (!next.valid || next.pendingRun > 0) {
        // Waiting for twice the text keeps the failed summaries linear.
        _inLine.retryAt = end + (end - _inLine.at);
        return;
    }
    _inLine.at = p;
    _inLine.context = std::move(next);
}

unsigned IncrementalStream::tailUnits(qsizetype from)
{
    // The text only grows: the units of a tail from the same place are those read before and those of
    // the text since, which is the chunk when the last call read up to it.
    const qsizetype chunkStart = _text.size() - _chunkLength;
    if (from != _unitsFrom)
        _tailUnits = detail::presentUnits(QStringView(_text).sliced(from));
    else if (_unitsTo == chunkStart)
        _tailUnits |= _chunkUnits;
    else
        _tailUnits |= detail::presentUnits(QStringView(_text).sliced(_unitsTo));
    _unitsFrom = from;
    _unitsTo = _text.size();
    return _tailUnits;
}

unsigned IncrementalStream::grownUnits(qsizetype from, qsizetype before)
{
    if (from != _unitsFrom || before != _unitsTo)
        return tailUnits(from);
    _tailUnits |= _chunkUnits;
    _unitsTo = _text.size();
    return _tailUnits;
}

void IncrementalStream::reparseFrom(size_t index, QStringView tail, const QString &repaired, qsizetype fresh,
                                    unsigned units, bool firstLineParsed)
{
    _checkpoints.resize(index + 1);
    // The checkpoint's parts are taken before the list grows.
    const Checkpoint &from = _checkpoints.back();
    const qsizetype startPos = from.textPos;
    const bool startUnescaped = from.unescaped;
    if (!firstLineParsed)
        _parser->restore(from.parser);
    Tokenizer tokenizer(from.fence, &_rows);
    detail::RepairContext base = from.context;
    _lastReparsed = tail.size();

    // Lines of the repaired text that equal the escaped original can end a future checkpoint.
    const QString &escaped = _escaped;
    const qsizetype same = text::commonPrefix(escaped, repaired);
    // How much of the tail no escape changed, read once a line settles.
    qsizetype raw = -1;

    qsizetype baseOffset = 0; // where `base` ends, in the tail
    qsizetype tailLine = 0;   // start of the current line in the tail
    qsizetype retryAt = 0;    // after a failed candidate, the next try waits for twice the text
    // Lines that end in the new chunk are tried whatever the spacing (a line tried before would fail
    // again), a few per chunk, so that a checkpoint follows text that settles again soon after.
    int freshTries = 4;
    bool waiting = false;    // a code span that nothing read yet closes: no later line can settle
    qsizetype lineStart = 0; // start of the current line in the repaired text
    qsizetype settled = 0;   // where the last checkpoint this parse kept starts, in the repaired text
    bool linesMatch = true;  // every line of the repaired text so far is a line of the tail
    for (qsizetype nl = text::indexOf(repaired, u'\n'); nl >= 0;
         nl = text::indexOf(repaired, u'\n', lineStart)) {
        if (!std::exchange(firstLineParsed, false)) {
            _tokens.clear();
            tokenizer.feedLine(QStringView(repaired).mid(lineStart, nl - lineStart), _tokens);
            _parser->feed(_tokens);
        }
        lineStart = nl + 1;
        const qsizetype tailNl = text::indexOf(tail, u'\n', tailLine);
        linesMatch = linesMatch && tailNl >= 0;
        tailLine = tailNl + 1;
        if (lineStart > same || tailNl < 0)
            continue;
        if (waiting || !tokenizer.atLineBoundary() || tailLine >= tail.size())
            continue;
        if (tailLine < retryAt) {
            if (tailLine <= fresh || freshTries == 0)
                continue;
            --freshTries;
        }
        // The text after the line is read ahead: a code span open at the line's end settles once the
        // text that closes it has arrived.
        // The tail's units stand for the line's: every test they spare finds nothing in the line.
        detail::RepairContext next =
            detail::advance(base, tail.mid(baseOffset), tailLine - baseOffset, units);
        if (next.waitsForClose) {
            waiting = true;
            continue;
        }
        if (!next.valid) {
            // Text that keeps the summary undecided (an unclosed code span, say) would make every later
            // candidate rescan it; spacing the tries out keeps the work linear.
            retryAt = baseOffset + 2 * (tailLine - baseOffset);
            continue;
        }
        base = next;
        baseOffset = tailLine;
        settled = lineStart;
        if (raw < 0)
            raw = startUnescaped ? text::commonPrefix(escaped, tail) : 0;
        _checkpoints.push_back(Checkpoint{startPos + tailLine, _parser->mark(), tokenizer.fenceState(),
                                          std::move(next), startUnescaped && tailLine <= raw});
        thinCheckpoints();
    }
    // The open line is parsed again from its start, or grown in its paragraph, while the repaired text
    // before it stays: after a repair that grows in place, after a repair of the same tail again, or on a
    // line long enough to be repaired from inside it.
    _openLine.valid = linesMatch;
    if (_openLine.valid) {
        _openLine.parser = _parser->mark();
        _openLine.fence = tokenizer.fenceState();
        _openLine.repairedStart = lineStart;
        _openLine.textStart = startPos + tailLine;
    }
    parseOpenLine(tokenizer, repaired, lineStart);
    if (settled > 0)
        rebaseRepair(settled);
}

void IncrementalStream::rebaseRepair(qsizetype settled)
{
    // The repaired text before a checkpoint is final, so the last repair after it is the repair of the
    // tail from it: the next chunk grows or compares that repair instead of repairing the tail again.
    _repaired.remove(0, settled);
    _escaped.remove(0, settled);
    _repairedFrom = _checkpoints.size() - 1;
    _repairedPos = _checkpoints.back().textPos;
    if (_openLine.valid) {
        _openLine.repairedStart -= settled;
        _openLine.textLineStart -= settled;
    }
}

void IncrementalStream::parseOpenLine(Tokenizer &tokenizer, const QString &repaired, qsizetype lineStart)
{
    _tokens.clear();
    const QStringView line = QStringView(repaired).sliced(lineStart);
    tokenizer.complete(line, _tokens);
    _parser->feed(_tokens);
    _parser->keepUnchangedOriginals();
    // A text line whose start decides it (or that begins with "<") and holds no "|" stays a text line
    // whatever units without a line break or "|" it gains: no marker, rule, fence, heading or row can
    // start it.
    _openLine.growable = false;
    _openLine.codeLine = false;
    // Only a repair that grows in place grows a marker line.
    _openLine.marker = _openLine.valid && _extendable ? markerOfLine(_tokens, line) : 0;
    _openLine.row = _tokens.size() == 1 && std::holds_alternative<TableRowToken>(_tokens[0]);
    if (_openLine.valid && !_tokens.isEmpty()) {
        if (const auto *last = std::get_if<TextLineToken>(&_tokens.back())) {
            _openLine.deciding = decidingUnits(last->text);
            _openLine.growable =
                (_openLine.deciding > 0 || last->text.startsWith(u'<')) && !text::contains(line, u'|');
            _openLine.textLineStart = repaired.size() - last->text.size();
        } else if (const auto *code = std::get_if<CodeLineToken>(&_tokens.back());
                   code && _tokens.size() == 1) {
            // The fence was open before the line, and the indent taken off it is all before its first unit.
            _openLine.deciding = decidingCodeUnits(code->text, _openLine.fence.fenceChar);
            _openLine.codeLine = _openLine.deciding > 0;
            _openLine.textLineStart = repaired.size() - code->text.size();
        }
    }
    // The paragraph shares the token's text: dropping the token lets the paragraph grow in place.
    _tokens.clear();
}

bool IncrementalStream::regrowOpenLine(QString &repaired, bool lineBreak)
{
    // The line begins at the tail's start and its text with units that decide it: no unit but a line
    // break or "|" after them makes it anything but a text line, so the text it gained is all that changed.
    const qsizetype start = _openLine.textLineStart;
    if (!_openLine.valid || !(_openLine.growable || _openLine.codeLine) || _openLine.deciding == 0 ||
        _openLine.textStart != _repairedPos)
        return false;
    qsizetype kept = text::commonPrefix(_repaired, repaired);
    // The last repair holds no line break, so the first one of this repair comes after what stayed; a
    // line that ends in one loses the carriage return before it, as the tokenizer drops it. A line break
    // that only the repair brings (a math block's closer) or takes away is left to the parse from the start.
    qsizetype end = text::indexOf(repaired, u'\n', kept);
    if ((end >= 0) != lineBreak)
        return false;
    if (end < 0)
        end = repaired.size();
    else if (end > 0 && repaired[end - 1] == u'\r')
        --end;
    kept = std::min(kept, end);
    if (kept < start + _openLine.deciding)
        return false;
    const QStringView added = QStringView(repaired).sliced(kept, end - kept);
    // A "|" can make a text line a row; in code it is code.
    if ((!_openLine.codeLine && text::contains(added, u'|')) ||
        !_parser->growLastLine(_repaired.size() - kept, added))
        return false;
    _repaired = std::move(repaired);
    return true;
}

void IncrementalStream::resumeOpenLine(qsizetype kept, qsizetype chopped)
{
    const QStringView added = QStringView(_repaired).sliced(kept);
    // A rule or a line of quote markers that grows by its own units makes the tree it made.
    if (_openLine.marker != 0 && chopped == 0 && kept >= _openLine.repairedStart &&
        onlyUnits(added, _openLine.marker)) {
        _lastReparsed = added.size();
        _totalReparsed += _lastReparsed;
        return;
    }
    if ((_openLine.growable || _openLine.codeLine) && kept >= _openLine.textLineStart + _openLine.deciding &&
        (_openLine.codeLine || !text::contains(added, u'|')) && _parser->growLastLine(chopped, added)) {
        _lastReparsed = added.size();
        _totalReparsed += _lastReparsed;
        return;
    }
    _parser->restore(_openLine.parser);
    Tokenizer tokenizer(_openLine.fence, &_rows);
    // A row that grew after the units the repair kept: those units are not compared again.
    _rows.same = _openLine.row ? kept - _openLine.repairedStart : 0;
    parseOpenLine(tokenizer, _repaired, _openLine.repairedStart);
    _rows.same = 0;
    _lastReparsed = _text.size() - _openLine.textStart;
    _totalReparsed += _lastReparsed;
}

void IncrementalStream::thinCheckpoints()
{
    // Only a repair that reaches back uses a checkpoint before the last; any earlier one will do (the
    // first always does), so older ones are kept ever more sparsely and memory stays small.
    constexpr size_t kRecent = 64;
    if (_checkpoints.size() < 4 * kRecent)
        return;
    size_t kept = 1;
    const size_t recentFrom = _checkpoints.size() - kRecent;
    for (size_t i = 1; i < _checkpoints.size(); ++i) {
        if (i >= recentFrom || i % 4 == 0)
            _checkpoints[kept++] = std::move(_checkpoints[i]);
    }
    _checkpoints.resize(kept);
}

void IncrementalStream::finish()
{
    // The parse up to the last checkpoint that no escape precedes is already the unrepaired text's:
    // only the text after it is parsed again.
    size_t index = _checkpoints.size() - 1;
    while (index > 0 && (!_checkpoints[index].unescaped || _checkpoints[index].textPos > _text.size()))
        --index;
    const Checkpoint &start = _checkpoints[index];
    _parser->restore(start.parser);
    Tokenizer tokenizer(start.fence, &_rows);
    _parser->feed(tokenizer.feed(QStringView(_text).mid(start.textPos)));
    _parser->feed(tokenizer.complete());
    _parser->complete();
    _parser->keepUnchangedOriginals();
    _lastReparsed = _text.size() - start.textPos;
    _totalReparsed += _lastReparsed;
    _checkpoints.resize(1);
    _extendable = false;
    _openLine.valid = false;
    _inLine.lineStart = -1;
    _unitsFrom = -1;
}

} // namespace rillmark
