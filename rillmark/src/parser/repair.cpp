#include "parser/repair.h"

#include "parser/repair_context.h"
#include "parser/repair_scan.h"
#include "parser/text_utils.h"
#include "parser/unit_runs.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace rillmark {
namespace detail {
namespace {

const QString kLinkEnding = u"]("_s + QStringView(kIncompleteLinkUrl) + u")"_s;

// The text ends in `n` units `c` (QString::endsWith with a literal goes through Qt's generic compare).
bool endsWithRun(QStringView t, char16_t c, qsizetype n)
{
    if (t.size() < n)
        return false;
    for (qsizetype i = t.size() - n; i < t.size(); ++i) {
        if (t[i] != c)
            return false;
    }
    return true;
}

bool endsWithText(QStringView t, QStringView end)
{
    return t.size() >= end.size() && std::equal(end.begin(), end.end(), t.end() - end.size());
}

bool odd(bool prefixOdd, int count)
{
    return prefixOdd != (count % 2 == 1);
}

// One run of the handler pipeline over a tail, with the summary of the text before it. `reachesBack`
// is set when the result depends on the prefix in a way the summary does not carry.
class TailRepair {
public:
    TailRepair(const RepairContext &context, PlainCounts *plain = nullptr)
        : _given(context), _ctx(&context), _plain(plain)
    {}

    // The context for `t`: runs that the prefix left open are closed or not by the text in hand.
    void resolveFor(QStringView t)
    {
        if (!_given.closesIn(t)) {
            _ctx = &_given;
            return;
        }
        if (!_closed)
            _closed = _given.closed();
        _ctx = &*_closed;
    }

    // `escaped`, when given, receives the tail with the escaping handlers applied only (escapeTail).
    std::optional<QString> run(QString t, QString *escaped = nullptr,
                               std::optional<unsigned> units = std::nullopt)
    {
        if (_plain)
            _plain->startRepair();
        resolveFor(t);
        if (t.isEmpty())
            return _ctx->isEmpty() ? std::optional<QString>(t) : std::nullopt;
        const bool chopped = endsWithRun(t, u' ', 1) && !endsWithRun(t, u' ', 2);
        if (chopped)
            t.chop(1);
        // Each step gives a new text only when it changes it: the text is not copied from step to step.
        // The units known present stay a superset of the text's: a step's new units are read from where
        // it first differs (cuts and escapes add none of them, closing markers a few at the end).
        _present = units ? *units : presentUnits(t);
        const auto step = [this, &t](std::optional<QString> changed) {
            if (!changed)
                return;
            _present |= presentUnits(QStringView(*changed).sliced(text::commonPrefix(t, *changed)));
            t = std::move(*changed);
            resolveFor(t);
            // A cut can take away the run that closes the code span the tail begins in, which the
            // summary read in the text before the cut.
            if (!_ctx->spansCloseIn(t))
                _reachesBack = true;
        };
        // The code mask of an escaped text comes with it (a backslash pairs no backtick runs).
        const RepairContext *unescaped = _ctx;
        step(escapeSingleTildes(t));
        if (!_carried.empty()) {
            if (_ctx == unescaped)
                adoptCode(t, std::move(_carried));
            _carried.clear();
        }
        step(escapeComparisons(t));
        // A single trailing space changes neither escape.
        if (escaped)
            *escaped = chopped ? t + u' ' : t;
        step(cutIncompleteHtmlTag(t));
        step(guardSetextHeading(t));
        step(repairLinksAndImages(t));
        if (_reachesBack)
            return std::nullopt;
        if (endsWithText(t, kLinkEnding))
            return t;
        step(closeBoldItalic(t));
        step(closeBold(t));
        step(closeDoubleUnderscore(t));
        step(closeSingleAsterisk(t));
        step(closeSingleUnderscore(t));
        step(closeInlineCode(t));
        step(closeStrikethrough(t));
        step(closeBlockKatex(t));
        return t;
    }

    std::optional<QString> escapeSingleTildes(const QString &t) const
    {
        const qsizetype first = has(hasTilde) ? text::indexOf(t, u'~') : -1;
        if (first < 0 && _ctx->tildeGate == EscapeGate::undecided)
            return std::nullopt;
        const bool escape = _ctx->tildeGate == EscapeGate::undecided
                                ? !withinCode(t, first, _ctx->inCodeBlock)
                                : _ctx->tildeGate == EscapeGate::escape;
        if (!escape || first < 0)
            return std::nullopt;
        // Only a tilde between word characters is escaped; the code test needs a pass of its own.
        const qsizetype candidate = indexOfWordTilde(t, first);
        if (candidate < 0)
            return std::nullopt;
        // Mended: a tilde inside code stays as written.
        QString out = escapeWordTildes(t, candidate, codeTest(t).mask(), _carried);
        if (out.isEmpty())
            return std::nullopt;
        return out;
    }

