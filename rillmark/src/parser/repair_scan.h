#pragma once

#include <QStringView>
#include <vector>

// The walks and position tests of the repair step, with their start state passed in so that a tail can
// be scanned as if the text before it had been walked already. Internal to the engine.
namespace rillmark::detail {

struct MathState {
    bool display = false;
    bool inlineMath = false;
};

bool isWordAt(QStringView t, qsizetype i);
qsizetype countRun(QStringView t, qsizetype i, QChar c);

// isWithinCodeBlock from a start flag; with `pos` at the end, the flag after the whole text.
bool withinCode(QStringView t, qsizetype pos, bool startFlag);
MathState mathAt(QStringView t, qsizetype pos, MathState start);
inline bool withinMath(QStringView t, qsizetype pos, MathState start)
{
    const MathState m = mathAt(t, pos, start);
    return m.display || m.inlineMath;
}
// Inside a code span: between a backtick run and its closing run, or anywhere after a run of one or two
// backticks that nothing closes (the repair will close it).
bool withinInlineCode(QStringView t, qsizetype pos);
// Whether some run of one or two backticks in `t` has no closing run after it.
bool hasUnclosedInlineCode(QStringView t);
// Code of either kind: the repair leaves such text alone.
inline bool withinAnyCode(QStringView t, qsizetype pos, bool fenceFlag)
{
    return withinCode(t, pos, fenceFlag) || withinInlineCode(t, pos);
}
// withinAnyCode for every position of `t`, in one pass each.
std::vector<bool> codeMask(QStringView t, bool fenceFlag);
bool withinLinkUrl(QStringView t, qsizetype pos);
bool withinHtmlTag(QStringView t, qsizetype pos);
bool isRuleLine(QStringView t, qsizetype pos);
bool isInsideListItem(QStringView t, qsizetype pos);

struct OutsideCodeCounts {
    int doubleStar = 0, doubleUnder = 0, doubleTilde = 0, dollarPairs = 0, singleStar = 0, singleUnder = 0;
    bool unresolved = false; // a code span search ran to the end without a close
};
OutsideCodeCounts countOutsideCode(QStringView t);

struct BacktickCount {
    int openings = 0;
    bool unresolved = false;  // a run of one or two backticks that nothing closes
    qsizetype openTriple = 0; // the length of a run of three or more whose closing run is still to come
};
// `openTriple`: the scan starts inside such a run of that length (the text before `t` ended in one).
BacktickCount countSingleBackticks(QStringView t, qsizetype openTriple = 0);
int countTripleBackticks(QStringView t, qsizetype limit);
int countExactTripleStarRuns(QStringView t);

// Starts of the handlers' "first match" of a marker run that ends the text's markers, or -1.
qsizetype matchTripleStar(QStringView t);              // (\*\*\*)([^*]*?)$
qsizetype matchDoubleStar(QStringView t);              // (\*\*)((?:[^*]|\*(?!\*))*)$
qsizetype matchDoubled(QStringView t, QChar c);        // (cc)([^c]*?)$ for "__" and "~~"
qsizetype matchSingle(QStringView t, QChar c);         // (c)([^c]*?)$
qsizetype matchDoubledThenOne(QStringView t, QChar c); // (cc)([^c]+)c$
// First "<" + ASCII letter or "/" after the last ">", or -1.
qsizetype tagCandidate(QStringView t);

// The position tests of each emphasis handler at a marker start `s`.
bool tripleStarEligible(QStringView t, qsizetype s, bool code);
bool doubleMarkerEligible(QStringView t, qsizetype s, bool code);
bool starEligible(QStringView t, qsizetype s, bool code, MathState math);
bool underscoreEligible(QStringView t, qsizetype s, bool code, MathState math);
bool doubleTildeEligible(QStringView t, qsizetype s, bool code);

} // namespace rillmark::detail
