#pragma once

#include "parser/ast_node.h"
#include "parser/parser.h"
#include "parser/repair_context.h"

#include <QString>
#include <memory>
#include <vector>

namespace rillmark {

// The streamed text with repair on, built incrementally: it keeps the closed top-level blocks before
// the last settled line and repairs and parses again only from there. After every chunk its tree equals
// the one FullRebuildStream builds for the same text (same nodes, ids and closed flags).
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

private:
    // A line boundary after which only closed blocks precede: the parse can resume there.
    struct Checkpoint {
        qsizetype textPos = 0;
        size_t childCount = 0;
        int nextId = 1;
        detail::RepairContext context;
    };

    void reparseFrom(size_t checkpoint, QStringView tail, const QString &repaired);

    QString _text;
    std::unique_ptr<Parser> _parser;
    std::vector<Checkpoint> _checkpoints;
    qsizetype _lastReparsed = 0;
};

} // namespace rillmark
