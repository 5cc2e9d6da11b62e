#pragma once

#include "parser/text_utils.h"

#include <QString>
#include <QStringView>
#include <vector>

// The walks and position tests of the repair step, with their start state passed in so that a tail can
// be scanned as if the text before it had been walked already. Internal to the engine.
namespace rillmark::detail {

class UnitRuns;

struct MathState {
    bool display = false;
    bool inlineMath = false;
};

inline bool isWordAt(QStringView t, qsizetype i)
{
    return i >= 0 && i < t.size() && text::isRepairWordChar(t[i].unicode());
}
inline qsizetype countRun(QStringView t, qsizetype i, QChar c)
{
    qsizetype e = i;
    while (e < t.size() && t[e] == c)
        ++e;
    return e - i;
}
// Start of the last `a` followed by `b` (lastIndexOf of the two units, without a string search), or -1.
qsizetype lastIndexOfPair(QStringView t, QChar a, QChar b);

// isWithinCodeBlock from a start flag; with `pos` at the end, the flag after the whole text.
bool withinCode(QStringView t, qsizetype pos, bool startFlag);
MathState mathAt(QStringView t, qsizetype pos, MathState start);
inline bool withinMath(QStringView t, qsizetype pos, MathState start)
{
    const MathState m = mathAt(t, pos, start);
    return m.display || m.inlineMath;
}
// `span` (here and below): the text begins inside a code span that a run of that many backticks (one or
// two) opened before it and whose closing run lies in the text; 0: outside.

// Inside a code span: between a backtick run and its closing run, or anywhere after a run of one or two
// backticks that nothing closes (the repair will close it).
bool withinInlineCode(QStringView t, qsizetype pos, qsizetype span = 0);
// As above with the runs of `t` made already (every walk below takes them too).
bool withinInlineCode(QStringView t, qsizetype pos, qsizetype span, const UnitRuns &runs);
// How the walk of withinInlineCode over `t` up to `limit` ends, the text after `limit` read ahead.
struct SpanEnd {
    bool unclosed = false; // a run of one or two backticks before `limit` that nothing in `t` closes
    qsizetype span = 0;    // the run of the span that `limit` lies in, closed after it
    qsizetype openAt = -1; // where that unclosed run starts (-1: before the text), and its length
    qsizetype openRun = 0;
};
SpanEnd inlineCodeEnd(QStringView t, qsizetype limit, qsizetype span);
SpanEnd inlineCodeEnd(QStringView t, qsizetype limit, qsizetype span, const UnitRuns &runs);
// Code of either kind: the repair leaves such text alone.
inline bool withinAnyCode(QStringView t, qsizetype pos, bool fenceFlag, qsizetype span = 0)
{
    return withinCode(t, pos, fenceFlag) || withinInlineCode(t, pos, span);
}
// withinAnyCode for every position of `t`, in one pass each.
std::vector<char> codeMask(QStringView t, bool fenceFlag, qsizetype span = 0);
std::vector<char> codeMask(QStringView t, bool fenceFlag, qsizetype span, const UnitRuns &runs);
// withinAnyCode over one text asked at several places: the first question walks to its place, a
// second one makes codeMask and every later one reads it.
class CodeTest {
public:
    // `backticks` false: `t` holds no backtick, so no fence or span begins in it and every place is as
    // the flag says (a span the text begins in would close in it).
    CodeTest(QStringView t, bool fenceFlag, qsizetype span, bool backticks = true)
        : _t(t), _fence(fenceFlag), _span(span), _plain(!backticks && span == 0)
    {}
    // A test that reads the runs of `t` made already; they outlive it.
    CodeTest(QStringView t, bool fenceFlag, qsizetype span, const UnitRuns *runs)
        : _t(t), _fence(fenceFlag), _span(span), _runs(runs)
    {}
    // A test whose mask is known already (codeMask of `t` with these start states).
    CodeTest(QStringView t, bool fenceFlag, qsizetype span, std::vector<char> mask)
        : _t(t), _fence(fenceFlag), _span(span), _asked(true), _mask(std::move(mask))
    {}
    bool operator()(qsizetype pos) const
    {
        if (_plain)
            return _fence;
        if (_mask.empty()) {
            if (!_asked) {
                _asked = true;
                return withinCode(_t, pos, _fence) ||
                       (_runs ? withinInlineCode(_t, pos, _span, *_runs) : withinInlineCode(_t, pos, _span));
            }
            makeMask();
        }
        return _mask[size_t(pos)];
    }
    const std::vector<char> &mask() const
    {
        if (_mask.empty())
            makeMask();
        return _mask;
    }

private:
    void makeMask() const
    {
        _mask = _runs ? codeMask(_t, _fence, _span, *_runs) : codeMask(_t, _fence, _span);
    }
    QStringView _t;
    bool _fence;
    qsizetype _span;
    bool _plain = false;
    const UnitRuns *_runs = nullptr;
    mutable bool _asked = false;
    mutable std::vector<char> _mask;
};

// The first tilde at or after `from` with a word character on each side, or -1.
qsizetype indexOfWordTilde(QStringView t, qsizetype from);

// `t` with a backslash before every tilde from `from` on that stands between word characters outside
// code (`code`: codeMask of `t`), and in `escapedMask` the code mask of that text (a backslash reads as
// the tilde after it); empty when no tilde is escaped.
QString escapeWordTildes(QStringView t, qsizetype from, const std::vector<char> &code,
                         std::vector<char> &escapedMask);

bool withinLinkUrl(QStringView t, qsizetype pos);
bool withinHtmlTag(QStringView t, qsizetype pos);
bool isRuleLine(QStringView t, qsizetype pos);
bool isInsideListItem(QStringView t, qsizetype pos);

struct OutsideCodeCounts {
    int doubleStar = 0, doubleUnder = 0, doubleTilde = 0, dollarPairs = 0, singleStar = 0, singleUnder = 0;
    bool unresolved = false; // a code span search ran to the end without a close
    qsizetype endSpan = 0;   // the span that `limit` lies in, closed after it
    int open = 0;            // runs that nothing closes, walked on as plain backticks; the first of them
    qsizetype openAt = -1;
    qsizetype openRun = 0;
    // The counts before that first one: a text that closes it has its span cover all after it.
    int beforeOpen[6] = {};
};
// Markers before `limit` (-1: the whole text); the text after it is read ahead for closing runs.
OutsideCodeCounts countOutsideCode(QStringView t, qsizetype span = 0, qsizetype limit = -1);
OutsideCodeCounts countOutsideCode(QStringView t, qsizetype span, qsizetype limit, const UnitRuns &runs);

// The marker counts of texts without a backtick, from no open span, kept where they ended: such a
// count depends on the text alone, so a text that begins with one counted before goes on from the
// walk's place before that text's last unit (whose pair waits for the unit after it). It keeps the
// first text counted since `startRepair` (the next repair's tail begins with it while the open line
// grows) and the last one (a closing step appends to the text it counted).
class PlainCounts {
public:
    void startRepair() { _first = true; }
    OutsideCodeCounts count(const QString &t);

