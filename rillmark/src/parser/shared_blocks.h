#pragma once

#include <QtGlobal>
#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace rillmark {

// A growing list of entries kept in blocks shared between copies: a copy shares every block, and a
// change to a copy copies the block it falls in only, so an open copy of a long table or list costs as
// little as its newest entries.
template <typename T> class SharedBlocks {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = qsizetype;
        using pointer = const T *;
        using reference = const T &;

        const_iterator() = default;
        const_iterator(const SharedBlocks *entries, qsizetype index) : _entries(entries), _index(index) {}
        reference operator*() const { return (*_entries)[_index]; }
        pointer operator->() const { return &(*_entries)[_index]; }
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
        const SharedBlocks *_entries = nullptr;
        qsizetype _index = 0;
    };

    qsizetype size() const { return _size; }
    bool isEmpty() const { return _size == 0; }
    const T &operator[](qsizetype i) const { return (*_blocks[size_t(i / kBlock)])[size_t(i % kBlock)]; }
    const T &back() const { return (*this)[_size - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, _size}; }

    void append(T entry)
    {
        if (_size % kBlock == 0) {
            _blocks.push_back(std::make_shared<Block>());
            _blocks.back()->reserve(size_t(kBlock));
        }
        ownBlock(_blocks.size() - 1).push_back(std::move(entry));
        ++_size;
    }

    void replace(qsizetype i, T entry)
    {
        ownBlock(size_t(i / kBlock))[size_t(i % kBlock)] = std::move(entry);
    }

    void truncate(qsizetype count)
    {
        if (count >= _size)
            return;
        const qsizetype keep = count < 0 ? 0 : count;
        _blocks.resize(size_t((keep + kBlock - 1) / kBlock));
        _size = keep;
        if (keep % kBlock != 0)
            ownBlock(_blocks.size() - 1).resize(size_t(keep % kBlock));
    }

    // The leading entries that stand in blocks `other` shares: those are the same entries in both,
    // found without reading them.
    qsizetype sharedPrefix(const SharedBlocks &other) const
    {
        size_t b = 0;
        while (b < _blocks.size() && b < other._blocks.size() && _blocks[b] == other._blocks[b])
            ++b;
        return std::min({qsizetype(b) * kBlock, _size, other._size});
    }

    bool operator==(const SharedBlocks &other) const
    {
        if (_size != other._size)
            return false;
        for (size_t b = 0; b < _blocks.size(); ++b) {
            if (_blocks[b] != other._blocks[b] && *_blocks[b] != *other._blocks[b])
                return false;
        }
        return true;
    }

private:
    static constexpr qsizetype kBlock = 64;
    using Block = std::vector<T>;

    // Block `b`, copied first when a copy shares it.
    Block &ownBlock(size_t b)
    {
        std::shared_ptr<Block> &block = _blocks[b];
        if (block.use_count() > 1)
            block = std::make_shared<Block>(*block);
        return *block;
    }

    std::vector<std::shared_ptr<Block>> _blocks;
    qsizetype _size = 0;
};

} // namespace rillmark
