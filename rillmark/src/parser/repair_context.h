#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// What the repair of a tail needs to know about the text before it, so that a streamed text can be
// repaired from its last settled line instead of from the start. Internal to the engine.
namespace rillmark::detail {

enum class EscapeGate { undecided, escape, keep };

// The last occurrence of one emphasis marker in the prefix, as the matching handler would find it when
// the tail holds no such marker.
struct LastMarker {
    bool exists = false;
    bool eligible = false; // passes the handler's position tests (code, rule line, list marker, ...)
    qsizetype end = 0;     // absolute index after the marker
    bool inCode = false;   // the marker stands in code (a fence or a code span)
};

// Summary of a prefix that ends right after a newline (or of the empty prefix). Parities are of the
// counts the handlers take from the start of the text.
struct RepairContext {
    qsizetype length = 0;
    bool valid = true; // false: some state of the prefix depends on what follows it
    qsizetype lastNonWhite = -1;
    bool hasNonBacktickContent = false;
    EscapeGate tildeGate = EscapeGate::undecided;
    EscapeGate comparisonGate = EscapeGate::undecided;
    bool inCodeBlock = false;
    bool mathDisplay = false;
    bool mathInline = false;
    bool tagCandidateInCode = false; // the first "<x" after the last ">" exists and lies in code
    bool doubleStarOdd = false, doubleUnderOdd = false, doubleTildeOdd = false, dollarPairsOdd = false;
    bool singleStarOdd = false, singleUnderOdd = false, singleBacktickOdd = false, tripleBacktickOdd = false;
    bool tripleStarRunsOdd = false;
    qsizetype openTriple = 0; // the backtick count is inside a run of three or more of this length
    LastMarker tripleStar, doubleStar, doubleUnder, star, underscore, doubleTilde;

    bool isEmpty() const { return length == 0; }
    bool restHasContent(const LastMarker &m) const { return lastNonWhite >= m.end; }
};

// The context of `prefix + segment`, where `segment` ends with a newline. Invalid when the result would
// depend on text after the segment (an unclosed code span, tag, link or bracket, a pending comparison).
RepairContext advance(const RepairContext &prefix, QStringView segment);

// The repair of `prefix + tail` minus the escaped prefix, or nothing when the tail alone cannot decide
// it (the repair reaches back into the prefix). With the empty context this is repairMarkdown.
std::optional<QString> repairTail(QStringView tail, const RepairContext &context);

// The escaping handlers only (single tildes, comparisons after list markers), as applied to the tail.
QString escapeTail(QStringView tail, const RepairContext &context);

} // namespace rillmark::detail
