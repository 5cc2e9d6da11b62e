/*
 * Keeps rows in a tree whose leaves hold row pointers and whose inner nodes hold subtrees, each
 * node knowing how many rows lie below it, so a place is found by skipping whole subtrees.
 * Single-row changes copy the nodes from the root to one leaf and then swap in the new root, while
 * mid() and append() usually gather all pointers and build a fresh tree. Iterators hold raw node
 * pointers, so changing a list can leave its iterators dangling unless another list still holds
 * the old tree.
 */
#include "feature/chat/runtime/shared_rows.h"

#include <QtGlobal>

namespace osvara::chat {

namespace {

// A full node holds this many rows or children; a change that overflows one splits it in two.
constexpr qsizetype kWidth = 32;

} // namespace

// Needs a non-null node and an offset below its size. With children of 32, 32 and 6 rows, offset
// 40 skips the first child (40 - 32 = 8) and lands at place 8 of the second.
const SharedRows::Node *SharedRows::leafOf(const Node *node, qsizetype &offset)
{
    while (!node->leaf) {
        const Node *next = node->children.back().get();
        for (const auto &child : node->children) {
            if (offset < child->size) {
                next = child.get();
                break;
            }
            offset -= child->size;
        }
        node = next;
    }
    return node;
}

// Builds from the bottom up, which puts all leaves at one depth. 70 rows give leaves of 32, 32 and
// 6 under one root; 1,100 rows give 35 leaves, then two inner nodes of 32 and 3 leaves, then a
// root.
SharedRows::NodePtr SharedRows::build(std::vector<RowPtr> rows)
{
    if (rows.empty())
        return {};
    std::vector<NodePtr> level;
    level.reserve(size_t((qsizetype(rows.size()) + kWidth - 1) / kWidth));
    for (size_t i = 0; i < rows.size(); i += size_t(kWidth)) {
        auto leaf = std::make_shared<Node>();
        const size_t end = std::min(rows.size(), i + size_t(kWidth));
        leaf->rows.assign(std::make_move_iterator(rows.begin() + qsizetype(i)),
                          std::make_move_iterator(rows.begin() + qsizetype(end)));
        leaf->size = qsizetype(leaf->rows.size());
        level.push_back(std::move(leaf));
    }
    // Up to 32 rows make a single leaf, which is the root itself, and this loop does not run.
    while (level.size() > 1) {
        std::vector<NodePtr> up;
        up.reserve((level.size() + size_t(kWidth) - 1) / size_t(kWidth));
        for (size_t i = 0; i < level.size(); i += size_t(kWidth)) {
            auto inner = std::make_shared<Node>();
            inner->leaf = false;
            const size_t end = std::min(level.size(), i + size_t(kWidth));
            for (size_t j = i; j < end; ++j) {
                // The size is read before the move, which leaves level[j] null.
                inner->size += level[j]->size;
                inner->children.push_back(std::move(level[j]));
            }
            up.push_back(std::move(inner));
        }
        level = std::move(up);
    }
    return std::move(level.front());
}

SharedRows::SharedRows(const QList<ChatMessage> &rows)
{
    std::vector<RowPtr> ptrs;
    ptrs.reserve(size_t(rows.size()));
    for (const ChatMessage &row : rows)
        ptrs.push_back(std::make_shared<const ChatMessage>(row));
    _root = build(std::move(ptrs));
}

SharedRows::SharedRows(std::initializer_list<ChatMessage> rows)
{
    std::vector<RowPtr> ptrs;
    ptrs.reserve(rows.size());
    for (const ChatMessage &row : rows)
        ptrs.push_back(std::make_shared<const ChatMessage>(row));
    _root = build(std::move(ptrs));
}

// Only the nodes are new; the rows keep their addresses, so sameRow() holds between this list and
// their source.
SharedRows SharedRows::fromShared(std::vector<RowPtr> rows)
{
    SharedRows out;
    out._root = build(std::move(rows));
    return out;
}

qsizetype SharedRows::size() const
{
    return _root ? _root->size : 0;
}

// The reference points into a leaf, so it lasts only as long as some list holds that leaf. An
// empty list has no root and no valid place.
const SharedRows::RowPtr &SharedRows::rowPtrAt(qsizetype i) const
{
    Q_ASSERT(i >= 0 && i < size());
    qsizetype offset = i;
    const Node *leaf = leafOf(_root.get(), offset);
    return leaf->rows[size_t(offset)];
}

const ChatMessage &SharedRows::at(qsizetype i) const
{
    return *rowPtrAt(i);
}

QList<ChatMessage> SharedRows::toList() const
{
    QList<ChatMessage> out;
    out.reserve(size());
    for (const ChatMessage &row : *this)
        out.append(row);
    return out;
}

namespace {

// Appends the row pointers of a subtree, in order.
template <typename NodeT, typename Ptr> void collect(const NodeT &node, std::vector<Ptr> &out)
{
    if (node.leaf) {
        out.insert(out.end(), node.rows.begin(), node.rows.end());
        return;
    }
    for (const auto &child : node.children)
        collect(*child, out);
}

} // namespace

SharedRows SharedRows::mid(qsizetype from, qsizetype count) const
{
    const qsizetype total = size();
    // Out-of-range requests shrink instead of failing: of 10 rows, from 8 with count 5 ends at
    // min(10, 13) = 10 and gives two rows.
    from = std::clamp<qsizetype>(from, 0, total);
    const qsizetype end = count < 0 ? total : std::min(total, from + count);
    // Asking for the whole list returns the same tree, so isSharedWith() stays true for the
    // result.
    if (from == 0 && end == total)
        return *this;
    std::vector<RowPtr> all;
    // The pointers of the whole list are gathered even for a short range, so the cost follows the
    // list's size. The result shares rows but no nodes.
    if (_root)
        collect(*_root, all);
    SharedRows out;
    out._root = build(std::vector<RowPtr>(all.begin() + from, all.begin() + end));
    return out;
}

void SharedRows::append(const SharedRows &rows)
{
    if (rows.isEmpty())
        return;
    // An empty list takes over the other's tree whole, at no cost per row.
    if (isEmpty()) {
        _root = rows._root;
        return;
    }
    // Both trees are read before _root is replaced, so a list can be appended to itself. The
    // rebuilt tree shares no nodes with either source, which makes a later endsWith() compare row
    // by row.
    std::vector<RowPtr> all;
    all.reserve(size_t(size() + rows.size()));
    collect(*_root, all);
    collect(*rows._root, all);
    _root = build(std::move(all));
}

namespace {

// The child of an inner node that holds place `offset`, which becomes the place within it. A place
// at the child's end (an insertion after its last row) stays with that child.
template <typename NodeT> size_t childAt(const NodeT &node, qsizetype &offset, bool inserting)
{
    size_t c = 0;
    const size_t last = node.children.size() - 1;
    // With children of 32 and 10 rows, offset 32 reads place 0 of the second child, but an
    // insertion stays at place 32 of the first. The last child takes whatever remains, so
    // inserting at the very end works.
    while (c < last && (inserting ? offset > node.children[c]->size : offset >= node.children[c]->size)) {
        offset -= node.children[c]->size;
        ++c;
    }
    return c;
}

} // namespace

void SharedRows::replacePtr(qsizetype i, RowPtr row)
{
    Q_ASSERT(i >= 0 && i < size());
    const auto walk = [&](const auto &self, const Node &node, qsizetype offset) -> NodePtr {
        // The copy is shallow: it takes the pointers, so siblings off the path stay shared with
        // earlier lists. Sizes need no update, as a replacement keeps the row count.
        auto copy = std::make_shared<Node>(node);
        if (copy->leaf) {
            copy->rows[size_t(offset)] = std::move(row);
        } else {
            const size_t c = childAt(*copy, offset, false);
            copy->children[c] = self(self, *copy->children[c], offset);
        }
        return copy;
    };
    _root = walk(walk, *_root, i);
}

// Inserts on copied nodes and splits those that overflow on the way back up. Place size() is
// allowed and appends.
void SharedRows::insertPtr(qsizetype i, RowPtr row)
{
    Q_ASSERT(i >= 0 && i <= size());
    if (!_root) {
        auto leaf = std::make_shared<Node>();
        leaf->rows.push_back(std::move(row));
        leaf->size = 1;
        _root = std::move(leaf);
        return;
    }
    // The changed node, and the right half it split off when it overflowed.
    struct Split {
        NodePtr left;
        NodePtr right;
    };
    const auto splitOff = [](const std::shared_ptr<Node> &node) -> NodePtr {
        if (node->width() <= kWidth)
            return {};
        auto right = std::make_shared<Node>();
        right->leaf = node->leaf;
        // A node splits at 33 entries: 16 stay on the left and 17 go to the right.
        const size_t half = size_t(node->width() / 2);
        if (node->leaf) {
            right->rows.assign(node->rows.begin() + qsizetype(half), node->rows.end());
            node->rows.resize(half);
            right->size = qsizetype(right->rows.size());
        } else {
            right->children.assign(node->children.begin() + qsizetype(half), node->children.end());
            node->children.resize(half);
            for (const NodePtr &child : right->children)
                right->size += child->size;
        }
        // The node's size must already include the new row here, since the left half's size is
        // what remains after taking off the right half.
        node->size -= right->size;
        return right;
    };
    const auto walk = [&](const auto &self, const Node &node, qsizetype offset) -> Split {
        auto copy = std::make_shared<Node>(node);
        if (copy->leaf) {
            copy->rows.insert(copy->rows.begin() + offset, std::move(row));
        } else {
            const size_t c = childAt(*copy, offset, true);
            Split below = self(self, *copy->children[c], offset);
            // The right half goes directly after the left to keep the row order. This can overflow
            // the parent in turn, which is why it is split only after its child is dealt with.
            copy->children[c] = std::move(below.left);
            if (below.right)
                copy->children.insert(copy->children.begin() + qsizetype(c) + 1, std::move(below.right));
        }
        copy->size += 1;
        NodePtr right = splitOff(copy);
        return {std::move(copy), std::move(right)};
    };
    Split top = walk(walk, *_root, i);
    if (!top.right) {
        _root = std::move(top.left);
        return;
    }
    // Insertion deepens the tree only here, above the old root, so all leaves stay at the same
    // depth.
    auto root = std::make_shared<Node>();
    root->leaf = false;
    root->size = top.left->size + top.right->size;
    root->children = {std::move(top.left), std::move(top.right)};
    _root = std::move(root);
}

void SharedRows::replace(qsizetype i, const ChatMessage &row)
{
    replacePtr(i, std::make_shared<const ChatMessage>(row));
}

void SharedRows::insert(qsizetype i, const ChatMessage &row)
{
    // The row is copied before the tree changes, so it may be a reference into this very list.
    insertPtr(i, std::make_shared<const ChatMessage>(row));
}

void SharedRows::replaceShared(qsizetype i, const SharedRows &other, qsizetype from)
{
    replacePtr(i, other.rowPtrAt(from));
}

void SharedRows::insertShared(qsizetype i, const SharedRows &other, qsizetype from)
{
    // The pointer is passed by value, so it keeps the row alive even when `other` is this list.
    insertPtr(i, other.rowPtrAt(from));
}

void SharedRows::removeAt(qsizetype i)
{
    Q_ASSERT(i >= 0 && i < size());
    // A node left without rows leaves its parent.
    const auto walk = [&](const auto &self, const Node &node, qsizetype offset) -> NodePtr {
        // The row to remove is the last one below this node, so the whole node goes. At the root
        // this leaves the list empty, with a null _root.
        if (node.size == 1)
            return {};
        auto copy = std::make_shared<Node>(node);
        if (copy->leaf) {
            copy->rows.erase(copy->rows.begin() + offset);
        } else {
            const size_t c = childAt(*copy, offset, false);
            NodePtr child = self(self, *copy->children[c], offset);
            if (child)
                copy->children[c] = std::move(child);
            else
                copy->children.erase(copy->children.begin() + qsizetype(c));
        }
        // Neighbours are not merged, so nodes may grow sparse after many removals; lookups go by
        // size and do not need full nodes.
        copy->size -= 1;
        return copy;
    };
    _root = walk(walk, *_root, i);
    // A root with one child only adds a step to each walk, so it is dropped, repeatedly if needed.
    while (_root && !_root->leaf && _root->children.size() == 1)
        _root = _root->children.front();
}

const SharedRows::Node *SharedRows::nodeCovering(qsizetype start, qsizetype size) const
{
    const Node *node = _root.get();
    qsizetype offset = start; // within node
    while (node) {
        // The outermost node of matching size is returned, so a child that is the only one of its
        // parent is not found itself; holdsAt() then compares further down.
        if (offset == 0 && node->size == size)
            return node;
        // A range that runs past this node's end is split between nodes, so no single node can
        // cover it.
        if (node->leaf || offset + size > node->size)
            return nullptr;
        const Node *next = nullptr;
        for (const NodePtr &child : node->children) {
            if (offset < child->size) {
                next = child.get();
                break;
            }
            offset -= child->size;
        }
        node = next;
    }
    return nullptr;
}

// Compares addresses, never row contents. A node found at the same place in this list settles its
// whole subtree at once; otherwise the children are checked in turn, each starting where the one
// before it ended. The range must lie inside this list.
bool SharedRows::holdsAt(const Node &node, qsizetype start) const
{
    if (nodeCovering(start, node.size) == &node)
        return true;
    if (node.leaf) {
        for (size_t i = 0; i < node.rows.size(); ++i)
            if (rowPtrAt(start + qsizetype(i)) != node.rows[i])
                return false;
        return true;
    }
    for (const NodePtr &child : node.children) {
        if (!holdsAt(*child, start))
            return false;
        start += child->size;
    }
    return true;
}

bool SharedRows::endsWith(const SharedRows &tail) const
{
    if (tail.size() > size())
        return false;
    // After 20 rows went in front of 100, the tail is looked for from place 120 - 100 = 20. An
    // empty tail always matches, but equal rows made separately do not.
    return !tail._root || holdsAt(*tail._root, size() - tail.size());
}

bool SharedRows::operator==(const SharedRows &other) const
{
    if (_root == other._root)
        return true;
    if (size() != other.size())
        return false;
    // Equal lists can have differently shaped trees, depending on how they were changed, so rows
    // are compared in order and not node by node. The address check spares the comparison of
    // contents for shared rows.
    auto b = other.begin();
    for (const ChatMessage &row : *this) {
        const ChatMessage &theirs = *b++;
        if (&row != &theirs && !(row == theirs))
            return false;
    }
    return true;
}

} // namespace osvara::chat