    // "^(\s*(?:[-*+]|\d+[.)]) +)>(=?\s*[$]?\d)" in multi-line mode, replaced by group 1, "\>", group 2.
    std::optional<QString> escapeComparisons(const QString &t) const
    {
        const qsizetype first = has(hasGreater) ? text::indexOf(t, u'>') : -1;
        if (first < 0 && _ctx->comparisonGate == EscapeGate::undecided)
            return std::nullopt;
        const bool escape = _ctx->comparisonGate == EscapeGate::undecided
                                ? !withinCode(t, first, _ctx->inCodeBlock)
                                : _ctx->comparisonGate == EscapeGate::escape;
        if (!escape || first < 0)
            return std::nullopt;
        const qsizetype n = t.size();
        const std::vector<char> *code = nullptr; // made at the first comparison found
        QString out;
        qsizetype copied = 0;
        qsizetype lineStart = 0;
        while (lineStart <= n) {
            qsizetype m = lineStart;
            while (m < n && text::isWhite(t[m]))
                ++m;
            const qsizetype gt = comparisonAt(t, m);
            qsizetype resumeFrom = m;
            if (gt >= 0 && !code)
                code = &codeTest(t).mask();
            if (gt >= 0 && !(*code)[size_t(gt)]) {
                out += QStringView(t).mid(copied, gt - copied);
                out += u'\\';
                copied = gt;
            }
            if (gt >= 0)
                resumeFrom = comparisonEnd(t, gt);
            const qsizetype nl = text::indexOf(t, u'\n', resumeFrom);
            if (nl < 0)
                break;
            lineStart = nl + 1;
        }
        if (copied == 0)
            return std::nullopt;
        out += QStringView(t).mid(copied);
        return out;
    }

    // The ">" of a comparison whose list marker starts at `m`, or -1.
    static qsizetype comparisonAt(const QString &t, qsizetype k)
    {
        const qsizetype n = t.size();
        if (k >= n)
            return -1;
        if (t[k] == u'-' || t[k] == u'*' || t[k] == u'+') {
            ++k;
        } else {
            const qsizetype d = k;
            while (k < n && text::isAsciiDigit(t[k].unicode()))
                ++k;
            if (k == d || k >= n || (t[k] != u'.' && t[k] != u')'))
                return -1;
            ++k;
        }
        const qsizetype s = k;
        while (k < n && t[k] == u' ')
            ++k;
        if (k == s || k >= n || t[k] != u'>')
            return -1;
        return comparisonEnd(t, k) >= 0 ? k : -1;
    }

    static qsizetype comparisonEnd(const QString &t, qsizetype gt)
    {
        const qsizetype n = t.size();
        qsizetype k = gt + 1;
        if (k < n && t[k] == u'=')
            ++k;
        while (k < n && text::isWhite(t[k]))
            ++k;
        if (k + 1 < n && t[k] == u'$' && text::isAsciiDigit(t[k + 1].unicode()))
            return k + 2;
        if (k < n && text::isAsciiDigit(t[k].unicode()))
            return k + 1;
        return -1;
    }

    std::optional<QString> cutIncompleteHtmlTag(const QString &t)
    {
        if (!has(hasLess))
            return std::nullopt;
        qsizetype s = -1;
        if ((has(hasGreater) && text::contains(t, u'>')) || (has(hasNewline) && text::contains(t, u'\n')) ||
            !_ctx->tagCandidateInCode)
            s = tagCandidate(t);
        if (s < 0 || inCode(t, s))
            return std::nullopt;
        const QStringView before = text::trimmedEnd(QStringView(t).left(s));
        if (before.isEmpty() && !_ctx->isEmpty())
            _reachesBack = true;
        _cut = true;
        return before.toString();
    }

    std::optional<QString> guardSetextHeading(const QString &t) const
    {
        const qsizetype nl = has(hasNewline) ? text::lastIndexOf(t, u'\n') : -1;
        if (nl < 0 && _ctx->isEmpty())
            return std::nullopt;
        const QStringView last = text::trimmed(QStringView(t).mid(nl + 1));
        if (last == u"-" || last == u"--" || last == u"=" || last == u"==")
            return t + QChar(0x200B);
        return std::nullopt;
    }

