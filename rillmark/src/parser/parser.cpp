/*
 * Turns a stream of block tokens into a tree under one document node, and can go back to an
 * earlier point of the parse and continue from there with other tokens. Each token passes through
 * handle(), which first settles a pending table header row, then closes the open blocks that the
 * token ends and adds its own content. Shared pointers in the tree own the nodes, while the parser
 * keeps raw pointers to the open ones, so opening and closing must keep both in step. To parse
 * again from a point, take mark(), later call restore() with it, feed the new tokens, then call
 * keepUnchangedOriginals(). Use counts tell restore() and growLastLine() whether the tree may be
 * changed in place.
 */
#include "parser/parser.h"

#include <algorithm>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace rillmark {
namespace {

// Closes direct children only; deeper nodes must have been closed by their own parent. Children
// that are already closed get close() again.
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

// Each count includes the node that is open at that level, so restore() finds that node as the
// last one after cutting back to the count. With two closed blocks and an open quote,
// documentChildren is 3 and the quote is child 2.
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
        // An item's paragraph is never _openLeaf, so it is looked up as the last child, and its
        // length goes into a field of its own.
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

// Whether `copy`, an open copy of the closed `original` that the parse closed again, holds the same.
bool closedAlike(const AstNode &original, const AstNode &copy)
{
    // Both must be closed: an open node can still grow, so being equal now would prove nothing.
    if (!copy.closed() || !original.closed() || copy.kind() != original.kind())
        return false;
    switch (copy.kind()) {
    case NodeKind::Paragraph:
        return static_cast<const ParagraphNode &>(copy).text() ==
               static_cast<const ParagraphNode &>(original).text();
    case NodeKind::CodeBlock: {
        const auto &a = static_cast<const CodeBlockNode &>(copy);
        const auto &b = static_cast<const CodeBlockNode &>(original);
        return a.lang() == b.lang() && a.lines() == b.lines();
    }
    case NodeKind::Table: {
        // The header row too: the completed parse reads it unrepaired.
        const auto &a = static_cast<const TableNode &>(copy);
        const auto &b = static_cast<const TableNode &>(original);
        return a.headers() == b.headers() && a.alignments() == b.alignments() && a.rows() == b.rows();
    }
    case NodeKind::List: {
        const auto &a = static_cast<const ListNode &>(copy);
        const auto &b = static_cast<const ListNode &>(original);
        return a.ordered() == b.ordered() && a.number() == b.number() && a.items() == b.items();
    }
    case NodeKind::ListItem: {
        const auto &a = static_cast<const ListItemNode &>(copy);
        const auto &b = static_cast<const ListItemNode &>(original);
        return a.indent() == b.indent() && a.isTask() == b.isTask() && a.isChecked() == b.isChecked() &&
               a.children() == b.children();
    }
    // Children compare as shared pointers, not by content, so a container matches only after
    // alike() has put the earlier child objects into it.
    case NodeKind::Blockquote:
        return static_cast<const ContainerNode &>(copy).children() ==
               static_cast<const ContainerNode &>(original).children();
    // Kinds without a case count as different, which makes alike() keep the fresh node.
    default:
        return false;
    }
}

} // namespace

