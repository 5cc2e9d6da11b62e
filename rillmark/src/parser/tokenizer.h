#pragma once

#include "parser/block_token.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace rillmark {

// The line tokenizer: cuts streamed text into lines and turns each complete line into block tokens.
// It never looks ahead; between lines it remembers only the unterminated last line and the open fence.
class Tokenizer {
public:
    // What the tokenizer carries from one line to the next: the open fence, if any.
    struct FenceState {
        bool inFence = false;
        QChar fenceChar;
        int fenceLength = 0;
        int fenceIndent = 0;
    };

    // The last table row split, kept by a caller that tokenizes a growing row again and again: the cells
    // that end before the first unit where the next row differs from it are taken, not split again.
    struct RowMemo {
        QString line;
        QStringList cells;
        std::vector<qsizetype> ends; // the pipe that ends each cell but the last, in `line`
        qsizetype restStart = -1;    // where the cells start in `line`, after white space and a "|"
        // Set by a caller that knows it: the next row split begins with the first `same` units of `line`
        // (a row that only grew after them). Used once.
        qsizetype same = 0;
    };

    Tokenizer() = default;
    // Resumes at a line boundary with the fence state that an earlier tokenizer had there; `rows`, if
    // given, outlives the tokenizer.
    explicit Tokenizer(const FenceState &state, RowMemo *rows = nullptr) : _fence(state), _rows(rows) {}

    // Tokens of every line that `chunk` completes, in line order; an unterminated rest stays buffered.
    BlockTokens feed(QStringView chunk);
    // Tokens of the buffered unterminated line, if any; leaves an open fence open.
    BlockTokens complete();
    // As above, appending to `out` (a caller that tokenizes often reuses one list).
    void feed(QStringView chunk, BlockTokens &out);
    void complete(BlockTokens &out);
    // feed(rest, out) then complete(out), without buffering a rest that holds no line break.
    void complete(QStringView rest, BlockTokens &out);
    // feed(line + "\n", out) for a line that holds no line break, without looking for one.
    void feedLine(QStringView line, BlockTokens &out);

    // True between lines outside a fence: nothing buffered, no fence open.
    bool atBlockBoundary() const { return _buffer.isEmpty() && !_fence.inFence; }
    // True between lines: nothing buffered.
    bool atLineBoundary() const { return _buffer.isEmpty(); }
    const FenceState &fenceState() const { return _fence; }

private:
    void classifyLine(QStringView line, BlockTokens &out);
    void classifyOutsideFence(QStringView line, BlockTokens &out);
    bool isClosingFence(QStringView line) const;
    void emitListMarker(int indent, bool ordered, std::optional<int> number, QStringView content,
                        BlockTokens &out);
    // The text of a text or code line's token; the unterminated last line's leaves room to grow in place.
    QString lineText(QStringView text) const;

    QString _buffer;
    FenceState _fence;
    RowMemo *_rows = nullptr;
    bool _lastLine = false; // the line being classified is the unterminated last one
};

} // namespace rillmark
