#include "parser/unit_runs.h"

#include "parser/text_utils.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rillmark::detail {

UnitRuns::UnitRuns(QStringView t, char16_t unit) : _n(t.size())
{
    // Most texts of prose hold no backtick: one search tells, and no set is made.
    if (text::indexOf(t, unit) < 0) {
        _none = true;
        return;
    }
    // One word more than the text needs, kept clear, so that the sets read past a run's end stay inside.
    const size_t words = size_t(_n) / 64 + 1;
    std::uint64_t *base = _inline.data();
    if (words > kInlineWords) {
        _heap.resize(4 * words);
        base = _heap.data();
    }
    _units = base;
    _ends = base + words;
    _ones = base + 2 * words;
    _twos = base + 3 * words;
    const char16_t *const b = t.utf16();
#if defined(__SSE2__)
    // Sixteen units at a time; a block starts at a multiple of 16, so its bits stay in one word. The
    // last block is read as the sixteen units that end the text, its bits shifted down.
    const __m128i tick = _mm_set1_epi16(short(unit));
    const auto block = [&](qsizetype k) {
        const __m128i lo = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(b + k)), tick);
        const __m128i hi =
            _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(b + k + 8)), tick);
        return std::uint64_t(unsigned(_mm_movemask_epi8(_mm_packs_epi16(lo, hi))));
    };
    for (size_t w = 0; w < words; ++w) {
        std::uint64_t bits = 0;
        const qsizetype from = qsizetype(w) * 64;
        for (qsizetype k = from; k < from + 64 && k < _n; k += 16) {
            if (k + 16 <= _n)
                bits |= block(k) << (k - from);
            else if (_n >= 16)
                bits |= (block(_n - 16) >> (k + 16 - _n)) << (k - from);
            else
                for (qsizetype j = k; j < _n; ++j)
                    bits |= std::uint64_t(b[j] == unit) << (j - from);
        }
        _units[w] = bits;
    }
#else
    for (size_t w = 0; w < words; ++w)
        _units[w] = 0;
    for (qsizetype i = 0; i < _n; ++i)
        _units[size_t(i) >> 6] |= std::uint64_t(b[i] == unit) << (i & 63);
#endif
    const auto unitsAt = [&](size_t w) { return w < words ? _units[w] : 0; };
    for (size_t w = 0; w < words; ++w) {
        const std::uint64_t x = _units[w];
        _ends[w] = x & ~((x >> 1) | (unitsAt(w + 1) << 63));
    }
    for (size_t w = 0; w < words; ++w) {
        const std::uint64_t x = _units[w];
        const std::uint64_t starts = x & ~((x << 1) | (w > 0 ? _units[w - 1] >> 63 : 0));
        const std::uint64_t endNext = (_ends[w] >> 1) | ((w + 1 < words ? _ends[w + 1] : 0) << 63);
        _ones[w] = starts & _ends[w];
        // A start whose next unit ends its run: a run of exactly two.
        _twos[w] = starts & ~_ends[w] & endNext;
    }
}

} // namespace rillmark::detail