// Makes the last child of `parent` open again and returns a raw pointer to it; `parent` stays the
// owner. `copy` runs down the whole path: once true, every lower node is copied too. The parent
// needs at least one child and must be the container last passed to keepLevel(), because the use
// count test reads that level's list.
template <typename T> T *Parser::reopenChild(ContainerNode &parent, bool &copy)
{
    const size_t index = parent.children().size() - 1;
    const AstNodePtr &current = parent.children()[index];
    if (!copy && !current->closed())
        return static_cast<T *>(current.get());
    // A closed paragraph held only by its unshared parent and the parser's list of the nodes kept from
    // before is read by no one: it opens again in place, so its text grows without being copied whole.
    if constexpr (std::is_same_v<T, ParagraphNode>) {
        const AstNodeList &kept = _levels[_levelCount - 1].before;
        // One reference is the parent's own and the rest are counted in the kept list. Held by
        // both, the paragraph has a count of 2 and opens in place; a third holder, such as an
        // earlier tree, makes it 3 and forces a copy.
        if (!copy && current.use_count() == 1 + std::count(kept.begin(), kept.end(), current)) {
            current->reopen();
            return static_cast<T *>(current.get());
        }
    }
    // Once a node is copied, so is every open node below it: the closed original still holds them.
    copy = true;
    std::shared_ptr<T> fresh = static_cast<const T &>(*current).openCopy();
    T *raw = fresh.get();
    // `current` refers to the slot in the parent, so after this call it no longer names the
    // original; that one lives on in the kept level and in any tree that shares it.
    parent.replaceChild(index, std::move(fresh));
    return raw;
}

// The counterpart of reopenChild() for a list's items. A closed item is always copied, and the
// list must not be empty.
ListItemNode *Parser::reopenItem(ListNode &list, bool &copy)
{
    const qsizetype index = list.items().size() - 1;
    const std::shared_ptr<ListItemNode> &current = list.items()[index];
    if (!copy && !current->closed())
        return current.get();
    copy = true;
    std::shared_ptr<ListItemNode> fresh = current->openCopy();
    ListItemNode *raw = fresh.get();
    list.replaceItem(index, std::move(fresh));
    return raw;
}

// Exactly one of `container` and `list` is set. Call it before cutting back to `count`, or the
// nodes about to be dropped are no longer there to keep.
void Parser::keepLevel(ContainerNode *container, ListNode *list, size_t count)
{
    // From the last node kept (it may be a copy now) to the end, as the parse before left them. The
    // levels and their lists are kept from chunk to chunk for their capacity.
    if (_levelCount == _levels.size())
        _levels.emplace_back();
    Level &level = _levels[_levelCount++];
    level.container = container;
    level.list = list;
    // With a count of 3 and five children, `from` is 2 and children 2, 3 and 4 are kept. A count
    // of 0 keeps them from the start.
    level.from = count > 0 ? count - 1 : 0;
    level.before.clear();
    if (container) {
        const AstNodeList &children = container->children();
        if (level.from < children.size())
            level.before.assign(children.begin() + qsizetype(level.from), children.end());
    } else {
        const ListItems &items = list->items();
        for (qsizetype i = qsizetype(level.from); i < items.size(); ++i)
            level.before.push_back(items[i]);
    }
}

// Clearing the lists gives up the parser's references to the earlier nodes, so they can be freed
// and no longer raise use counts.
void Parser::dropLevels()
{
    for (size_t i = 0; i < _levelCount; ++i)
        _levels[i].before.clear();
    _levelCount = 0;
}

namespace {

// `fresh`, or the earlier `old` when `fresh` is closed and holds the same; alike descendants of `fresh`
// are swapped for their earlier objects first.
AstNodePtr alike(const AstNodePtr &fresh, const AstNodePtr &old)
{
    // Equal ids are required, which works because restore() sets the id counter back: blocks
    // parsed again in the same order get the same numbers.
    if (fresh == old || fresh->kind() != old->kind() || fresh->id() != old->id())
        return fresh;
    if (fresh->kind() == NodeKind::List) {
        auto &list = static_cast<ListNode &>(*fresh);
        const ListItems &before = static_cast<const ListNode &>(*old).items();
        // Items in the blocks both lists share are the same objects: only the rest is looked at.
        for (qsizetype i = list.items().sharedPrefix(before); i < list.items().size() && i < before.size();
             ++i) {
            AstNodePtr kept = alike(list.items()[i], before[i]);
            // The cast holds because alike() returns either the item itself or an earlier node of
            // the same kind.
            if (kept != list.items()[i])
                list.replaceItem(i, std::static_pointer_cast<ListItemNode>(kept));
        }
    } else if (fresh->kind() == NodeKind::Blockquote || fresh->kind() == NodeKind::ListItem) {
        auto &container = static_cast<ContainerNode &>(*fresh);
        const AstNodeList &before = static_cast<const ContainerNode &>(*old).children();
        // Children are paired by position, and those beyond the shorter list stay as they are.
        for (size_t i = 0; i < container.children().size() && i < before.size(); ++i) {
            AstNodePtr kept = alike(container.children()[i], before[i]);
            if (kept != container.children()[i])
                container.replaceChild(i, std::move(kept));
        }
    }
    // An open container falls through to here as well: it stays itself, but its closed children
    // may already have been swapped.
    return closedAlike(*old, *fresh) ? old : fresh;
}

} // namespace