    std::optional<QString> repairLinksAndImages(const QString &t)
    {
        if (!has(hasOpenBracket | hasCloseBracket))
            return _ctx->openBracket ? std::optional<QString>(t + kLinkEnding) : std::nullopt;
        const qsizetype k = has(hasCloseBracket) ? lastIndexOfPair(t, u']', u'(') : -1;
        // Mended: brackets inside code are code, not links.
        if (k >= 0 && (k + 2 >= t.size() || text::indexOf(t, u')', k + 2) < 0) && !inCode(t, k)) {
            int depth = 0;
            qsizetype j = -1;
            for (qsizetype i = k; i >= 0; --i) {
                if (t[i] == u']') {
                    ++depth;
                } else if (t[i] == u'[') {
                    if (depth == 1) {
                        j = i;
                        break;
                    }
                    --depth;
                }
            }
            if (j < 0 && !_ctx->isEmpty()) {
                _reachesBack = true;
                return std::nullopt;
            }
            if (j >= 0) {
                if (inCode(t, j))
                    return std::nullopt;
                _cut = true;
                if (j > 0 && t[j - 1] == u'!')
                    return t.left(j - 1);
                return t.left(k) + kLinkEnding;
            }
        }
        const qsizetype j = has(hasOpenBracket) ? text::lastIndexOf(t, u'[') : -1;
        // The prefix's open bracket is the last: the tail closes it or it takes the link ending.
        if (j < 0 && _ctx->openBracket && !(has(hasCloseBracket) && text::contains(t, u']')))
            return t + kLinkEnding;
        if (j < 0 || text::indexOf(t, u']', j) >= 0 || inCode(t, j))
            return std::nullopt;
        if (j > 0 && t[j - 1] == u'!') {
            _cut = true;
            return t.left(j - 1);
        }
        return t + kLinkEnding;
    }

    std::optional<QString> closeBoldItalic(const QString &t) const
    {
        if (_ctx->isEmpty() && t.size() >= 4 && countRun(t, 0, u'*') == t.size())
            return std::nullopt;
        // Exact: the branch taken without one reads the prefix's marker.
        const bool star = has(hasStar) && text::contains(t, u'*');
        const qsizetype s = star ? matchTripleStar(t) : -1;
        bool eligible = false;
        bool content = false;
        if (s >= 0) {
            eligible = tripleStarEligible(t, s, codeTest(t));
            content = !text::isBlank(QStringView(t).mid(s + 3));
        } else if (!star && _ctx->tripleStar.exists) {
            eligible = _ctx->tripleStar.eligible;
            content = _ctx->restHasContent(_ctx->tripleStar) || !text::isBlank(t);
        } else {
            return std::nullopt;
        }
        if (!eligible || !content || !odd(_ctx->tripleStarRunsOdd, star ? countExactTripleStarRuns(t) : 0))
            return std::nullopt;
        if (odd(_ctx->doubleStarOdd, count(t, hasStar, &OutsideCodeCounts::doubleStar)) ||
            odd(_ctx->singleStarOdd, count(t, hasStar, &OutsideCodeCounts::singleStar)))
            return t + u"***"_s;
        return std::nullopt;
    }

    std::optional<QString> closeBold(const QString &t) const
    {
        // The tests are pure: the count, shared by the closing steps, goes first and spares the others
        // while the markers pair up.
        if (!odd(_ctx->doubleStarOdd, count(t, hasStar, &OutsideCodeCounts::doubleStar)))
            return std::nullopt;
        const qsizetype s = has(hasStar) ? matchDoubleStar(t) : -1;
        bool eligible = false;
        bool content = false;
        if (s >= 0) {
            eligible = doubleMarkerEligible(t, s, codeTest(t));
            content = !text::isBlank(QStringView(t).mid(s + 2));
        } else if (_ctx->doubleStar.exists) {
            eligible = _ctx->doubleStar.eligible;
            content = _ctx->restHasContent(_ctx->doubleStar) || !text::isBlank(t);
        }
        if (!eligible || !content)
            return std::nullopt;
        return t + (t.endsWith(u'*') ? u"*"_s : u"**"_s);
    }

