/*
 * Walks two trees in step and stops at the first difference. sameTree compares what all nodes
 * share, then the fields of the node's kind; kinds with children go through sameChildren, which
 * calls sameTree again, so the recursion goes as deep as the tree.
 */
#include "fuzz/tree_equal.h"

namespace rillmark {
namespace {

template <typename Children> bool sameChildren(const Children &a, const Children &b)
{
    // The loop below advances through b without an end check, which holds only because the sizes
    // are equal.
    if (a.size() != b.size())
        return false;
    auto other = b.begin();
    for (const auto &child : a) {
        if (!sameTree(*child, **other))
            return false;
        ++other;
    }
    return true;
}

} // namespace

bool sameTree(const AstNode &a, const AstNode &b)
{
    // The kinds must match before the switch: the casts below use the kind of a for both nodes.
    if (a.kind() != b.kind() || a.id() != b.id() || a.closed() != b.closed())
        return false;
    switch (a.kind()) {
    case NodeKind::Document:
    case NodeKind::Blockquote:
        return sameChildren(static_cast<const ContainerNode &>(a).children(),
                            static_cast<const ContainerNode &>(b).children());
    case NodeKind::ListItem: {
        const auto &x = static_cast<const ListItemNode &>(a);
        const auto &y = static_cast<const ListItemNode &>(b);
        return x.indent() == y.indent() && x.isTask() == y.isTask() && x.isChecked() == y.isChecked() &&
               sameChildren(x.children(), y.children());
    }
    case NodeKind::List: {
        const auto &x = static_cast<const ListNode &>(a);
        const auto &y = static_cast<const ListNode &>(b);
        return x.ordered() == y.ordered() && x.number() == y.number() && sameChildren(x.items(), y.items());
    }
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
    case NodeKind::Table: {
        const auto &x = static_cast<const TableNode &>(a);
        const auto &y = static_cast<const TableNode &>(b);
        // The row counts are compared before the loop, which indexes the rows of y by the count of
        // x.
        if (x.headers() != y.headers() || x.alignments() != y.alignments() ||
            x.rows().size() != y.rows().size())
            return false;
        for (qsizetype i = 0; i < x.rows().size(); ++i) {
            if (x.rows()[i] != y.rows()[i])
                return false;
        }
        return true;
    }
    case NodeKind::HorizontalRule:
        return true;
    }
    // Reached only by a kind value outside the cases above, which counts as different. With no
    // default label, compilers can warn when a new kind has no case.
    return false;
}

} // namespace rillmark
