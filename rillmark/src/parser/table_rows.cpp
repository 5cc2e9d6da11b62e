/*
 * Keeps rows in fixed-size blocks that copies share, so appending or truncating duplicates at most
 * the last block.
 */
#include "parser/table_rows.h"

namespace rillmark {

TableRows::Block &TableRows::ownLastBlock()
{
    std::shared_ptr<Block> &last = _blocks.back();
    // Another copy holds this block too, and writing in place would change its rows.
    if (last.use_count() > 1)
        last = std::make_shared<Block>(*last);
    return *last;
}

void TableRows::append(QStringList row)
{
    if (_size % kBlock == 0) {
        _blocks.push_back(std::make_shared<Block>());
        _blocks.back()->reserve(size_t(kBlock));
    }
    ownLastBlock().push_back(std::move(row));
    ++_size;
}

void TableRows::truncate(qsizetype count)
{
    if (count >= _size)
        return;
    const qsizetype keep = count < 0 ? 0 : count;
    // Rounds up to keep a partly filled block: with blocks of 64, 70 rows need 133 / 64 = 2, the
    // last cut to 6.
    _blocks.resize(size_t((keep + kBlock - 1) / kBlock));
    _size = keep;
    if (keep % kBlock != 0)
        ownLastBlock().resize(size_t(keep % kBlock));
}

bool TableRows::operator==(const TableRows &other) const
{
    if (_size != other._size)
        return false;
    for (size_t b = 0; b < _blocks.size(); ++b) {
        // Blocks shared by both sides are equal without reading their rows.
        if (_blocks[b] != other._blocks[b] && *_blocks[b] != *other._blocks[b])
            return false;
    }
    return true;
}

} // namespace rillmark
