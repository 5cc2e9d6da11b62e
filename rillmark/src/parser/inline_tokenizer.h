#pragma once

#include "parser/inline_token.h"

#include <QString>
#include <QStringView>

namespace rillmark {

// A line break after which a text's tokens can go on without reading what came before it: nothing
// before it read past it, so a longer text that begins alike gives the same tokens up to there.
struct InlineResumePoint {
    qsizetype position = -1; // just after the line break in the text; -1: none
    qsizetype tokens = 0;    // the tokens complete before it
    QString pending;         // the text run open there, which the next text token begins with
};

// The inline tokenizer: one left-to-right scan of a block's raw text into inline tokens. Stateless;
// accepts any text, including text cut in the middle of a construct.
class InlineTokenizer {
public:
    static InlineTokens tokenize(QStringView text);
    // The tokens of `text` from `from` on, a resume point of a text that began alike, with the run
    // `pending` open there. `resume`, when given, receives the last resume point (text positions).
    static InlineTokens tokenize(QStringView text, qsizetype from, QString pending,
                                 InlineResumePoint *resume);
};

} // namespace rillmark
