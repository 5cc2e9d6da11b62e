#pragma once

#include "parser/ast_node.h"
#include "parser/block_token.h"

#include <QStringList>
#include <memory>
#include <optional>

namespace rillmark {

// The block parser: grows a syntax tree from block tokens, deciding everything from the token in hand
// and the nodes that are still open. It never looks back and never restructures what it built.
class Parser {
public:
    Parser();

    void feed(const BlockTokens &tokens);
    void feed(const BlockToken &token) { handle(token); }
    // Ends the text: flushes a pending header row and closes every open block but a top-level fence.
    void complete();

    const DocumentNode &document() const { return *_document; }
    std::shared_ptr<const DocumentNode> sharedDocument() const { return _document; }

    // True when nothing but the document is open and no header row is pending: every child of the
    // document is closed and final.
    bool isQuiet() const;
    int nextId() const { return _nextId; }
    // Drops the document's children from `childCount` on and hands out ids from `nextId` again, clearing
    // every open reference. Valid when the parser was quiet with that many children and that next id.
    void rewind(size_t childCount, int nextId);

private:
    void handle(const BlockToken &token);
    int takeId() { return _nextId++; }
    void appendBlock(AstNodePtr node);
    void closeLeafIfOpen();
    void closeItemOnly();
    void closeListIfOpen();
    void closeTableIfOpen();
    void closeQuoteIfOpen();
    void flushPendingRowAsParagraph();
    void handleTextLine(const QString &text);
    void appendToItemParagraph(ListItemNode &item, const QString &text);
    void startTable(QStringList headers, const TableSeparatorToken &separator);

    std::shared_ptr<DocumentNode> _document;
    int _nextId = 1;
    AstNode *_openLeaf = nullptr;
    ListNode *_openList = nullptr;
    ListItemNode *_openItem = nullptr;
    BlockquoteNode *_openQuote = nullptr;
    TableNode *_openTable = nullptr;
    std::optional<QStringList> _pendingHeaderRow;
};

} // namespace rillmark
