/*
 * Writes the debug summary of each node kind and joins a paragraph's lines. Each debugText starts
 * with head, and all but the horizontal rule's add a summary in parentheses. Containers, lists,
 * tables and code blocks give counts, not contents, so the text never walks down the tree;
 * headings and paragraphs quote their full text.
 */
#include "parser/ast_node.h"

#include "parser/debug_text.h"

using namespace Qt::StringLiterals;

namespace rillmark {
namespace {

QString counted(qsizetype n, QStringView singular, QStringView plural)
{
    return QString::number(n) + u' ' + (n == 1 ? singular : plural);
}

QString head(const AstNode &node, QStringView kind)
{
    return kind + u'#' + QString::number(node.id());
}

} // namespace

QString DocumentNode::debugText() const
{
    return head(*this, u"Document") + u'(' + counted(qsizetype(children().size()), u"child", u"children") +
           u')';
}

QString HeadingNode::debugText() const
{
    return head(*this, u"Heading") + u"(l"_s + QString::number(_level) + u' ' + debug::quoted(_text) + u')';
}

// An empty text counts as no line yet, so the first line gets no break before it: "a" then "b"
// gives "a\nb", while an empty line on an empty paragraph leaves no trace.
void ParagraphNode::appendLine(const QString &line)
{
    if (_text.isEmpty()) {
        _text = line;
        return;
    }
    // Two appends, not one of a joined builder: the builder reserves the exact size, so a paragraph
    // that grows for the whole answer would be copied whole for every line.
    _text.append(u'\n');
    _text.append(line);
}

QString ParagraphNode::debugText() const
{
    return head(*this, u"Paragraph") + u'(' + debug::quoted(_text) + u')';
}

QString CodeBlockNode::debugText() const
{
    return head(*this, u"CodeBlock") + u'(' + debug::quoted(_lang) + u", "_s +
           counted(_lines.size(), u"line", u"lines") + u')';
}

QString BlockquoteNode::debugText() const
{
    return head(*this, u"Blockquote") + u"(depth "_s + QString::number(depth()) + u", "_s +
           counted(qsizetype(children().size()), u"child", u"children") + u')';
}

QString ListNode::debugText() const
{
    return head(*this, u"List") + u'(' + (_ordered ? u"ol, "_s : u"ul, "_s) +
           counted(qsizetype(_items.size()), u"item", u"items") + u')';
}

QString ListItemNode::debugText() const
{
    // The box is left out for an item that is no task, whatever its checked flag says.
    const QString box = _isTask ? (_isChecked ? u"[x] "_s : u"[ ] "_s) : QString();
    return head(*this, u"ListItem") + u"(indent "_s + QString::number(_indent) + u", "_s + box +
           QString::number(children().size()) + u" child)"_s;
}

QString TableNode::debugText() const
{
    // The column count is that of the headers; a row with fewer or more cells does not show here.
    return head(*this, u"Table") + u'(' + QString::number(_headers.size()) + u" cols, "_s +
           counted(_rows.size(), u"row", u"rows") + u')';
}

QString HorizontalRuleNode::debugText() const
{
    return head(*this, u"HorizontalRule");
}

} // namespace rillmark
