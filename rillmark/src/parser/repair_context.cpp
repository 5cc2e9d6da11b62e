#include "parser/repair_context.h"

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

} // namespace

RepairContext advance(const RepairContext &p, QStringView text, qsizetype length,
                      std::optional<unsigned> present)
{
    // A run of backticks at the end of the text read so far may still grow: it closes nothing yet.
    qsizetype known = text.size();
    while (known > length && text[known - 1] == u'`')
        --known;
    text = text.left(known);
    const QStringView d = text.left(length);
    RepairContext c = p;
    c.length = p.length + d.size();
    if (!p.valid || d.isEmpty())
        return c;
    // Each walk ends outside code, inside a span that the text read ahead closes, or before a run that
    // nothing closes yet. Such a run leaves the summary undecided until more text comes: the rest of
    // it is not taken.
    // A walk that starts outside code and meets none of its units in the line ends as it began.
    const unsigned units = present ? *present : presentUnits(d);
    const bool tick = units & hasBacktick;
    const bool markers = units & (hasBacktick | hasStar | hasUnderscore | hasTilde | hasDollar);
    const SpanEnd code = tick || p.codeSpan > 0 ? inlineCodeEnd(text, length, p.codeSpan) : SpanEnd{};
    const BacktickCount ticks = code.unclosed || (!tick && p.openTriple == 0 && p.tickSpan == 0)
                                    ? BacktickCount{}
                                    : countSingleBackticks(text, p.openTriple, p.tickSpan, length);
    const OutsideCodeCounts counts = code.unclosed || ticks.unresolved || (!markers && p.countSpan == 0)
                                         ? OutsideCodeCounts{}
                                         : countOutsideCode(text, p.countSpan, length);
    if (code.unclosed || ticks.unresolved || counts.unresolved) {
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

    c.openTriple = ticks.openTriple;
    c.countSpan = counts.endSpan;
    c.tickSpan = ticks.endSpan;
    c.codeSpan = code.span;
    const auto flip = [](bool &parity, int n) { parity = parity != (n % 2 == 1); };
    flip(c.doubleStarOdd, counts.doubleStar);
    flip(c.doubleUnderOdd, counts.doubleUnder);
    flip(c.doubleTildeOdd, counts.doubleTilde);
    flip(c.dollarPairsOdd, counts.dollarPairs);
    flip(c.singleStarOdd, counts.singleStar);
    flip(c.singleUnderOdd, counts.singleUnder);
    flip(c.singleBacktickOdd, ticks.openings);
    flip(c.tripleBacktickOdd, tick ? countTripleBackticks(d, d.size()) : 0);
    flip(c.tripleStarRunsOdd, units & hasStar ? countExactTripleStarRuns(d) : 0);

    const CodeTest inCode(d, p.inCodeBlock, p.codeSpan);
    // Unfinished links, brackets and tags would make the repair cut into this prefix.
    if (const qsizetype k = units & hasCloseBracket ? lastIndexOfPair(d, u']', u'(') : -1;
        k >= 0 && text::indexOf(d, u')', k + 2) < 0)
        c.valid = false;
    if (const qsizetype j = units & hasOpenBracket ? text::lastIndexOf(d, u'[') : -1;
        j >= 0 && text::indexOf(d, u']', j) < 0)
        c.valid = false;
    // Exact tests where the branch not taken keeps the prefix's marker or state.
    if ((units & hasGreater && text::contains(d, u'>')) || !p.tagCandidateInCode) {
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
        c.star = LastMarker{true, starEligible(d, z, inCode, math), base + z + 1};
    }
    if (const qsizetype s = units & hasStar ? matchDoubleStar(d) : -1; s >= 0)
        c.doubleStar = LastMarker{true, doubleMarkerEligible(d, s, inCode), base + s + 2};
    if (units & hasUnderscore && text::contains(d, u'_')) {
        const qsizetype s = matchDoubled(d, u'_');
        c.doubleUnder = s >= 0 ? LastMarker{true, doubleMarkerEligible(d, s, inCode), base + s + 2, inCode(s)}
                               : LastMarker{};
        const qsizetype z = matchSingle(d, u'_');
        c.underscore = LastMarker{true, underscoreEligible(d, z, inCode, math), base + z + 1};
    }
    if (units & hasTilde && text::contains(d, u'~')) {
        const qsizetype s = matchDoubled(d, u'~');
        c.doubleTilde = s >= 0 ? LastMarker{true, doubleTildeEligible(d, s, inCode), base + s + 2, inCode(s)}
                               : LastMarker{};
    }
    return c;
}

} // namespace rillmark::detail
