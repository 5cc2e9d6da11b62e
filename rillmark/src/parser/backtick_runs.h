#pragma once

#include <QStringView>
#include <array>
#include <cstdint>
#include <vector>

// The backtick runs of one text as bit sets, one bit per unit: every backtick, the last unit of each
// run, and the starts of runs of exactly one and of exactly two. A walk that pairs runs then finds the
// next run, its length and its closing run with a few word operations, where a search unit by unit
// took a branch per run that went either way with the text. Internal to the engine.
namespace rillmark::detail {

class BacktickRuns {
public:
    explicit BacktickRuns(QStringView t);
    // The sets may lie inside the object: it is neither copied nor moved.
    BacktickRuns(const BacktickRuns &) = delete;
    BacktickRuns &operator=(const BacktickRuns &) = delete;

    // The first backtick at or after `from` and before `limit`, or -1.
    qsizetype nextTick(qsizetype from, qsizetype limit) const { return next(_ticks, from, limit); }
    // The backticks from `from` (a backtick) to the end of its run.
    qsizetype runFrom(qsizetype from) const { return next(_ends, from, _n) + 1 - from; }
    // The start of the first run of exactly `run` (one or two) backticks at or after `from`, or -1.
    // `from` is not inside a run: a run that begins there is whole.
    qsizetype nextExact(qsizetype from, qsizetype run) const
    {
        return next(run == 1 ? _ones : _twos, from, _n);
    }

private:
    static constexpr size_t kInlineWords = 16; // texts up to 1,023 units need no allocation
    qsizetype next(const std::uint64_t *set, qsizetype from, qsizetype limit) const
    {
        if (from >= limit)
            return -1;
        size_t w = size_t(from) >> 6;
        std::uint64_t bits = set[w] & (~std::uint64_t(0) << (from & 63));
        const size_t last = size_t(limit - 1) >> 6;
        while (bits == 0) {
            if (++w > last)
                return -1;
            bits = set[w];
        }
        const qsizetype at = qsizetype(w * 64 + size_t(__builtin_ctzll(bits)));
        return at < limit ? at : -1;
    }

    qsizetype _n;
    std::array<std::uint64_t, 4 * kInlineWords> _inline;
    std::vector<std::uint64_t> _heap;
    std::uint64_t *_ticks, *_ends, *_ones, *_twos;
};

} // namespace rillmark::detail
