#include "parser/repair_context.h"

#include "parser/repair.h"
#include "parser/repair_scan.h"
#include "parser/text_utils.h"

namespace rillmark::detail {
namespace {

// "^\s*(?:[-*+]|\d+[.)]) +>=?\s*$": a comparison after a list marker still waiting for its number.
bool isPendingComparison(QStringView line)
{
    qsizetype k = 0;
    const qsizetype n = line.size();
    while (k < n && text::isWhite(line[k]))
        ++k;
    if (k < n && (line[k] == u'-' || line[k] == u'*' || line[k] == u'+')) {
        ++k;
    } else {
        const qsizetype d = k;
        while (k < n && text::isAsciiDigit(line[k].unicode()))
            ++k;
        if (k == d || k >= n || (line[k] != u'.' && line[k] != u')'))
            return false;
        ++k;
    }
    const qsizetype s = k;
    while (k < n && line[k] == u' ')
        ++k;
    if (k == s || k >= n || line[k] != u'>')
        return false;
    ++k;
    if (k < n && line[k] == u'=')
        ++k;
    return text::isBlank(line.mid(k));
}

QStringView lastNonBlankLine(QStringView d)
{
    qsizetype end = d.size();
    while (end > 0) {
        const qsizetype start = end > 0 ? text::lastIndexOf(d, u'\n', end - 1) + 1 : 0;
        const QStringView line = d.mid(start, end - start);
        if (!text::isBlank(line))
            return line;
        end = start - 1;
        if (end < 0)
            break;
    }
    return {};
}

// What the three walks that pair backtick runs give over a segment.
struct Walks {
    SpanEnd code;
    BacktickCount ticks;
    OutsideCodeCounts counts;
};

// The parts of `c` (a context or its ClosedWalks) that the walks decide, from those of `p`.
template <typename Parts> void takeWalks(Parts &c, const RepairContext &p, const Walks &w)
{
    c.openTriple = w.ticks.openTriple;
    c.countSpan = decltype(c.countSpan)(w.counts.endSpan);
    c.tickSpan = decltype(c.tickSpan)(w.ticks.endSpan);
    c.codeSpan = decltype(c.codeSpan)(w.code.unclosed ? w.code.openRun : w.code.span);
    const auto flip = [](bool parity, int n) { return parity != (n % 2 == 1); };
    c.doubleStarOdd = flip(p.doubleStarOdd, w.counts.doubleStar);
    c.doubleUnderOdd = flip(p.doubleUnderOdd, w.counts.doubleUnder);
    c.doubleTildeOdd = flip(p.doubleTildeOdd, w.counts.doubleTilde);
    c.dollarPairsOdd = flip(p.dollarPairsOdd, w.counts.dollarPairs);
    c.singleStarOdd = flip(p.singleStarOdd, w.counts.singleStar);
    c.singleUnderOdd = flip(p.singleUnderOdd, w.counts.singleUnder);
    c.singleBacktickOdd = flip(p.singleBacktickOdd, w.ticks.openings);
}

} // namespace

bool RepairContext::closesIn(QStringView text) const
{
    return pendingRun > 0 && findInlineCodeClose(text, 0, pendingRun) >= 0;
}

bool RepairContext::spansCloseIn(QStringView text) const
{
    const auto closes = [text](qsizetype span) {
        return span == 0 || findInlineCodeClose(text, 0, span) >= 0;
    };
    return closes(countSpan) && closes(tickSpan) && closes(codeSpan);
}

RepairContext RepairContext::closed() const
{
    RepairContext c = *this;
    c.pendingRun = 0;
    c.openTriple = ifClosed.openTriple;
    c.countSpan = ifClosed.countSpan;
    c.tickSpan = ifClosed.tickSpan;
    c.codeSpan = ifClosed.codeSpan;
    c.doubleStarOdd = ifClosed.doubleStarOdd;
    c.doubleUnderOdd = ifClosed.doubleUnderOdd;
    c.doubleTildeOdd = ifClosed.doubleTildeOdd;
    c.dollarPairsOdd = ifClosed.dollarPairsOdd;
    c.singleStarOdd = ifClosed.singleStarOdd;
    c.singleUnderOdd = ifClosed.singleUnderOdd;
    c.singleBacktickOdd = ifClosed.singleBacktickOdd;
    return c;
}

namespace {

// advance() once the text read ahead is known to close nothing that still grows.
RepairContext summarize(const RepairContext &p, QStringView text, qsizetype length,
                        std::optional<unsigned> present)
{
    const QStringView d = text.left(length);
    RepairContext c = p;
    c.length = p.length + d.size();
    if (!p.valid || d.isEmpty())
        return c;
    c.pendingRun = 0;
    // Each walk ends outside code, inside a span that the text read ahead closes, or before a run that
    // nothing closes yet. Runs of one length that nothing closes may stay open, one in each walk (the
    // code walk stops at its own, the others walk on as if it were plain): the summary then holds both
    // for a text that never closes them and for one that does. Any other leaves the summary undecided
    // until more text comes: the rest of it is not taken.
    // A walk that starts outside code and meets none of its units in the line ends as it began.
    const unsigned units = present ? *present : presentUnits(d);
    const bool tick = units & hasBacktick;
    const bool markers = units & (hasBacktick | hasStar | hasUnderscore | hasTilde | hasDollar);
    // The length of the runs left open (0: none), -1 when the summary cannot hold them; a walk is not
    // taken once that is known.
    qsizetype open = p.pendingRun;
    const auto leaveOpen = [&open](int count, qsizetype at, qsizetype run) {
        open = count == 1 && at >= 0 && (open == 0 || open == run) ? run : -1;
    };
    Walks walks;
    const SpanEnd &code = walks.code;
    const BacktickCount &ticks = walks.ticks;
    const OutsideCodeCounts &counts = walks.counts;
    if (tick || p.codeSpan > 0)
        walks.code = inlineCodeEnd(text, length, p.codeSpan);
    // The walks that leave a run open here (those that left one open before stay in it).
    unsigned opened = 0;
    // The code walk that starts inside the span left open before goes on in it to the end.
    if (code.unclosed && !(p.pendingRun > 0 && code.openAt < 0 && code.openRun == p.pendingRun)) {
        leaveOpen(1, code.openAt, code.openRun);
        opened |= codeWalk;
    }
    if (open >= 0 && (tick || p.openTriple > 0 || p.tickSpan > 0)) {
        walks.ticks = countSingleBackticks(text, p.openTriple, p.tickSpan, length);
        if (ticks.unresolved) {
            leaveOpen(ticks.openings, ticks.openAt, ticks.openRun);
            opened |= tickWalk;
        }
    }
    if (open >= 0 && (markers || p.countSpan > 0)) {
        walks.counts = countOutsideCode(text, p.countSpan, length);
        if (counts.unresolved) {
            leaveOpen(counts.open, counts.openAt, counts.openRun);
            opened |= countWalk;
        }
    }
    if (open < 0) {
        c.valid = false;
        c.waitsForClose = true;
        return c;
    }
    const qsizetype base = p.length;
    const MathState math{p.mathDisplay, p.mathInline};

    for (qsizetype i = d.size() - 1; i >= 0; --i) {
        if (!text::isWhite(d[i])) {
            c.lastNonWhite = base + i;
            break;
        }
    }
    for (qsizetype i = 0; i < d.size() && !c.hasNonBacktickContent; ++i)
        c.hasNonBacktickContent = d[i] != u'`' && !text::isWhite(d[i]);

    if (p.tildeGate == EscapeGate::undecided) {
        if (const qsizetype f = units & hasTilde ? text::indexOf(d, u'~') : -1; f >= 0)
            c.tildeGate = withinCode(d, f, p.inCodeBlock) ? EscapeGate::keep : EscapeGate::escape;
    }
    if (p.comparisonGate == EscapeGate::undecided) {
        if (const qsizetype f = units & hasGreater ? text::indexOf(d, u'>') : -1; f >= 0)
            c.comparisonGate = withinCode(d, f, p.inCodeBlock) ? EscapeGate::keep : EscapeGate::escape;
    }

    c.inCodeBlock = tick ? withinCode(d, d.size(), p.inCodeBlock) : p.inCodeBlock;
    const MathState end = units & hasDollar ? mathAt(d, d.size(), math) : math;
    c.mathDisplay = end.display;
    c.mathInline = end.inlineMath;

    takeWalks(c, p, walks);
    const auto flip = [](bool &parity, int n) { parity = parity != (n % 2 == 1); };
    flip(c.tripleBacktickOdd, tick ? countTripleBackticks(d, d.size()) : 0);
    flip(c.tripleStarRunsOdd, units & hasStar ? countExactTripleStarRuns(d) : 0);

    const CodeTest inCode(d, p.inCodeBlock, p.codeSpan, (units & hasBacktick) != 0);
    // Unfinished links, brackets and tags would make the repair cut into this prefix.
    if (const qsizetype k = units & hasCloseBracket ? lastIndexOfPair(d, u']', u'(') : -1;
        k >= 0 && text::indexOf(d, u')', k + 2) < 0)
        c.valid = false;
    // A bracket that nothing closes yet only appends a link ending, which the summary carries; an
    // image's is cut, and one in code may leave it.
    if (const qsizetype j = units & hasOpenBracket ? text::lastIndexOf(d, u'[') : -1; j >= 0) {
        c.openBracket = text::indexOf(d, u']', j) < 0;
        if (c.openBracket && ((j > 0 && d[j - 1] == u'!') || inCode(j)))
            c.valid = false;
    } else if (units & hasCloseBracket && text::contains(d, u']')) {
        c.openBracket = false;
    }
    // Exact tests where the branch not taken keeps the prefix's marker or state.
    if ((units & hasGreater && text::contains(d, u'>')) || (units & hasNewline && text::contains(d, u'\n')) ||
        !p.tagCandidateInCode) {
        c.tagCandidateInCode = false;
        if (const qsizetype s = units & hasLess ? tagCandidate(d) : -1; s >= 0) {
            if (inCode(s))
                c.tagCandidateInCode = true;
            else
                c.valid = false;
        }
    }
    if (c.comparisonGate == EscapeGate::escape && isPendingComparison(lastNonBlankLine(d)))
        c.valid = false;

    if (units & hasStar && text::contains(d, u'*')) {
        const qsizetype s = matchTripleStar(d);
        c.tripleStar =
            s >= 0 ? LastMarker{true, tripleStarEligible(d, s, inCode), base + s + 3} : LastMarker{};
        const qsizetype z = matchSingle(d, u'*');
        c.star = LastMarker{true, starEligible(d, z, inCode, math, units & hasDollar), base + z + 1};
    }
    if (const qsizetype s = units & hasStar ? matchDoubleStar(d) : -1; s >= 0)
        c.doubleStar = LastMarker{true, doubleMarkerEligible(d, s, inCode), base + s + 2};
    if (units & hasUnderscore && text::contains(d, u'_')) {
        const qsizetype s = matchDoubled(d, u'_');
        c.doubleUnder = s >= 0 ? LastMarker{true, doubleMarkerEligible(d, s, inCode), base + s + 2, inCode(s)}
                               : LastMarker{};
        const qsizetype z = matchSingle(d, u'_');
        c.underscore =
            LastMarker{true, underscoreEligible(d, z, inCode, math, units & hasDollar), base + z + 1};
    }
    if (units & hasTilde && text::contains(d, u'~')) {
        const qsizetype s = matchDoubled(d, u'~');
        c.doubleTilde = s >= 0 ? LastMarker{true, doubleTildeEligible(d, s, inCode), base + s + 2, inCode(s)}
                               : LastMarker{};
    }
    if (open > 0 && c.valid) {
        // The summary for a text that closes the open runs differs only in what the walks decide. A walk
        // that left a run open, before or here, stands in its span at the prefix's end, with what it
        // counted before the run; the others walk as for a text that never closes it. The rest of the
        // summary is the same, as every open run leaves all after it in code either way.
        std::optional<RepairContext> pClosed;
        const RepairContext &q = p.pendingRun > 0 ? pClosed.emplace(p.closed()) : p;
        const unsigned before = p.pendingRun > 0 ? p.pendingWalks : 0;
        Walks w = walks;
        if ((before | opened) & codeWalk)
            w.code = SpanEnd{false, open};
        if ((before | opened) & tickWalk) {
            w.ticks = BacktickCount{};
            w.ticks.endSpan = open;
        }
        if (before & countWalk) {
            w.counts = OutsideCodeCounts{};
        } else if (opened & countWalk) {
            const int *n = counts.beforeOpen;
            w.counts = OutsideCodeCounts{};
            w.counts.doubleStar = n[0];
            w.counts.doubleUnder = n[1];
            w.counts.doubleTilde = n[2];
            w.counts.dollarPairs = n[3];
            w.counts.singleStar = n[4];
            w.counts.singleUnder = n[5];
        }
        if ((before | opened) & countWalk)
            w.counts.endSpan = open;
        takeWalks(c.ifClosed, q, w);
        c.pendingRun = qint8(open);
        c.pendingWalks = quint8(before | opened);
    }
    return c;
}

} // namespace

RepairContext advance(const RepairContext &p, QStringView text, qsizetype length,
                      std::optional<unsigned> present)
{
    // A run of backticks at the end of the text read so far may still grow: it closes nothing yet.
    qsizetype known = text.size();
    while (known > length && text[known - 1] == u'`')
        --known;
    text = text.left(known);
    // The runs left open before this prefix close in the text read: the rest goes on from there.
    if (p.closesIn(text))
        return summarize(p.closed(), text, length, present);
    return summarize(p, text, length, present);
}

} // namespace rillmark::detail
