#pragma once

#include "parser/ast_node.h"
#include "parser/parser.h"
#include "parser/repair_context.h"
#include "parser/repair_scan.h"
#include "parser/tokenizer.h"

#include <QString>
#include <memory>
#include <vector>

namespace rillmark {

// The streamed text with repair on, built incrementally: it keeps the parse up to the last settled line,
// inside an open block too (a table's finished rows, a code block's finished lines), and repairs,
// tokenizes and parses again only from there. After every chunk its tree equals the one
// FullRebuildStream builds for the same text (same nodes, ids and closed flags).
class IncrementalStream {
public:
    IncrementalStream();

    void append(QStringView chunk);
    // Ends the text: the tree becomes the completed parse of the unrepaired text.
    void finish();

    const QString &text() const { return _text; }
    const DocumentNode &document() const { return _parser->document(); }
    std::shared_ptr<const DocumentNode> sharedDocument() const { return _parser->sharedDocument(); }

    // Length of the text repaired and parsed again by the last append (for tests and measurements).
    qsizetype lastReparsedLength() const { return _lastReparsed; }
    // Units repaired and parsed again over the whole stream, tries that reached back included.
    qsizetype totalReparsedLength() const { return _totalReparsed; }

private:
    // A line boundary whose repaired text is final: the parse can resume there.
    struct Checkpoint {
        qsizetype textPos = 0;
        ParserMark parser;
        Tokenizer::FenceState fence;
        detail::RepairContext context;
        // No escape changed the text before it: the parse there is also the unrepaired text's.
        bool unescaped = true;
    };

    // The parse of the last repaired tail up to its open last line: while a chunk only grows that line,
    // the line alone is tokenized and parsed again from there.
    struct OpenLine {
        bool valid = false;
        ParserMark parser;
        Tokenizer::FenceState fence;
        qsizetype repairedStart = 0; // where the line starts in `_repaired`
        qsizetype textStart = 0;     // and in the text
        // The line's last token is a text line that any inert text without "|" only lengthens; it
        // starts at `textLineStart` in `_repaired`, and its first `deciding` units keep it a text line
        // whatever it gains but a line break or "|" (0: only inert text, after a "<").
        bool growable = false;
        qsizetype textLineStart = 0;
        qsizetype deciding = 0;
        // The line's last token is a code line of an open fence whose first unit that is not white is not
        // the fence's: whatever it gains but a line break, it stays a code line (no closing fence) with
        // the same indent taken off. Its text starts at `textLineStart`; that unit ends `deciding` into it.
        bool codeLine = false;
        // The line is a rule of dashes and spaces ("-") or quote markers and spaces (">"): more of its
        // own units make the same tree.
        char16_t marker = 0;
        // The line is one table row, the row the tokenizer's memo split last.
        bool row = false;
    };

    // A place inside a long open line where the line's repair resumes: the line begins at a checkpoint
    // and with a letter and holds no unit that a code or math walk, a tag cut or a comparison reacts
    // to, and the place follows a space and comes before a letter, so every test that reads a line
    // from its start decides for the text after the place as for the whole line.
    struct InLine {
        qsizetype lineStart = -1; // the line's checkpoint (absolute); -1: none
        qsizetype at = 0;         // the place (absolute); the repaired text before it is the text
        detail::RepairContext context;
        qsizetype retryAt = 0; // after a summary that could not decide, the text size to try again at
    };

    // Repairs the open line from its resume place when it has one; false leaves everything as it was.
    bool repairInsideLine(size_t checkpoint, qsizetype fresh, QStringView chunk);
    // Moves the resume place towards the end of the text once the text after it grows long.
    void moveInLinePlace(unsigned units);
    // Tokenizes and parses the open line, from `lineStart` in `repaired`.
    void parseOpenLine(Tokenizer &tokenizer, const QString &repaired, qsizetype lineStart);
    // After a repair of the same tail as the last one, from the open line's start: when the repaired text
    // before the open line's text line (or code line) and that line's deciding units stayed, the line grows
    // in its paragraph (or code block) up to its end (the first line break, when `lineBreak`: the tail
    // holds one) and `repaired` becomes the last repair. False changes nothing.
    bool regrowOpenLine(QString &repaired, bool lineBreak);
    // After the repair grew in place (its first `kept` units as they were, `chopped` units after them
    // replaced): the open line alone is parsed again, or its text line grown in the tree.
    void resumeOpenLine(qsizetype kept, qsizetype chopped);
    // Makes the last repair start at the last checkpoint, `settled` units into it.
    void rebaseRepair(qsizetype settled);
    // `fresh`: where the text of the chunk being appended begins, in the tail.
    void thinCheckpoints();
    // `units`: a superset of the units (detail::PresentUnit) the tail holds.
    // `firstLineParsed`: the tail's first line is in the tree already, which goes on from its end.
    void reparseFrom(size_t checkpoint, QStringView tail, const QString &repaired, qsizetype fresh,
                     unsigned units, bool firstLineParsed = false);
    // The units of the tail from `from` (absolute), read only as far as the last call from there.
    unsigned tailUnits(qsizetype from);
    // tailUnits after a chunk that grew the repair in place, which ends the text read before at `before`.
    unsigned grownUnits(qsizetype from, qsizetype before);

    QString _text;
    std::unique_ptr<Parser> _parser;
    std::vector<Checkpoint> _checkpoints;
    BlockTokens _tokens; // one line's tokens, kept for its capacity
    // The open line's row, read again by every chunk while the row grows.
    Tokenizer::RowMemo _rows;
    // The marker counts of the tails repaired, carried while a tail grows.
    detail::PlainCounts _counts;
    QString _escaped; // the last repaired tail with its escapes only
    // The last repair, of the tail from checkpoint `_repairedFrom` (at `_repairedPos`); extendable: it
    // only appended to the escaped tail.
    QString _repaired;
    size_t _repairedFrom = 0;
    qsizetype _repairedPos = -1;
    bool _extendable = false;
    // The kind of marker line that the escaped tail's last line is (detail::markerLineKind).
    char16_t _markerLine = 0;
    OpenLine _openLine;
    InLine _inLine;
    // The units (detail::PresentUnit) the tail from `_unitsFrom` held up to `_unitsTo` (absolute).
    qsizetype _unitsFrom = -1;
    qsizetype _unitsTo = 0;
    unsigned _tailUnits = 0;
    // The units of the chunk being appended, the last `_chunkLength` units of the text.
    unsigned _chunkUnits = 0;
    qsizetype _chunkLength = 0;
    qsizetype _lastReparsed = 0;
    qsizetype _totalReparsed = 0;
};

} // namespace rillmark
