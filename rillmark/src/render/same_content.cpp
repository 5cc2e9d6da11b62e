/*
 * Compares two block trees by value, from the top down, and stops at the first difference. The
 * kind, id and closed flag are compared before any cast, so the switch may treat both nodes as the
 * same class. Container kinds recurse through the child comparison, which calls back into the node
 * comparison; the others compare their stored text, lines or cells.
 */
#include "render/same_content.h"

namespace rillmark {

namespace {

// Pairs children by position, so the same blocks in another order count as different.
bool sameChildren(const AstNodeList &a, const AstNodeList &b)
{
    // Keeps b[i] in range in the loop below.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameContent(*a[i], *b[i]))
            return false;
    return true;
}

} // namespace

bool sameContent(const AstNode &a, const AstNode &b)
{
    // A subtree that both trees share ends here without being walked.
    if (&a == &b)
        return true;
    // An open block and a closed one differ even when their text is equal.
    if (a.kind() != b.kind() || a.id() != b.id() || a.closed() != b.closed())
        return false;
    switch (a.kind()) {
    case NodeKind::Document:
    case NodeKind::Blockquote:
        return sameChildren(static_cast<const ContainerNode &>(a).children(),
                            static_cast<const ContainerNode &>(b).children());
    case NodeKind::Heading: {
        const auto &x = static_cast<const HeadingNode &>(a);
        const auto &y = static_cast<const HeadingNode &>(b);
        return x.level() == y.level() && x.text() == y.text();
    }
    case NodeKind::Paragraph:
        return static_cast<const ParagraphNode &>(a).text() == static_cast<const ParagraphNode &>(b).text();
    case NodeKind::CodeBlock: {
        const auto &x = static_cast<const CodeBlockNode &>(a);
        const auto &y = static_cast<const CodeBlockNode &>(b);
        return x.lang() == y.lang() && x.lines() == y.lines();
    }
    case NodeKind::ListItem: {
        const auto &x = static_cast<const ListItemNode &>(a);
        const auto &y = static_cast<const ListItemNode &>(b);
        return x.indent() == y.indent() && x.isTask() == y.isTask() && x.isChecked() == y.isChecked() &&
               sameChildren(x.children(), y.children());
    }
    case NodeKind::List: {
        const auto &x = static_cast<const ListNode &>(a);
        const auto &y = static_cast<const ListNode &>(b);
        // The sizes must agree before the loop, which is bounded by x's items and reads y's with
        // the same index.
        if (x.ordered() != y.ordered() || x.number() != y.number() || x.items().size() != y.items().size())
            return false;
        // Items in blocks both lists share are the same objects.
        for (qsizetype i = x.items().sharedPrefix(y.items()); i < x.items().size(); ++i)
            if (!sameContent(*x.items()[i], *y.items()[i]))
                return false;
        return true;
    }
    case NodeKind::Table: {
        const auto &x = static_cast<const TableNode &>(a);
        const auto &y = static_cast<const TableNode &>(b);
        return x.headers() == y.headers() && x.alignments() == y.alignments() && x.rows() == y.rows();
    }
    case NodeKind::HorizontalRule:
        return true;
    }
    // Reached by a kind without a case above: two such nodes count as different unless they are
    // one object.
    return false;
}

} // namespace rillmark
