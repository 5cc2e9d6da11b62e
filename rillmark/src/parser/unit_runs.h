#pragma once

#include <QStringView>
#include <array>
#include <cstdint>
#include <vector>

// The runs of one unit (a backtick unless asked) in a text as bit sets, one bit per unit: every such
// unit, the last unit of each run, and the starts of runs of exactly one and of exactly two. A walk that
// pairs backtick runs then finds the next run, its length and its closing run with a few word
// operations, where a search unit by unit took a branch per run that went either way with the text.
// Internal to the engine.
namespace rillmark::detail {

class UnitRuns {
public:
    explicit UnitRuns(QStringView t, char16_t unit = u'`');
    // The sets may lie inside the object: it is neither copied nor moved.
    UnitRuns(const UnitRuns &) = delete;
    UnitRuns &operator=(const UnitRuns &) = delete;

    // The first unit of the kind at or after `from` and before `limit`, or -1.
    qsizetype nextUnit(qsizetype from, qsizetype limit) const { return next(_units, from, limit); }
    // The units from `from` (one of the kind) to the end of its run.
    qsizetype runFrom(qsizetype from) const { return next(_ends, from, _n) + 1 - from; }
    // The start of the first run of exactly `run` (one or two) units at or after `from`, or -1.
    // `from` is not inside a run: a run that begins there is whole.
    qsizetype nextExact(qsizetype from, qsizetype run) const
    {
        return next(run == 1 ? _ones : _twos, from, _n);
    }

private:
    static constexpr size_t kInlineWords = 16; // texts up to 1,023 units need no allocation
    qsizetype next(const std::uint64_t *set, qsizetype from, qsizetype limit) const
    {
        if (from >= limit || _none)
            return -1;
        size_t w = size_t(from) >> 6;
        std::uint64_t bits = set[w] & (~std::uint64_t(0) << (from & 63));
        const size_t last = size_t(limit - 1) >> 6;
        while (bits == 0) {
            if (++w > last)
                return -1;
            bits = set[w];
        }
        const qsizetype at = qsizetype(w) * 64 + __builtin_ctzll(bits);
        return at < limit ? at : -1;
    }

    qsizetype _n;
    bool _none = false; // the text holds no such unit: the sets are not made
    std::array<std::uint64_t, 4 * kInlineWords> _inline;
    std::vector<std::uint64_t> _heap;
    std::uint64_t *_units = nullptr, *_ends = nullptr, *_ones = nullptr, *_twos = nullptr;
};

} // namespace rillmark::detail
