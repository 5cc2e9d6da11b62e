#pragma once

#include "parser/ast_node.h"
#include "parser/parser.h"

#include <QString>
#include <memory>

namespace rillmark {

// The streamed text as the view builds it with repair on: every chunk repairs the whole text so far
// and parses it again with a fresh tokenizer and parser; the end parses the unrepaired text once more
// and completes it. Its cost grows with the square of the text; IncrementalStream gives the same trees.
class FullRebuildStream {
public:
    FullRebuildStream();

    void append(QStringView chunk);
    // Ends the text: the tree becomes the completed parse of the unrepaired text.
    void finish();

    const QString &text() const { return _text; }
    const DocumentNode &document() const { return _parser->document(); }
    std::shared_ptr<const DocumentNode> sharedDocument() const { return _parser->sharedDocument(); }

private:
    QString _text;
    std::unique_ptr<Parser> _parser;
};

} // namespace rillmark
