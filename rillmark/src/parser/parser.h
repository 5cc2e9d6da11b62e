#pragma once

#include "parser/ast_node.h"
#include "parser/block_token.h"

#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace rillmark {

// The parser's state between two lines, by sizes along the path of open nodes (container, list, item,
// item paragraph, leaf) rather than by pointers: a node open at the mark may have been replaced since.
struct ParserMark {
    size_t documentChildren = 0;
    int nextId = 1;
    bool inQuote = false;
    size_t quoteChildren = 0;
    bool inList = false;
    size_t listItems = 0;
    bool inItem = false;
    size_t itemChildren = 0;
    bool itemParagraph = false; // the item's last child is its open paragraph
    qsizetype itemParagraphLength = 0;
    NodeKind leaf = NodeKind::Document; // Document: no open leaf
    qsizetype leafSize = 0;             // paragraph text length, code lines or table rows
    std::optional<QStringList> pendingHeaderRow;
};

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
    ParserMark mark() const;
    // Returns to the state of `mark`, taken earlier in this parse: drops what was added after it and
    // goes on with open copies of the nodes that were open then and have been closed since. When
    // someone else still holds the document, nothing it can reach is changed.
    void restore(const ParserMark &mark);
    // Puts back the object that the tree before `restore` had wherever the parse since built a closed
    // node with the same content (an open copy closed again, a block after the mark parsed alike), so
    // that a block closed before and after keeps its object.
    void keepUnchangedOriginals();
    // Grows the text line or code line fed last, when nothing was fed or restored after it: drops `chop`
    // units off its end, then appends `add`; the caller vouches that the grown line is still a line of its
    // kind. False, and nothing changed, when neither came last or someone else still holds the document.
    bool growLastLine(qsizetype chop, QStringView add);

private:
    // One level of the open path at `restore`: a container's children or a list's items from `from` on,
    // as they were before the restore dropped or copied them.
    struct Level {
        ContainerNode *container = nullptr;
        ListNode *list = nullptr;
        size_t from = 0;
        std::vector<AstNodePtr> before;
    };
    void keepLevel(ContainerNode *container, ListNode *list, size_t count);
    void dropLevels();

    template <typename T> T *reopenChild(ContainerNode &parent, bool &copy);
    ListItemNode *reopenItem(ListNode &list, bool &copy);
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
    std::vector<Level> _levels; // the first `_levelCount` are in use
    // The paragraph that took the last token, a text line of `_lastTextLength` units, or the code block
    // that took it as its last line; null otherwise.
    ParagraphNode *_lastText = nullptr;
    CodeBlockNode *_lastCode = nullptr;
    qsizetype _lastTextLength = 0;
    size_t _levelCount = 0;
};

} // namespace rillmark