    std::optional<QString> closeDoubleUnderscore(const QString &t) const
    {
        const bool under = has(hasUnderscore) && text::contains(t, u'_');
        const qsizetype s = under ? matchDoubled(t, u'_') : -1;
        if (s >= 0) {
            if (inCode(t, s) || text::isBlank(QStringView(t).mid(s + 2)))
                return std::nullopt;
            if (isRuleLine(t, s) || isInsideListItem(t, s))
                return std::nullopt;
            if (odd(_ctx->doubleUnderOdd, count(t, hasUnderscore, &OutsideCodeCounts::doubleUnder)))
                return t + u"__"_s;
        } else if (!under && _ctx->doubleUnder.exists) {
            // The marker stands in the prefix; the text cannot end with "_", so step two cannot match.
            if (_ctx->doubleUnder.eligible &&
                (_ctx->restHasContent(_ctx->doubleUnder) || !text::isBlank(t)) &&
                odd(_ctx->doubleUnderOdd, count(t, hasUnderscore, &OutsideCodeCounts::doubleUnder)))
                return t + u"__"_s;
            return std::nullopt;
        }
        const qsizetype s2 = under ? matchDoubledThenOne(t, u'_') : -1;
        if (s2 >= 0 && !inCode(t, s2) &&
            odd(_ctx->doubleUnderOdd, count(t, hasUnderscore, &OutsideCodeCounts::doubleUnder)))
            return t + u"_"_s;
        if (s2 < 0 && pairsWithPrefix(t, u'_', _ctx->doubleUnder) &&
            odd(_ctx->doubleUnderOdd, count(t, hasUnderscore, &OutsideCodeCounts::doubleUnder)))
            return t + u"_"_s;
        return std::nullopt;
    }

    std::optional<QString> closeSingleAsterisk(const QString &t) const
    {
        if (endsWithRun(t, u'*', 2) ||
            !odd(_ctx->singleStarOdd, count(t, hasStar, &OutsideCodeCounts::singleStar)))
            return std::nullopt;
        const qsizetype s = has(hasStar) ? matchSingle(t, u'*') : -1;
        bool eligible = false;
        bool content = false;
        if (s >= 0) {
            eligible = starEligible(t, s, codeTest(t), {_ctx->mathDisplay, _ctx->mathInline}, has(hasDollar));
            content = !text::isBlank(QStringView(t).mid(s + 1));
        } else if (_ctx->star.exists) {
            eligible = _ctx->star.eligible;
            content = _ctx->restHasContent(_ctx->star) || !text::isBlank(t);
        }
        if (eligible && content)
            return t + u'*';
        return std::nullopt;
    }

    std::optional<QString> closeSingleUnderscore(const QString &t) const
    {
        if (endsWithRun(t, u'_', 2) ||
            !odd(_ctx->singleUnderOdd, count(t, hasUnderscore, &OutsideCodeCounts::singleUnder)))
            return std::nullopt;
        const qsizetype s = has(hasUnderscore) ? matchSingle(t, u'_') : -1;
        bool eligible = false;
        bool content = false;
        if (s >= 0) {
            eligible =
                underscoreEligible(t, s, codeTest(t), {_ctx->mathDisplay, _ctx->mathInline}, has(hasDollar));
            content = !text::isBlank(QStringView(t).mid(s + 1));
        } else if (_ctx->underscore.exists) {
            eligible = _ctx->underscore.eligible;
            content = _ctx->restHasContent(_ctx->underscore) || !text::isBlank(t);
        }
        if (!eligible || !content)
            return std::nullopt;
        if (t.endsWith(u'*')) {
            qsizetype run = 0;
            while (run < t.size() && t[t.size() - 1 - run] == u'*')
                ++run;
            return t.left(t.size() - run) + u'_' + t.right(run);
        }
        return t + u'_';
    }

    std::optional<QString> closeInlineCode(const QString &t) const
    {
        if (_ctx->isEmpty() && isOneLineFence(t)) {
            if (endsWithRun(t, u'`', 3))
                return std::nullopt;
            return t + (endsWithRun(t, u'`', 2) ? u"`"_s : u"``"_s);
        }
        const qsizetype tick = countRunBack(t);
        if (tick > 0 && withinCode(t, t.size() - tick, _ctx->inCodeBlock))
            return std::nullopt;
        // Without a backtick in the tail both counts are nothing.
        const bool ticks = has(hasBacktick);
        if (odd(_ctx->tripleBacktickOdd, ticks ? countTripleBackticks(t, t.size() - tick) : 0))
            return std::nullopt;
        const int openings =
            ticks ? countSingleBackticks(t, _ctx->openTriple, _ctx->tickSpan, -1, runs(t)).openings : 0;
        if (!odd(_ctx->singleBacktickOdd, openings))
            return std::nullopt;
        bool content = _ctx->hasNonBacktickContent;
        for (qsizetype i = 0; i < t.size() && !content; ++i)
            content = t[i] != u'`' && !text::isWhite(t[i]);
        if (!content)
            return std::nullopt;
        return t + u'`';
    }

