#pragma once
// SharedRows: a conversation's rows as a value that changes one row at a time without copying the
// others. The rows sit in a tree of immutable nodes, each row held once and shared by every list
// that holds it. A copy shares the tree; replacing, inserting or removing a row makes that row and
// new nodes along its path only (a few dozen pointers), so a list published earlier keeps its rows
// and shares all the rest with the changed one. A row's address stays the same in every list that
// shares it.
#include "feature/chat/model/chat_message.h"

#include <QList>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

namespace osvara::chat {

class SharedRows {
public:
    // One row as the lists hold it; a list made of such pointers shares the rows with their source.
    using RowPtr = std::shared_ptr<const ChatMessage>;

private:
    struct Node;
    using NodePtr = std::shared_ptr<const Node>;
    // A node is never changed once a list holds it: every change copies the nodes on its path.
    struct Node {
        qsizetype size = 0; // rows below
        bool leaf = true;
        std::vector<RowPtr> rows;      // a leaf's
        std::vector<NodePtr> children; // an inner node's

        qsizetype width() const { return qsizetype(leaf ? rows.size() : children.size()); }
    };
    // The leaf holding place `offset` under `node`; `offset` becomes the place within it.
    static const Node *leafOf(const Node *node, qsizetype &offset);

public:
    using value_type = ChatMessage;
    using size_type = qsizetype;
    using difference_type = qsizetype;
    using const_reference = const ChatMessage &;
    using reference = const ChatMessage &;

    // Reads rows by place; a step within a leaf costs nothing, a step out of it one walk down.
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = ChatMessage;
        using difference_type = qsizetype;
        using pointer = const ChatMessage *;
        using reference = const ChatMessage &;

        const_iterator() = default;
        reference operator*() const
        {
            if (!_leaf || _index < _leafStart || _index >= _leafStart + _leaf->size) {
                qsizetype offset = _index;
                _leaf = leafOf(_root, offset);
                _leafStart = _index - offset;
            }
            return *_leaf->rows[size_t(_index - _leafStart)];
        }
        pointer operator->() const { return &**this; }
        reference operator[](difference_type n) const { return *(*this + n); }
        const_iterator &operator++()
        {
            ++_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++_index;
            return was;
        }
        const_iterator &operator--()
        {
            --_index;
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator was = *this;
            --_index;
            return was;
        }
        const_iterator &operator+=(difference_type n)
        {
            _index += n;
            return *this;
        }
        const_iterator &operator-=(difference_type n)
        {
            _index -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator &a, const const_iterator &b)
        {
            return a._index - b._index;
        }
        friend bool operator==(const const_iterator &a, const const_iterator &b)
        {
            return a._index == b._index;
        }
        friend auto operator<=>(const const_iterator &a, const const_iterator &b)
        {
            return a._index <=> b._index;
        }
        // The place this iterator reads.
        qsizetype index() const { return _index; }

    private:
        friend class SharedRows;
        const_iterator(const Node *root, qsizetype index) : _root(root), _index(index) {}

        const Node *_root = nullptr;
        qsizetype _index = 0;
        // The leaf read last and where its rows begin.
        mutable const Node *_leaf = nullptr;
        mutable qsizetype _leafStart = 0;
    };
    using iterator = const_iterator;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    SharedRows() = default;
    // The rows of a plain list, each made a shared row.
    SharedRows(const QList<ChatMessage> &rows); // NOLINT(google-explicit-constructor): lists pass for rows
    SharedRows(std::initializer_list<ChatMessage> rows);
    // A list of these rows, in this order, each shared with whatever else holds it.
    static SharedRows fromShared(std::vector<RowPtr> rows);

    qsizetype size() const;
    qsizetype count() const { return size(); }
    qsizetype length() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    const ChatMessage &at(qsizetype i) const;
    // The row at place i as this list shares it.
    const RowPtr &sharedAt(qsizetype i) const { return rowPtrAt(i); }
    const ChatMessage &operator[](qsizetype i) const { return at(i); }
    const ChatMessage &first() const { return at(0); }
    const ChatMessage &last() const { return at(size() - 1); }
    const ChatMessage &constFirst() const { return first(); }
    const ChatMessage &constLast() const { return last(); }

    const_iterator begin() const { return const_iterator(_root.get(), 0); }
    const_iterator end() const { return const_iterator(_root.get(), size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    const_reverse_iterator crbegin() const { return rbegin(); }
    const_reverse_iterator crend() const { return rend(); }

    // A plain list of the rows (each row copied).
    QList<ChatMessage> toList() const;
    // The rows from `from`, `count` of them (all when negative), sharing their rows.
    SharedRows mid(qsizetype from, qsizetype count = -1) const;

    // Changes of this list; other lists sharing its rows stay as they are.
    void replace(qsizetype i, const ChatMessage &row);
    void insert(qsizetype i, const ChatMessage &row);
    void append(const ChatMessage &row) { insert(size(), row); }
    void append(const SharedRows &rows);
    void removeAt(qsizetype i);
    void clear() { _root.reset(); }
    // Takes the row of `other` at `from` into place `i`, sharing it instead of copying it.
    void replaceShared(qsizetype i, const SharedRows &other, qsizetype from);
    void insertShared(qsizetype i, const SharedRows &other, qsizetype from);

    // Whether both lists are one value: copies of each other that neither changed since.
    bool isSharedWith(const SharedRows &other) const { return _root == other._root; }
    // Whether the list ends with the rows of `tail`, the same addresses: a list that `tail`'s rows
    // went into at the front. Nodes both lists share compare at once, so after rows went in front
    // of a list this reads the changed nodes only.
    bool endsWith(const SharedRows &tail) const;
    // Whether the two lists hold one shared row at these places (the same address).
    static bool sameRow(const SharedRows &a, qsizetype i, const SharedRows &b, qsizetype j)
    {
        return &a.at(i) == &b.at(j);
    }

    // Equal rows in the same order; shared rows compare by address.
    bool operator==(const SharedRows &other) const;
    friend SharedRows operator+(SharedRows a, const SharedRows &b)
    {
        a.append(b);
        return a;
    }

private:
    const RowPtr &rowPtrAt(qsizetype i) const;
    void insertPtr(qsizetype i, RowPtr row);
    void replacePtr(qsizetype i, RowPtr row);
    static NodePtr build(std::vector<RowPtr> rows);
    // The node of this list that holds exactly the rows [start, start + size), or null.
    const Node *nodeCovering(qsizetype start, qsizetype size) const;
    bool holdsAt(const Node &node, qsizetype start) const;

    NodePtr _root;
};

} // namespace osvara::chat