    // Where a walk ended: before `at`, the counters as they were there.
    struct Walk {
        qsizetype at = -1; // -1: nothing walked
        int pairs[5] = {};
        int singles[5] = {};
        qsizetype consumed[5] = {-1, -1, -1, -1, -1};
    };

private:
    struct Entry {
        QString text;
        Walk walk;
    };
    Entry _entries[2]; // the first text of a repair, the last one
    bool _first = true;
};

struct BacktickCount {
    int openings = 0;
    bool unresolved = false;  // a run of one or two backticks that nothing closes
    qsizetype openTriple = 0; // the length of a run of three or more whose closing run is still to come
    qsizetype endSpan = 0;    // the span of one or two that `limit` lies in, closed after it
    qsizetype openAt = -1;    // the first run that nothing closes, and its length
    qsizetype openRun = 0;
};
// `openTriple`: the scan starts inside such a run of that length (the text before `t` ended in one).
// Runs before `limit` (-1: the whole text); the text after it is read ahead for closing runs of one or two.
BacktickCount countSingleBackticks(QStringView t, qsizetype openTriple = 0, qsizetype span = 0,
                                   qsizetype limit = -1);
BacktickCount countSingleBackticks(QStringView t, qsizetype openTriple, qsizetype span, qsizetype limit,
                                   const UnitRuns &runs);
int countTripleBackticks(QStringView t, qsizetype limit);
int countExactTripleStarRuns(QStringView t);

// Which of the units the handlers search for a text holds, from one pass over it: a handler whose unit
// is absent skips its searches.
enum PresentUnit : unsigned {
    hasBacktick = 1u << 0,
    hasStar = 1u << 1,
    hasUnderscore = 1u << 2,
    hasTilde = 1u << 3,
    hasLess = 1u << 4,
    hasGreater = 1u << 5,
    hasOpenBracket = 1u << 6,
    hasCloseBracket = 1u << 7,
    hasNewline = 1u << 8,
    hasDollar = 1u << 9,
    // Any other unit the repair reacts to inside a line: a parenthesis, a backslash, a tab or another
    // control character. A text without it and the units above but "<" starts or ends nothing.
    hasOther = 1u << 10,
};
unsigned presentUnits(QStringView t);

// Starts of the handlers' "first match" of a marker run that ends the text's markers, or -1.
qsizetype matchTripleStar(QStringView t);              // (\*\*\*)([^*]*?)$
qsizetype matchDoubleStar(QStringView t);              // (\*\*)((?:[^*]|\*(?!\*))*)$
qsizetype matchDoubled(QStringView t, QChar c);        // (cc)([^c]*?)$ for "__" and "~~"
qsizetype matchSingle(QStringView t, QChar c);         // (c)([^c]*?)$
qsizetype matchDoubledThenOne(QStringView t, QChar c); // (cc)([^c]+)c$
// First "<" + ASCII letter or "/" after the last ">", or -1.
qsizetype tagCandidate(QStringView t);

// The position tests of each emphasis handler at a marker start `s`; `code` asks about `t`.
bool tripleStarEligible(QStringView t, qsizetype s, const CodeTest &code);
bool doubleMarkerEligible(QStringView t, qsizetype s, const CodeTest &code);
// `dollars` false: `t` holds no "$", so every place is in the math state it begins in.
bool starEligible(QStringView t, qsizetype s, const CodeTest &code, MathState math, bool dollars = true);
bool underscoreEligible(QStringView t, qsizetype s, const CodeTest &code, MathState math,
                        bool dollars = true);
bool doubleTildeEligible(QStringView t, qsizetype s, const CodeTest &code);

} // namespace rillmark::detail