    // "^```[^`\n]*``?$" on a text without newlines.
    static bool isOneLineFence(const QString &t)
    {
        if (!t.startsWith(u"```"_s) || text::contains(t, u'\n'))
            return false;
        const qsizetype tick = countRunBack(t);
        if (tick == t.size())
            return t.size() == 4 || t.size() == 5;
        return tick >= 1 && tick <= 2 && !QStringView(t).mid(3, t.size() - 3 - tick).contains(u'`');
    }

    static qsizetype countRunBack(const QString &t)
    {
        qsizetype run = 0;
        while (run < t.size() && t[t.size() - 1 - run] == u'`')
            ++run;
        return run;
    }

    std::optional<QString> closeStrikethrough(const QString &t) const
    {
        const bool tilde = has(hasTilde) && text::contains(t, u'~');
        const qsizetype s = tilde ? matchDoubled(t, u'~') : -1;
        const bool fromPrefix = s < 0 && !tilde && _ctx->doubleTilde.exists;
        if (s >= 0 || fromPrefix) {
            const bool markerInCode = s >= 0 && inCode(t, s);
            const bool content = s >= 0 ? !text::isBlank(QStringView(t).mid(s + 2))
                                        : _ctx->restHasContent(_ctx->doubleTilde) || !text::isBlank(t);
            const bool eligible =
                s >= 0 ? doubleTildeEligible(t, s, codeTest(t)) : _ctx->doubleTilde.eligible;
            if (markerInCode || !content || !eligible)
                return std::nullopt;
            if (odd(_ctx->doubleTildeOdd, count(t, hasTilde, &OutsideCodeCounts::doubleTilde)))
                return t + u"~~"_s;
        }
        const qsizetype s2 = tilde ? matchDoubledThenOne(t, u'~') : -1;
        if (s2 >= 0 && !inCode(t, s2) &&
            odd(_ctx->doubleTildeOdd, count(t, hasTilde, &OutsideCodeCounts::doubleTilde)))
            return t + u"~"_s;
        if (s2 < 0 && pairsWithPrefix(t, u'~', _ctx->doubleTilde) &&
            odd(_ctx->doubleTildeOdd, count(t, hasTilde, &OutsideCodeCounts::doubleTilde)))
            return t + u"~"_s;
        return std::nullopt;
    }

    // "(cc)([^c]+)c$" over prefix and tail with its pair in the prefix: the tail's only marker character
    // ends it, and the prefix's last two such characters are a pair outside code (the prefix's closing
    // newline is the run between).
    static bool pairsWithPrefix(const QString &t, QChar c, const LastMarker &pair)
    {
        return pair.exists && !pair.inCode && t.endsWith(c) && text::indexOf(t, c.unicode()) == t.size() - 1;
    }

