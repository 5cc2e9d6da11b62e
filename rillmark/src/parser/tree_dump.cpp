/*
 * Walks a syntax tree depth first and appends its text form to one string. Each line is written by
 * `emitLine`, which escapes line breaks, so one entry stays on one output line whatever text it
 * holds.
 */
#include "parser/tree_dump.h"

#include "parser/debug_text.h"

using namespace Qt::StringLiterals;

namespace rillmark {
namespace {

QString oneLine(QString s)
{
    s.replace(u'\n', u"\\n"_s);
    s.replace(u'\r', u"\\r"_s);
    return s;
}

// Only the text is escaped; the "\n" that ends the line is added afterwards. Depth 2 gives four
// spaces.
void emitLine(QString &out, int depth, const QString &text)
{
    out += QString(depth * 2, u' ') + oneLine(text) + u'\n';
}

void dumpNode(QString &out, const AstNode &node, int depth)
{
    emitLine(out, depth, node.debugText() + (node.closed() ? QString() : u" [open]"_s));
    // The kind decides which class the node is cast to, without a runtime check, so each case must
    // match the node's real type.
    switch (node.kind()) {
    case NodeKind::Document:
    case NodeKind::Blockquote:
    case NodeKind::ListItem:
        for (const AstNodePtr &child : static_cast<const ContainerNode &>(node).children())
            dumpNode(out, *child, depth + 1);
        break;
    case NodeKind::List:
        for (const auto &item : static_cast<const ListNode &>(node).items())
            dumpNode(out, *item, depth + 1);
        break;
    case NodeKind::CodeBlock:
        for (const QString &line : static_cast<const CodeBlockNode &>(node).lines())
            emitLine(out, depth + 1, u"line "_s + debug::quoted(line));
        break;
    case NodeKind::Table: {
        const auto &table = static_cast<const TableNode &>(node);
        emitLine(out, depth + 1, u"header "_s + debug::quotedList(table.headers()));
        QString align = u"align ["_s;
        // The separator goes before each entry but the first, so an empty list prints "align []".
        for (qsizetype i = 0; i < table.alignments().size(); ++i)
            align += (i > 0 ? u", "_s : QString()) + toDebugString(table.alignments()[i]);
        emitLine(out, depth + 1, align + u']');
        for (const QStringList &row : table.rows())
            emitLine(out, depth + 1, u"row "_s + debug::quotedList(row));
        break;
    }
    // Named instead of left to a default, so that compilers can warn about an unhandled kind.
    case NodeKind::Heading:
    case NodeKind::Paragraph:
    case NodeKind::HorizontalRule:
        break;
    }
}

} // namespace

QString dumpTree(const AstNode &root)
{
    QString out;
    dumpNode(out, root, 0);
    return out;
}

} // namespace rillmark