// Compares what the parse built since restore() with the kept nodes, position by position, then
// lets the kept ones go. A second call without a new restore() finds no levels and does nothing.
void Parser::keepUnchangedOriginals()
{
    // Deepest level first: a container compares alike only once its children are the earlier ones.
    for (auto level = _levels.rend() - qsizetype(_levelCount); level != _levels.rend(); ++level) {
        for (size_t k = 0; k < level->before.size(); ++k) {
            // Kept node k stood at from + k: with `from` 2, kept node 1 is compared with child 3.
            // Positions that the new parse did not fill are skipped.
            const size_t i = level->from + k;
            if (level->container && i < level->container->children().size()) {
                AstNodePtr kept = alike(level->container->children()[i], level->before[k]);
                if (kept != level->container->children()[i])
                    level->container->replaceChild(i, std::move(kept));
            } else if (level->list && qsizetype(i) < level->list->items().size()) {
                AstNodePtr kept = alike(level->list->items()[qsizetype(i)], level->before[k]);
                if (kept != level->list->items()[qsizetype(i)])
                    level->list->replaceItem(qsizetype(i), std::static_pointer_cast<ListItemNode>(kept));
            }
        }
    }
    dropLevels();
}

// Walks down the path of the mark: document, quote, list, item, then the leaf. At each level it
// keeps the old nodes, cuts back to the marked size and reopens the last node, so every step
// relies on the one above being done.
void Parser::restore(const ParserMark &m)
{
    _lastText = nullptr;
    _lastCode = nullptr;
    _openLeaf = nullptr;
    _openList = nullptr;
    _openItem = nullptr;
    _openQuote = nullptr;
    _openTable = nullptr;
    // Must come before any use count is read: references left from an earlier restore would make
    // nodes look shared and cause needless copies.
    dropLevels();
    _pendingHeaderRow = m.pendingHeaderRow;
    _nextId = m.nextId;
    // A document closed by complete() is replaced even when no one else holds it, and the nodes
    // reopened below it are then copied too.
    bool copy = _document.use_count() != 1 || _document->closed();
    keepLevel(_document.get(), nullptr, m.documentChildren);
    if (copy) {
        // Someone still reads the previous tree: build a new document that shares the kept blocks.
        auto document = std::make_shared<DocumentNode>();
        for (size_t i = 0; i < m.documentChildren && i < _document->children().size(); ++i)
            document->appendChild(_document->children()[i]);
        _document = std::move(document);
        // The level was recorded against the old document; keepUnchangedOriginals() has to put
        // nodes into the new one, and the old one may be gone by then.
        _levels[_levelCount - 1].container = _document.get();
    } else {
        _document->truncateChildren(std::min(m.documentChildren, _document->children().size()));
    }
    // From here `container` is where the open list or leaf hangs: the quote if one was open,
    // otherwise the document.
    ContainerNode *container = _document.get();
    if (m.inQuote) {
        BlockquoteNode *quote = reopenChild<BlockquoteNode>(*container, copy);
        keepLevel(quote, nullptr, m.quoteChildren);
        quote->truncateChildren(m.quoteChildren);
        _openQuote = quote;
        container = quote;
    }
    if (m.inList) {
        ListNode *list = reopenChild<ListNode>(*container, copy);
        keepLevel(nullptr, list, m.listItems);
        list->truncateItems(qsizetype(m.listItems));
        _openList = list;
        if (m.inItem) {
            ListItemNode *item = reopenItem(*list, copy);
            keepLevel(item, nullptr, m.itemChildren);
            item->truncateChildren(m.itemChildren);
            _openItem = item;
            // The paragraph is only left open as the item's last child; appendToItemParagraph()
            // finds it there, so no parser field is set.
            if (m.itemParagraph)
                reopenChild<ParagraphNode>(*item, copy)->truncateText(m.itemParagraphLength);
        }
    }
    // The leaf loses what was added after the mark: a paragraph marked at 5 units and since grown
    // to 12 goes back to its first 5.
    switch (m.leaf) {
    case NodeKind::Paragraph: {
        ParagraphNode *paragraph = reopenChild<ParagraphNode>(*container, copy);
        paragraph->truncateText(m.leafSize);
        _openLeaf = paragraph;
        break;
    }
    case NodeKind::CodeBlock: {
        CodeBlockNode *code = reopenChild<CodeBlockNode>(*container, copy);
        code->truncateLines(m.leafSize);
        _openLeaf = code;
        break;
    }
    case NodeKind::Table: {
        TableNode *table = reopenChild<TableNode>(*container, copy);
        table->truncateRows(m.leafSize);
        _openLeaf = table;
        // An open table is held by two pointers, as startTable() sets them; with only one, later
        // rows or the closing would miss it.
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

// Leaves _openTable alone, so where a table may be open closeTableIfOpen() has to run first.
void Parser::closeLeafIfOpen()
{
    if (_openLeaf) {
        _openLeaf->close();
        _openLeaf = nullptr;
    }
}

// The list stays open, so that the next marker can add an item to it.
void Parser::closeItemOnly()
{
    if (_openItem) {
        closeChildren(*_openItem);
        _openItem->close();
        _openItem = nullptr;
    }
}

// The item goes first, so the list is closed only after its last item.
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

// The row turned out not to be a table header: cells "a" and "b" become the text line "a | b",
// which continues an open paragraph or starts one.
void Parser::flushPendingRowAsParagraph()
{
    if (_pendingHeaderRow) {
        const QString text = _pendingHeaderRow->join(u" | "_s);
        _pendingHeaderRow.reset();
        handleTextLine(text);
    }
}

// The line goes to the open item if there is one, else to an open paragraph, else into a new
// paragraph after closing any other leaf.
void Parser::handleTextLine(const QString &text)
{
    _lastTextLength = text.size();
    if (_openItem) {
        appendToItemParagraph(*_openItem, text);
        return;
    }
    if (_openLeaf && _openLeaf->kind() == NodeKind::Paragraph) {
        _lastText = static_cast<ParagraphNode *>(_openLeaf);
        _lastText->appendLine(text);
        return;
    }
    closeTableIfOpen();
    closeLeafIfOpen();
    auto paragraph = std::make_shared<ParagraphNode>(takeId(), text);
    // The raw pointers are taken before the shared pointer is moved into the tree, which then
    // keeps the node alive.
    _openLeaf = paragraph.get();
    _lastText = paragraph.get();
    appendBlock(std::move(paragraph));
}

void Parser::appendToItemParagraph(ListItemNode &item, const QString &text)
{
    if (!item.children().empty()) {
        AstNode &last = *item.children().back();
        if (last.kind() == NodeKind::Paragraph && !last.closed()) {
            _lastText = &static_cast<ParagraphNode &>(last);
            _lastText->appendLine(text);
            return;
        }
    }
    auto paragraph = std::make_shared<ParagraphNode>(takeId(), text);
    _lastText = paragraph.get();
    item.appendChild(std::move(paragraph));
}

bool Parser::growLastLine(qsizetype chop, QStringView add)
{
    // A reader of the document sees every node as it was: only a tree no one else holds may change.
    if ((!_lastText && !_lastCode) || chop > _lastTextLength || _document.use_count() != 1)
        return false;
    if (_lastText)
        _lastText->growText(chop, add);
    else
        _lastCode->growLastLine(chop, add);
    // Keeps the length right for repeated calls: a line of 5 units with 2 chopped and 4 added is
    // now 7 long.
    _lastTextLength += add.size() - chop;
    return true;
}

// Closing the list first means that a header row which came while an item was open starts a table
// beside the list, not inside the item.
void Parser::startTable(QStringList headers, const TableSeparatorToken &separator)
{
    closeListIfOpen();
    closeLeafIfOpen();
    auto table = std::make_shared<TableNode>(takeId(), std::move(headers), separator.alignments);
    _openTable = table.get();
    _openLeaf = table.get();
    appendBlock(std::move(table));
}

// A table row outside a table cannot be judged alone, so it waits for one token: a separator makes
// it a header, anything else turns it into text before that token is handled.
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
    // Cleared after the flush, because the flush may have pointed _lastText at the row's
    // paragraph, and that is no longer the line fed last.
    _lastText = nullptr;
    _lastCode = nullptr;
    std::visit(
        [this](const auto &t) {
            using T = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<T, HeadingToken>) {
                closeListIfOpen();
                closeTableIfOpen();
                closeLeafIfOpen();
                appendBlock(std::make_shared<HeadingNode>(takeId(), t.level, t.text));
            } else if constexpr (std::is_same_v<T, BlankLineToken>) {
                // Apart from complete(), only a blank line ends a quote; headings, lists and
                // fences go on inside it. The leaf is closed last because closing the quote closes
                // its children but does not clear _openLeaf.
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
                // Code lines and closing fences without an open code block are ignored.
                if (_openLeaf && _openLeaf->kind() == NodeKind::CodeBlock) {
                    _lastCode = static_cast<CodeBlockNode *>(_openLeaf);
                    _lastCode->appendLine(t.text);
                    _lastTextLength = t.text.size();
                }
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
                // Only a change between ordered and unordered starts a new list. Later markers
                // join the open one, and their numbers are not read: the list keeps that of its
                // first marker.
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
                // Further markers while a quote is open change nothing, so consecutive quoted
                // lines share one node.
                if (!_openQuote) {
                    closeListIfOpen();
                    closeTableIfOpen();
                    closeLeafIfOpen();
                    auto quote = std::make_shared<BlockquoteNode>(takeId());
                    BlockquoteNode *opened = quote.get();
                    appendBlock(std::move(quote));
                    // Set only after appendBlock(), which adds to _openQuote when it is set: the
                    // other way round the quote would become its own child.
                    _openQuote = opened;
                }
            } else if constexpr (std::is_same_v<T, HorizontalRuleToken>) {
                closeListIfOpen();
                closeTableIfOpen();
                closeLeafIfOpen();
                appendBlock(std::make_shared<HorizontalRuleNode>(takeId()));
            } else {
                // A separator with no header row waiting adds nothing. The assertion stops a new
                // token kind from compiling until it has a branch of its own.
                static_assert(std::is_same_v<T, TableSeparatorToken>);
            }
        },
        token);
}

void Parser::complete()
{
    // Comes first because it can still add text to the open item or paragraph, or start a new
    // paragraph that has to be closed below.
    flushPendingRowAsParagraph();
    closeListIfOpen();
    closeTableIfOpen();
    closeQuoteIfOpen();
    if (_openLeaf && _openLeaf->kind() == NodeKind::Paragraph) {
        _openLeaf->close();
        _openLeaf = nullptr;
    }
    _document->close();
    // Comes after the flush, which may set _lastText; growLastLine() then refuses to change the
    // finished tree.
    _lastText = nullptr;
    _lastCode = nullptr;
}

} // namespace rillmark