    std::optional<QString> closeBlockKatex(const QString &t) const
    {
        if (!odd(_ctx->dollarPairsOdd, count(t, hasDollar, &OutsideCodeCounts::dollarPairs)))
            return std::nullopt;
        if (t.endsWith(u'$') && !endsWithRun(t, u'$', 2))
            return t + u'$';
        return t + ((!_ctx->isEmpty() || text::contains(t, u'\n')) ? u"\n$$"_s : u"$$"_s);
    }

private:
    // One count of `t`: a text without the marker's unit has none, and its markers are not counted.
    int count(const QString &t, unsigned unit, int OutsideCodeCounts::*field) const
    {
        return has(unit) ? counts(t).*field : 0;
    }
    // The marker counts of `t`: the closing handlers ask for those of one text in turn. The copy kept
    // makes any change to the text a new string, so a shared one holds the same units.
    const OutsideCodeCounts &counts(const QString &t) const
    {
        if (!_countsOf.isSharedWith(t) || _countsOf.size() != t.size()) {
            _countsOf = t;
            // Without a backtick the count goes on from a text counted before that `t` begins with.
            _counts = _plain && !has(hasBacktick) && _ctx->countSpan == 0
                          ? _plain->count(t)
                          : countOutsideCode(t, _ctx->countSpan, -1, runs(t));
        }
        return _counts;
    }

public:
    // Whether the text may hold any of `units` (PresentUnit): false only when it holds none of them
    // (after a cut the set may name units that are gone).
    bool has(unsigned units) const { return (_present & units) != 0; }
    void setPresent(unsigned units) { _present = units; }

private:
    // The code test of `t`, kept while the handlers ask about the same text.
    const CodeTest &codeTest(const QString &t) const
    {
        if (!_codeOf.isSharedWith(t) || _codeOf.size() != t.size() || !_code ||
            (_codeRuns >= 0 && _codeRuns != _runsMade)) {
            _codeOf = t;
            if (!has(hasBacktick)) {
                _codeRuns = -1; // a text without backticks has no runs to read
                _code.emplace(_codeOf, _ctx->inCodeBlock, _ctx->codeSpan, false);
                return *_code;
            }
            const UnitRuns &tRuns = runs(t);
            _codeRuns = _runsMade;
            _code.emplace(_codeOf, _ctx->inCodeBlock, _ctx->codeSpan, &tRuns);
        }
        return *_code;
    }
    // The backtick runs of `t`, found once for all the walks over it (the code test, the counts).
    const UnitRuns &runs(const QString &t) const
    {
        if (!_runsOf.isSharedWith(t) || _runsOf.size() != t.size() || !_runs) {
            _runsOf = t;
            _runs.emplace(_runsOf);
            ++_runsMade;
        }
        return *_runs;
    }
    bool inCode(const QString &t, qsizetype pos) const { return codeTest(t)(pos); }
    void adoptCode(const QString &t, std::vector<char> mask)
    {
        _codeOf = t;
        _codeRuns = -1; // a test with its mask reads no runs
        _code.emplace(_codeOf, _ctx->inCodeBlock, _ctx->codeSpan, std::move(mask));
    }

public:
    // Something was cut from or replaced in the escaped tail: the repair did not only append to it.
    bool cut() const { return _cut; }

private:
    const RepairContext &_given;
    std::optional<RepairContext> _closed;
    const RepairContext *_ctx;
    PlainCounts *_plain;
    bool _reachesBack = false;
    bool _cut = false;
    mutable QString _countsOf;
    mutable OutsideCodeCounts _counts;
    mutable QString _codeOf;
    unsigned _present = ~0u;
    mutable std::optional<CodeTest> _code;
    mutable QString _runsOf;
    mutable std::optional<UnitRuns> _runs;
    // Runs found so far, and how many there were when the code test was made (-1: it reads none): a test
    // made before the runs were found again for another text must not read them.
    mutable int _runsMade = 0;
    mutable int _codeRuns = -1;
    // The code mask of the text an escape step returns.
    mutable std::vector<char> _carried;
};

} // namespace

std::optional<QString> repairTail(QStringView tail, const RepairContext &context)
{
    return TailRepair(context).run(tail.toString());
}

namespace {

// Characters that start or end nothing the repair looks for inside a line: anything but its markers,
// brackets, a link address's parentheses (an open one changes where the address ends), tag and quote
// signs, dollars, backslashes, tabs, control characters and line breaks.
constexpr bool isInert(char16_t c)
{
    switch (c) {
    case u'~':
    case u'>':
    case u'<':
    case u'[':
    case u']':
    case u'(':
    case u')':
    case u'*':
    case u'_':
    case u'`':
    case u'$':
    case u'\\':
        return false;
    default:
        return c >= 0x20 && c != 0x7F;
    }
}

// Inert characters that can also end the text: not white, and none that the line-start rules, the
// setext guard or an image's start read ("-", "=", "+", "!").
constexpr bool isInertEnd(char16_t c)
{
    // A last "<" starts no tag yet: the unit after it is looked at when it comes (startsTagAfter).
    if (c == u'<')
        return true;
    if (!isInert(c) || text::isWhite(c))
        return false;
    switch (c) {
    case u'-':
    case u'=':
    case u'+':
    case u'!':
        return false;
    default:
        return true;
    }
}

// Whether the text whose unit at `i` is `at(i)` may end at `end` for extendRepair: in an inert end, or
// in "-", "=" or "+" after a letter on its line (read back a few units): a line holding a letter before
// it is neither a marker nor a rule nor a setext underline, whatever follows.
template <typename At> bool inertEndAt(const At &at, qsizetype end)
{
    if (end <= 0)
        return false;
    const char16_t last = at(end - 1);
    if (isInertEnd(last))
        return true;
    if (last != u'-' && last != u'=' && last != u'+')
        return false;
    constexpr qsizetype kLookBack = 64;
    for (qsizetype i = end - 2; i >= 0 && i >= end - 1 - kLookBack; --i) {
        const char16_t c = at(i);
        if (c == u'\n')
            return false;
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            return true;
    }
    return false;
}

// A "<" starts a tag only before a letter or "/": before anything else it starts nothing the repair
// looks for.
constexpr bool startsTagAfter(char16_t next)
{
    return text::isAsciiLetter(next) || next == u'/';
}

// The escaped text without the single trailing space the repair chops.
qsizetype stemLength(QStringView escaped)
{
    const bool chopped = endsWithRun(escaped, u' ', 1) && !endsWithRun(escaped, u' ', 2);
    return escaped.size() - (chopped ? 1 : 0);
}

// The stem ends in a character that starts nothing and is not white: what the repair decided for the
// text before it holds for any inert text after it.
bool endsInert(QStringView escaped, qsizetype stem)
{
    return inertEndAt([escaped](qsizetype i) { return escaped[i].unicode(); }, stem);
}

bool onlyMarkerUnits(QStringView t, char16_t marker)
{
    return std::all_of(t.begin(), t.end(), [marker](QChar c) { return c == marker || c == u' '; });
}

} // namespace

char16_t markerLineKind(QStringView escaped)
{
    qsizetype start = escaped.size();
    int marks = 0;
    char16_t kind = 0;
    for (; start > 0 && escaped[start - 1] != u'\n'; --start) {
        const char16_t c = escaped[start - 1].unicode();
        if (c == u' ')
            continue;
        if ((c != u'-' && c != u'>') || (kind != 0 && c != kind))
            return 0;
        kind = c;
        ++marks;
    }
    // Three dashes or more are a rule, never a setext underline; quote markers need one.
    return marks >= (kind == u'-' ? 3 : 1) ? kind : 0;
}

std::optional<QString> repairTail(QStringView tail, const RepairContext &context, QString &escaped,
                                  bool *appendOnly, std::optional<unsigned> units, PlainCounts *counts)
{
    escaped.clear();
    TailRepair repair(context, counts);
    std::optional<QString> repaired = repair.run(tail.toString(), &escaped, units);
    if (appendOnly) {
        const qsizetype stem = stemLength(escaped);
        *appendOnly = repaired && !repair.cut() &&
                      (endsInert(escaped, stem) || markerLineKind(escaped) != 0) &&
                      repaired->startsWith(QStringView(escaped).first(stem));
    }
    return repaired;
}

std::optional<qsizetype> growRepair(QString &repaired, const QString &escaped, QStringView chunk,
                                    char16_t markerLine, std::optional<unsigned> chunkUnits)
{
    // More of a marker line's own units leave it the same kind of line, which no step reads but the
    // setext guard (three dashes are past it) and the tag cut (no "<" in it).
    const bool markers = markerLine != 0 && onlyMarkerUnits(chunk, markerLine);
    bool angles = false;
    if (!markers) {
        // Every unit is inert but "<": the units the repair reacts to are all named in the set.
        const unsigned units = chunkUnits ? *chunkUnits : presentUnits(chunk);
        if (units & ~unsigned(hasLess))
            return std::nullopt;
        angles = units & hasLess;
    }
    const qsizetype stem = stemLength(escaped);
    // The decisions for the text before the chunk hold for inert text after it only after an inert end,
    // which an append-only repair of any other line has.
    if (!markers && markerLine != 0 && !endsInert(escaped, stem))
        return std::nullopt;
    // The grown text `escaped + chunk` is read in place: only its last two units decide its stem.
    const qsizetype grownSize = escaped.size() + chunk.size();
    const auto grownAt = [&](qsizetype i) {
        return i < escaped.size() ? escaped[i].unicode() : chunk[i - escaped.size()].unicode();
    };
    // No "<" of the chunk, nor one that ended the text before it, may start a tag.
    if (angles || (!escaped.isEmpty() && escaped.back() == u'<')) {
        for (qsizetype i = std::max<qsizetype>(0, escaped.size() - 1); i + 1 < grownSize; ++i) {
            if (grownAt(i) == u'<' && startsTagAfter(grownAt(i + 1)))
                return std::nullopt;
        }
    }
    const bool chopped =
        grownSize > 0 && grownAt(grownSize - 1) == u' ' && !(grownSize > 1 && grownAt(grownSize - 2) == u' ');
    const qsizetype grownStem = grownSize - (chopped ? 1 : 0);
    if (!markers && !inertEndAt(grownAt, grownStem))
        return std::nullopt;
    // The closers after the stem are few units: they move, the stem before them stays where it is.
    const qsizetype kept = std::min(stem, grownStem);
    const qsizetype fromEscaped = std::min(escaped.size(), grownStem);
    const QStringView fromChunk =
        grownStem > escaped.size() ? chunk.first(grownStem - escaped.size()) : QStringView();
    if (kept == stem && fromEscaped <= kept) {
        // The stem only grows: the new units go in before the closers, without a copy of them.
        repaired.insert(stem, fromChunk);
        return kept;
    }
    const QString closers = QStringView(repaired).sliced(stem).toString();
    repaired.truncate(kept);
    if (fromEscaped > kept)
        repaired += QStringView(escaped).sliced(kept, fromEscaped - kept);
    repaired += fromChunk;
    repaired += closers;
    return kept;
}

std::optional<QString> extendRepair(const QString &repaired, const QString &escaped, QStringView chunk,
                                    char16_t markerLine)
{
    QString grown = repaired;
    if (!growRepair(grown, escaped, chunk, markerLine))
        return std::nullopt;
    return grown;
}

QString escapeTail(QStringView tail, const RepairContext &context)
{
    TailRepair repair(context);
    QString t = tail.toString();
    repair.resolveFor(t);
    repair.setPresent(presentUnits(t));
    if (std::optional<QString> tildes = repair.escapeSingleTildes(t))
        t = std::move(*tildes);
    if (std::optional<QString> comparisons = repair.escapeComparisons(t))
        t = std::move(*comparisons);
    return t;
}

} // namespace detail

