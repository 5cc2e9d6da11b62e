#pragma once

#include "parser/shared_blocks.h"
#include "parser/table_alignment.h"
#include "parser/table_rows.h"
#include "parser/text_utils.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// The block syntax tree. Every node has an id (unique within one parser, in creation order) and a
// closed flag (set once; reset only on a node that no one but the parser holds). A closed node never
// changes again for its readers; the parser alone writes nodes, the renderer only reads them. When a
// streamed parse resumes before a node was closed, the parser goes on with an open copy of it
// (`openCopy`: same id and content, a new object), or with the node itself when no one else holds it.
namespace rillmark {

enum class NodeKind {
    Document,
    Heading,
    Paragraph,
    CodeBlock,
    Blockquote,
    List,
    ListItem,
    Table,
    HorizontalRule
};

class AstNode;
using AstNodePtr = std::shared_ptr<AstNode>;
using AstNodeList = std::vector<AstNodePtr>;

class AstNode {
public:
    virtual ~AstNode() = default;
    AstNode(const AstNode &) = delete;
    AstNode &operator=(const AstNode &) = delete;

    NodeKind kind() const { return _kind; }
    int id() const { return _id; }
    bool closed() const { return _closed; }
    void close() { _closed = true; }
    // Only for a node that no reader holds: no one can see it change.
    void reopen() { _closed = false; }

