#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// What the repair of a tail needs to know about the text before it, so that a streamed text can be
// repaired from its last settled line instead of from the start. Internal to the engine.
namespace rillmark::detail {

class PlainCounts;

enum class EscapeGate { undecided, escape, keep };

// The last occurrence of one emphasis marker in the prefix, as the matching handler would find it when
// the tail holds no such marker.
struct LastMarker {
    LastMarker() = default;
    LastMarker(bool exists_, bool eligible_, qsizetype end_, bool inCode_ = false)
        : end(end_), exists(exists_), eligible(eligible_), inCode(inCode_)
    {}
    qsizetype end = 0; // absolute index after the marker
    bool exists = false;
    bool eligible = false; // passes the handler's position tests (code, rule line, list marker, ...)
    bool inCode = false;   // the marker stands in code (a fence or a code span)
};

// Summary of a prefix that ends right after a newline (or of the empty prefix). Parities are of the
// counts the handlers take from the start of the text.
enum PendingWalk : unsigned { codeWalk = 1u << 0, tickWalk = 1u << 1, countWalk = 1u << 2 };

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
    bool tagCandidateInCode =
        false; // the first "<x" after the last ">" or line break exists and lies in code
    // The prefix's last "[" has no "]" after it and is neither in code nor an image's: the repair ends
    // the text with a link ending unless the tail brings a bracket.
    bool openBracket = false;
    bool doubleStarOdd = false, doubleUnderOdd = false, doubleTildeOdd = false, dollarPairsOdd = false;
    bool singleStarOdd = false, singleUnderOdd = false, singleBacktickOdd = false, tripleBacktickOdd = false;
    bool tripleStarRunsOdd = false;
    qsizetype openTriple = 0; // the backtick count is inside a run of three or more of this length
    // The tail begins inside a code span of a run of one or two backticks (its length) that the tail
    // closes, as each of the three walks pairs the runs: the marker counts, the backtick count, the
    // code test.
    qsizetype countSpan = 0, tickSpan = 0, codeSpan = 0;
    // Invalid because a run of one or two backticks in the prefix has no closing run in the text read
    // so far: no longer prefix is valid before more text arrives.
    bool waitsForClose = false;
    LastMarker tripleStar, doubleStar, doubleUnder, star, underscore, doubleTilde;
    // What the walks that pair backtick runs decide, for a text in which the part after the prefix
    // closes the runs left open (pendingRun).
    struct ClosedWalks {
        qsizetype openTriple = 0;
        qint8 countSpan = 0, tickSpan = 0, codeSpan = 0;
        bool doubleStarOdd = false, doubleUnderOdd = false, doubleTildeOdd = false, dollarPairsOdd = false;
        bool singleStarOdd = false, singleUnderOdd = false, singleBacktickOdd = false;
    };
    // The prefix leaves open runs of this many backticks (one or two) that nothing after them closes yet,
    // the first that each walk meets, and every other run is decided. The fields above hold for a text in
    // which nothing ever closes them (the code walk stays in code to the end, the others walk on as if
    // they were plain); `ifClosed` for one whose part after the prefix closes them.
    qint8 pendingRun = 0;
    ClosedWalks ifClosed;
    // The walks that left a run open (PendingWalk).
    quint8 pendingWalks = 0;

    bool isEmpty() const { return length == 0; }
    // Whether `text`, all that follows the prefix, closes the runs left open.
    bool closesIn(QStringView text) const;
    // The context for a text that closes them.
    RepairContext closed() const;
    // Whether `text` still holds the closing run of each code span the tail begins in.
    bool spansCloseIn(QStringView text) const;
    bool restHasContent(const LastMarker &m) const { return lastNonWhite >= m.end; }
};

// The context of `prefix + segment`, where `segment` (the first `length` units of `text`) ends with a
// newline; the rest of `text` is the text that follows, read ahead for the closing runs of code spans.
// Invalid when the result would depend on text not read yet (an unclosed code span, tag, link or
// bracket, a pending comparison).
// `units`, when the caller knows them: a superset of the units (PresentUnit) the segment holds.
RepairContext advance(const RepairContext &prefix, QStringView text, qsizetype length,
                      std::optional<unsigned> units = std::nullopt);

// The repair of `prefix + tail` minus the escaped prefix, or nothing when the tail alone cannot decide
// it (the repair reaches back into the prefix). With the empty context this is repairMarkdown.
std::optional<QString> repairTail(QStringView tail, const RepairContext &context);
// As above; `escaped` receives escapeTail(tail, context) when the repair decides, and `appendOnly`
// whether extendRepair may grow it: nothing was cut or replaced, the repair is the escaped tail (less
// the single trailing space it chops) with text appended, and that tail ends as extendRepair asks.
// A tail whose last line is a marker line (markerLineKind) is append-only whatever it ends in.
// `units`, when the caller knows them: a superset of the units (PresentUnit) the tail holds. `counts`,
// kept by a caller that repairs a growing tail again and again, carries the marker counts of its texts.
std::optional<QString> repairTail(QStringView tail, const RepairContext &context, QString &escaped,
                                  bool *appendOnly = nullptr, std::optional<unsigned> units = std::nullopt,
                                  PlainCounts *counts = nullptr);

// The repair of `tail + chunk` from an append-only repair of `tail` (`repaired`, `escaped`) when the
// chunk cannot change what any step decides: it holds no line break, tab, control character, marker
// (* _ ~ `), bracket, parenthesis, "<", ">", "$" or backslash, and the grown text, less a single trailing
// space, still ends in a character that is not white, nor "!", nor "-", "=" or "+" unless a letter
// stands before it on its line (within 64 units). Then the chunk goes
// in after the escaped tail; the escaped form of `tail + chunk` is `escaped + chunk`, and the result is
// append-only again. Nothing otherwise.
// `markerLine` is the kind of the escaped tail's last line (markerLineKind): a chunk of that kind's
// units and spaces goes in whatever it ends in.
std::optional<QString> extendRepair(const QString &repaired, const QString &escaped, QStringView chunk,
                                    char16_t markerLine = 0);
// extendRepair in place: grows `repaired` and returns how many of its first units stayed as they were,
// or leaves it alone and returns nothing. `chunkUnits`, when the caller knows them: the units
// (PresentUnit) the chunk holds.
std::optional<qsizetype> growRepair(QString &repaired, const QString &escaped, QStringView chunk,
                                    char16_t markerLine = 0,
                                    std::optional<unsigned> chunkUnits = std::nullopt);
// The kind of marker line that the text's last line is: "-" for dashes and spaces with three dashes or
// more, ">" for quote markers and spaces, 0 for any other line.
char16_t markerLineKind(QStringView escaped);

// The escaping handlers only (single tildes, comparisons after list markers), as applied to the tail.
QString escapeTail(QStringView tail, const RepairContext &context);

} // namespace rillmark::detail
