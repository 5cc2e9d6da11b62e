#pragma once

#include "parser/inline_token.h"

#include <QStringView>

namespace rillmark {

// The inline tokenizer: one left-to-right scan of a block's raw text into inline tokens. Stateless;
// accepts any text, including text cut in the middle of a construct.
class InlineTokenizer {
public:
    static InlineTokens tokenize(QStringView text);
};

} // namespace rillmark
