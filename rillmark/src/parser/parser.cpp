#include "parser/parser.h"

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace rillmark {
namespace {

void closeChildren(const ContainerNode &node)
{
    for (const AstNodePtr &child : node.children())
        child->close();
}

} // namespace

Parser::Parser() : _document(std::make_shared<DocumentNode>()) {}

void Parser::feed(const BlockTokens &tokens)
{
    for (const BlockToken &token : tokens)
        handle(token);
}

bool Parser::isQuiet() const
{
    return !_openLeaf && !_openList && !_openItem && !_openQuote && !_openTable && !_pendingHeaderRow;
}

ParserMark Parser::mark() const
{
    ParserMark m;
    m.documentChildren = _document->children().size();
    m.nextId = _nextId;
    m.pendingHeaderRow = _pendingHeaderRow;
    if (_openQuote) {
        m.inQuote = true;
        m.quoteChildren = _openQuote->children().size();
    }
    if (_openList) {
        m.inList = true;
        m.listItems = _openList->items().size();
    }
    if (_openItem) {
        m.inItem = true;
        m.itemChildren = _openItem->children().size();
        if (!_openItem->children().empty() && _openItem->children().back()->kind() == NodeKind::Paragraph &&
            !_openItem->children().back()->closed()) {
            m.itemParagraph = true;
            m.itemParagraphLength =
                static_cast<const ParagraphNode &>(*_openItem->children().back()).text().size();
        }
    }
    if (_openLeaf) {
        m.leaf = _openLeaf->kind();
        switch (m.leaf) {
        case NodeKind::Paragraph:
            m.leafSize = static_cast<const ParagraphNode *>(_openLeaf)->text().size();
            break;
        case NodeKind::CodeBlock:
            m.leafSize = static_cast<const CodeBlockNode *>(_openLeaf)->lines().size();
            break;
        case NodeKind::Table:
            m.leafSize = static_cast<const TableNode *>(_openLeaf)->rows().size();
            break;
        default:
            break;
        }
    }
    return m;
}

namespace {

// The node behind `current` as an open node of type T: itself when it is still open and only this
// parser reads it, else an open copy put in its place. Once a node is copied, so is every open node
// below it, since the closed original still holds them.
template <typename T, typename Slot>
T *reopened(const Slot &current, bool &copy, const std::function<void(std::shared_ptr<T>)> &replace)
{
    T *node = static_cast<T *>(current.get());
    if (!copy && !node->closed())
        return node;
    copy = true;
    std::shared_ptr<T> fresh = node->openCopy();
    T *raw = fresh.get();
    replace(std::move(fresh));
    return raw;
}

} // namespace

void Parser::restore(const ParserMark &m)
{
    _openLeaf = nullptr;
    _openList = nullptr;
    _openItem = nullptr;
    _openQuote = nullptr;
    _openTable = nullptr;
    _pendingHeaderRow = m.pendingHeaderRow;
    _nextId = m.nextId;
    bool copy = _document.use_count() != 1 || _document->closed();
    if (copy) {
        // Someone still reads the previous tree: build a new document that shares the kept blocks.
        auto document = std::make_shared<DocumentNode>();
        for (size_t i = 0; i < m.documentChildren && i < _document->children().size(); ++i)
            document->appendChild(_document->children()[i]);
        _document = std::move(document);
    } else {
        _document->truncateChildren(std::min(m.documentChildren, _document->children().size()));
    }
    ContainerNode *container = _document.get();
    if (m.inQuote) {
        BlockquoteNode *quote = reopened<BlockquoteNode>(
            container->children().back(), copy,
            [container](std::shared_ptr<BlockquoteNode> n) { container->replaceLastChild(std::move(n)); });
        quote->truncateChildren(m.quoteChildren);
        _openQuote = quote;
        container = quote;
    }
    if (m.inList) {
        ListNode *list =
            reopened<ListNode>(container->children().back(), copy, [container](std::shared_ptr<ListNode> n) {
                container->replaceLastChild(std::move(n));
            });
        list->truncateItems(m.listItems);
        _openList = list;
        if (m.inItem) {
            ListItemNode *item =
                reopened<ListItemNode>(list->items().back(), copy, [list](std::shared_ptr<ListItemNode> n) {
                    list->replaceLastItem(std::move(n));
                });
            item->truncateChildren(m.itemChildren);
            _openItem = item;
            if (m.itemParagraph) {
                ParagraphNode *paragraph = reopened<ParagraphNode>(
                    item->children().back(), copy,
                    [item](std::shared_ptr<ParagraphNode> n) { item->replaceLastChild(std::move(n)); });
                paragraph->truncateText(m.itemParagraphLength);
            }
        }
    }
    const auto replaceLeaf = [container](auto n) { container->replaceLastChild(std::move(n)); };
    switch (m.leaf) {
    case NodeKind::Paragraph: {
        ParagraphNode *paragraph =
            reopened<ParagraphNode>(container->children().back(), copy,
                                    std::function<void(std::shared_ptr<ParagraphNode>)>(replaceLeaf));
        paragraph->truncateText(m.leafSize);
        _openLeaf = paragraph;
        break;
    }
    case NodeKind::CodeBlock: {
        CodeBlockNode *code =
            reopened<CodeBlockNode>(container->children().back(), copy,
                                    std::function<void(std::shared_ptr<CodeBlockNode>)>(replaceLeaf));
        code->truncateLines(m.leafSize);
        _openLeaf = code;
        break;
    }
    case NodeKind::Table: {
        TableNode *table = reopened<TableNode>(container->children().back(), copy,
                                               std::function<void(std::shared_ptr<TableNode>)>(replaceLeaf));
        table->truncateRows(m.leafSize);
        _openLeaf = table;
        _openTable = table;
        break;
    }
    default:
        break;
    }
}

void Parser::appendBlock(AstNodePtr node)
{
    if (_openQuote)
        _openQuote->appendChild(std::move(node));
    else
        _document->appendChild(std::move(node));
}

void Parser::closeLeafIfOpen()
{
    if (_openLeaf) {
        _openLeaf->close();
        _openLeaf = nullptr;
    }
}

void Parser::closeItemOnly()
{
    if (_openItem) {
        closeChildren(*_openItem);
        _openItem->close();
        _openItem = nullptr;
    }
}

void Parser::closeListIfOpen()
{
    closeItemOnly();
    if (_openList) {
        _openList->close();
        _openList = nullptr;
    }
}

void Parser::closeTableIfOpen()
{
    if (_openTable) {
        _openTable->close();
        if (_openLeaf == _openTable)
            _openLeaf = nullptr;
        _openTable = nullptr;
    }
}

void Parser::closeQuoteIfOpen()
{
    if (_openQuote) {
        closeChildren(*_openQuote);
        _openQuote->close();
        _openQuote = nullptr;
    }
}

void Parser::flushPendingRowAsParagraph()
{
    if (_pendingHeaderRow) {
        const QString text = _pendingHeaderRow->join(u" | "_s);
        _pendingHeaderRow.reset();
        handleTextLine(text);
    }
}

void Parser::handleTextLine(const QString &text)
{
    if (_openItem) {
        appendToItemParagraph(*_openItem, text);
        return;
    }
    if (_openLeaf && _openLeaf->kind() == NodeKind::Paragraph) {
        static_cast<ParagraphNode *>(_openLeaf)->appendLine(text);
        return;
    }
    closeTableIfOpen();
    closeLeafIfOpen();
    auto paragraph = std::make_shared<ParagraphNode>(takeId(), text);
    _openLeaf = paragraph.get();
    appendBlock(std::move(paragraph));
}

void Parser::appendToItemParagraph(ListItemNode &item, const QString &text)
{
    if (!item.children().empty()) {
        AstNode &last = *item.children().back();
        if (last.kind() == NodeKind::Paragraph && !last.closed()) {
            static_cast<ParagraphNode &>(last).appendLine(text);
            return;
        }
    }
    item.appendChild(std::make_shared<ParagraphNode>(takeId(), text));
}

void Parser::startTable(QStringList headers, const TableSeparatorToken &separator)
{
    closeListIfOpen();
    closeLeafIfOpen();
    auto table = std::make_shared<TableNode>(takeId(), std::move(headers), separator.alignments);
    _openTable = table.get();
    _openLeaf = table.get();
    appendBlock(std::move(table));
}

void Parser::handle(const BlockToken &token)
{
    if (_pendingHeaderRow) {
        if (const auto *separator = std::get_if<TableSeparatorToken>(&token)) {
            QStringList headers = std::move(*_pendingHeaderRow);
            _pendingHeaderRow.reset();
            startTable(std::move(headers), *separator);
            return;
        }
        flushPendingRowAsParagraph();
    }
    std::visit(
        [this](const auto &t) {
            using T = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<T, HeadingToken>) {
                closeListIfOpen();
                closeTableIfOpen();
                closeLeafIfOpen();
                appendBlock(std::make_shared<HeadingNode>(takeId(), t.level, t.text));
            } else if constexpr (std::is_same_v<T, BlankLineToken>) {
                closeListIfOpen();
                closeTableIfOpen();
                closeQuoteIfOpen();
                closeLeafIfOpen();
            } else if constexpr (std::is_same_v<T, TextLineToken>) {
                handleTextLine(t.text);
            } else if constexpr (std::is_same_v<T, TableRowToken>) {
                if (_openTable)
                    _openTable->appendRow(t.cells);
                else
                    _pendingHeaderRow = t.cells;
            } else if constexpr (std::is_same_v<T, CodeLineToken>) {
                if (_openLeaf && _openLeaf->kind() == NodeKind::CodeBlock)
                    static_cast<CodeBlockNode *>(_openLeaf)->appendLine(t.text);
            } else if constexpr (std::is_same_v<T, FenceCloseToken>) {
                if (_openLeaf && _openLeaf->kind() == NodeKind::CodeBlock) {
                    _openLeaf->close();
                    _openLeaf = nullptr;
                }
            } else if constexpr (std::is_same_v<T, FenceOpenToken>) {
                closeListIfOpen();
                closeTableIfOpen();
                closeLeafIfOpen();
                auto code = std::make_shared<CodeBlockNode>(takeId(), t.lang);
                _openLeaf = code.get();
                appendBlock(std::move(code));
            } else if constexpr (std::is_same_v<T, ListMarkerToken>) {
                closeTableIfOpen();
                closeLeafIfOpen();
                closeItemOnly();
                if (!_openList || _openList->ordered() != t.ordered) {
                    closeListIfOpen();
                    auto list = std::make_shared<ListNode>(takeId(), t.ordered, t.number);
                    _openList = list.get();
                    appendBlock(std::move(list));
                }
                auto item = std::make_shared<ListItemNode>(takeId(), t.indent, t.isTask, t.isChecked);
                _openItem = item.get();
                _openList->appendItem(std::move(item));
            } else if constexpr (std::is_same_v<T, BlockquoteMarkerToken>) {
                if (!_openQuote) {
                    closeListIfOpen();
                    closeTableIfOpen();
                    closeLeafIfOpen();
                    auto quote = std::make_shared<BlockquoteNode>(takeId());
                    BlockquoteNode *opened = quote.get();
                    appendBlock(std::move(quote));
                    _openQuote = opened;
                }
            } else if constexpr (std::is_same_v<T, HorizontalRuleToken>) {
                closeListIfOpen();
                closeTableIfOpen();
                closeLeafIfOpen();
                appendBlock(std::make_shared<HorizontalRuleNode>(takeId()));
            } else {
                static_assert(std::is_same_v<T, TableSeparatorToken>);
            }
        },
        token);
}

void Parser::complete()
{
    flushPendingRowAsParagraph();
    closeListIfOpen();
    closeTableIfOpen();
    closeQuoteIfOpen();
    if (_openLeaf && _openLeaf->kind() == NodeKind::Paragraph) {
        _openLeaf->close();
        _openLeaf = nullptr;
    }
    _document->close();
}

} // namespace rillmark