    // Kind without "Node", "#", the id and a short summary: Heading#3(l2 "T"), HorizontalRule#4
    virtual QString debugText() const = 0;

protected:
    AstNode(NodeKind kind, int id, bool closed) : _kind(kind), _id(id), _closed(closed) {}

private:
    NodeKind _kind;
    int _id;
    bool _closed;
};

// A node with child blocks (document, quote, list item).
class ContainerNode : public AstNode {
public:
    const AstNodeList &children() const { return _children; }
    void appendChild(AstNodePtr child) { _children.push_back(std::move(child)); }
    void truncateChildren(size_t count) { _children.resize(count); }
    void replaceChild(size_t index, AstNodePtr child) { _children[index] = std::move(child); }

protected:
    using AstNode::AstNode;
    void copyChildren(const ContainerNode &other) { _children = other._children; }

private:
    AstNodeList _children;
};

class DocumentNode final : public ContainerNode {
public:
    DocumentNode() : ContainerNode(NodeKind::Document, 0, false) {}
    QString debugText() const override;
};

class HeadingNode final : public AstNode {
public:
    HeadingNode(int id, int level, QString text)
        : AstNode(NodeKind::Heading, id, true), _level(level), _text(std::move(text))
    {}
    int level() const { return _level; }
    const QString &text() const { return _text; }
    QString debugText() const override;

private:
    int _level;
    QString _text;
};

class ParagraphNode final : public AstNode {
public:
    ParagraphNode(int id, QString text) : AstNode(NodeKind::Paragraph, id, false), _text(std::move(text)) {}
    const QString &text() const { return _text; }
    void appendLine(const QString &line);
    void truncateText(qsizetype length) { _text.truncate(length); }
    // Its last line loses `chop` units at its end and gains `add`, in place.
    void growText(qsizetype chop, QStringView add)
    {
        _text.chop(chop);
        text::appendUnits(_text, add);
    }
    std::shared_ptr<ParagraphNode> openCopy() const { return std::make_shared<ParagraphNode>(id(), _text); }
    QString debugText() const override;

private:
    QString _text;
};

class CodeBlockNode final : public AstNode {
public:
    CodeBlockNode(int id, std::optional<QString> lang)
        : AstNode(NodeKind::CodeBlock, id, false), _lang(std::move(lang))
    {}
    const std::optional<QString> &lang() const { return _lang; }
    const QStringList &lines() const { return _lines; }
    QString content() const { return _lines.join(u'\n'); }
    void appendLine(const QString &line) { _lines.append(line); }
    void truncateLines(qsizetype count) { _lines.resize(count); }
    // Its last line loses `chop` units at its end and gains `add`, in place.
    void growLastLine(qsizetype chop, QStringView add)
    {
        QString &last = _lines.last();
        last.chop(chop);
        text::appendUnits(last, add);
    }
    std::shared_ptr<CodeBlockNode> openCopy() const
    {
        auto copy = std::make_shared<CodeBlockNode>(id(), _lang);
        copy->_lines = _lines;
        return copy;
    }
    QString debugText() const override;

private:
    std::optional<QString> _lang;
    QStringList _lines;
};

class BlockquoteNode final : public ContainerNode {
public:
    explicit BlockquoteNode(int id) : ContainerNode(NodeKind::Blockquote, id, false) {}
    int depth() const { return 1; }
    std::shared_ptr<BlockquoteNode> openCopy() const
    {
        auto copy = std::make_shared<BlockquoteNode>(id());
        copy->copyChildren(*this);
        return copy;
    }
    QString debugText() const override;
};

class ListItemNode final : public ContainerNode {
public:
    ListItemNode(int id, int indent, bool isTask, bool isChecked)
        : ContainerNode(NodeKind::ListItem, id, false), _indent(indent), _isTask(isTask),
          _isChecked(isChecked)
    {}
    int indent() const { return _indent; }
    bool isTask() const { return _isTask; }
    bool isChecked() const { return _isChecked; }
    std::shared_ptr<ListItemNode> openCopy() const
    {
        auto copy = std::make_shared<ListItemNode>(id(), _indent, _isTask, _isChecked);
        copy->copyChildren(*this);
        return copy;
    }
    QString debugText() const override;

private:
    int _indent;
    bool _isTask;
    bool _isChecked;
};

using ListItems = SharedBlocks<std::shared_ptr<ListItemNode>>;

class ListNode final : public AstNode {
public:
    ListNode(int id, bool ordered, std::optional<int> number)
        : AstNode(NodeKind::List, id, false), _ordered(ordered), _number(number)
    {}
    bool ordered() const { return _ordered; }
    const std::optional<int> &number() const { return _number; }
    // Shared in blocks with the list's open copies: a copy of a long open list costs its last block.
    const ListItems &items() const { return _items; }
    void appendItem(std::shared_ptr<ListItemNode> item) { _items.append(std::move(item)); }
    void truncateItems(qsizetype count) { _items.truncate(count); }
    void replaceItem(qsizetype index, std::shared_ptr<ListItemNode> item)
    {
        _items.replace(index, std::move(item));
    }
    std::shared_ptr<ListNode> openCopy() const
    {
        auto copy = std::make_shared<ListNode>(id(), _ordered, _number);
        copy->_items = _items;
        return copy;
    }
    QString debugText() const override;

private:
    bool _ordered;
    std::optional<int> _number;
    ListItems _items;
};

class TableNode final : public AstNode {
public:
    TableNode(int id, QStringList headers, QList<TableAlignment> alignments)
        : AstNode(NodeKind::Table, id, false), _headers(std::move(headers)),
          _alignments(std::move(alignments))
    {}
    const QStringList &headers() const { return _headers; }
    const QList<TableAlignment> &alignments() const { return _alignments; }
    const TableRows &rows() const { return _rows; }
    void appendRow(QStringList cells) { _rows.append(std::move(cells)); }
    void truncateRows(qsizetype count) { _rows.truncate(count); }
    std::shared_ptr<TableNode> openCopy() const
    {
        auto copy = std::make_shared<TableNode>(id(), _headers, _alignments);
        copy->_rows = _rows;
        return copy;
    }
    QString debugText() const override;

private:
    QStringList _headers;
    QList<TableAlignment> _alignments;
    TableRows _rows;
};

class HorizontalRuleNode final : public AstNode {
public:
    explicit HorizontalRuleNode(int id) : AstNode(NodeKind::HorizontalRule, id, true) {}
    QString debugText() const override;
};

} // namespace rillmark
