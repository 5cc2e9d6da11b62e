#pragma once

#include <QStringList>
#include <iterator>
#include <memory>
#include <vector>

namespace rillmark {

// A table's body rows, in blocks shared between copies: a copy shares every block, and an append to
// a copy copies its last block only, so an open copy of a long table costs as little as its newest
// rows.
class TableRows {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QStringList;
        using difference_type = qsizetype;
        using pointer = const QStringList *;
        using reference = const QStringList &;

        const_iterator() = default;
        const_iterator(const TableRows *rows, qsizetype index) : _rows(rows), _index(index) {}
        reference operator*() const { return (*_rows)[_index]; }
        pointer operator->() const { return &(*_rows)[_index]; }
        const_iterator &operator++()
        {
            ++_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++_index;
            return before;
        }
        bool operator==(const const_iterator &other) const { return _index == other._index; }

    private:
        const TableRows *_rows = nullptr;
        qsizetype _index = 0;
    };

    qsizetype size() const { return _size; }
    bool isEmpty() const { return _size == 0; }
    const QStringList &operator[](qsizetype i) const
    {
        return (*_blocks[size_t(i / kBlock)])[size_t(i % kBlock)];
    }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, _size}; }

    void append(QStringList row);
    void truncate(qsizetype count);
    bool operator==(const TableRows &other) const;

private:
    static constexpr qsizetype kBlock = 64;
    using Block = std::vector<QStringList>;
    // The last block, copied first when a copy shares it.
    Block &ownLastBlock();

    std::vector<std::shared_ptr<Block>> _blocks;
    qsizetype _size = 0;
};

} // namespace rillmark