QString repairMarkdown(QStringView text, const RepairOptions &)
{
    static const detail::RepairContext empty;
    return *detail::repairTail(text, empty);
}

bool isWithinCodeBlock(QStringView text, qsizetype position)
{
    return detail::withinCode(text, position, false);
}

bool isWithinMathBlock(QStringView text, qsizetype position)
{
    return detail::withinMath(text, position, {});
}

bool isWithinLinkOrImageUrl(QStringView text, qsizetype position)
{
    return detail::withinLinkUrl(text, position);
}

qsizetype findInlineCodeClose(QStringView text, qsizetype start, qsizetype runLength)
{
    const qsizetype n = text.size();
    qsizetype i = start;
#if defined(__SSE2__)
    if (runLength <= 2 && i < n) {
        // The first run may begin inside a longer one; every run after it is whole, so a closing run
        // is a backtick (two for a run of two) with none right before or after. A search that starts
        // right after a run (as the walks' do) finds only whole runs.
        if (!(i > 0 && text[i - 1] == u'`' && text[i] != u'`')) {
            i = text::indexOf(text, u'`', i);
            if (i < 0)
                return -1;
            const qsizetype first = detail::countRun(text, i, u'`');
            if (first == runLength)
                return i;
            i += first;
        }
        const char16_t *const b = text.utf16();
        const __m128i tick = _mm_set1_epi16(short(u'`'));
        const auto at = [&](qsizetype k) {
            return _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(b + k)), tick);
        };
        // Every block is tested whole: where backticks are frequent, a test for a block without one
        // went either way.
        for (; i + 10 <= n; i += 8) {
            const __m128i here = at(i);
            const __m128i before = at(i - 1);
            const __m128i next = at(i + 1);
            __m128i exact = _mm_andnot_si128(before, here);
            exact = runLength == 1 ? _mm_andnot_si128(next, exact)
                                   : _mm_andnot_si128(at(i + 2), _mm_and_si128(exact, next));
            if (const int hits = _mm_movemask_epi8(exact))
                return i + (__builtin_ctz(unsigned(hits)) >> 1);
        }
        // The last units: the plain walk, from after the run that a block already read when the
        // blocks stopped inside it.
        if (text[i - 1] == u'`') {
            while (i < n && text[i] == u'`')
                ++i;
        }
    }
#endif
    while (i < n) {
        i = text::indexOf(text, u'`', i);
        if (i < 0)
            return -1;
        const qsizetype run = detail::countRun(text, i, u'`');
        if (run == runLength)
            return i;
        i += run;
    }
    return -1;
}

} // namespace rillmark
