#pragma once

#include <QString>
#include <QStringView>
#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Character classes and trimming shared by every stage of the engine. Indexes and lengths are in
// UTF-16 code units, as QString counts them.
namespace rillmark::text {

// White space as the engine's patterns mean "\s": ASCII white space, the no-break space and the
// Unicode space separators, line and paragraph separators and the byte-order mark.
[[gnu::always_inline]] constexpr bool isWhite(char16_t c)
{
    // Printable ASCII, the most frequent unit, is answered by two comparisons.
    if (c > u' ' && c < 0x7F)
        return false;
    return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000 || c == 0xFEFF;
}
inline bool isWhite(QChar c)
{
    return isWhite(c.unicode());
}

constexpr bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
constexpr bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// A word character of the repair step: ASCII letter or digit, "_", or any unit at or above U+0080.
constexpr bool isRepairWordChar(char16_t c)
{
    return isAsciiLetter(c) || isAsciiDigit(c) || c == u'_' || c >= 0x80;
}

// A word character of the inline tokenizer's underscore rule: as above, without "_".
constexpr bool isInlineWordChar(char16_t c)
{
    return isAsciiLetter(c) || isAsciiDigit(c) || c >= 0x80;
}

// QStringView::lastIndexOf(c, from) (a negative `from` counts from the end), eight units at a time.
[[gnu::always_inline]] inline qsizetype lastIndexOf(QStringView s, char16_t c, qsizetype from = -1)
{
    if (from < 0)
        from += s.size();
    else if (from >= s.size())
        from = s.size() - 1;
    const char16_t *const b = s.utf16();
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi16(short(c));
    for (; i >= 7; i -= 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i - 7));
        if (const int hits = _mm_movemask_epi8(_mm_cmpeq_epi16(units, needle)))
            return i - 7 + ((31 - __builtin_clz(unsigned(hits))) >> 1);
    }
#endif
    for (; i >= 0; --i) {
        if (b[i] == c)
            return i;
    }
    return -1;
}

// The last unit at or before `from` (at most the last place) that is one of `units`, or -1.
template <typename... Units> inline qsizetype lastIndexOfAny(QStringView s, qsizetype from, Units... units)
{
    const char16_t *const b = s.utf16();
    qsizetype i = std::min(from, s.size() - 1);
#if defined(__SSE2__)
    for (; i >= 7; i -= 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i - 7));
        __m128i any = _mm_setzero_si128();
        ((any = _mm_or_si128(any, _mm_cmpeq_epi16(block, _mm_set1_epi16(short(units))))), ...);
        if (const int hits = _mm_movemask_epi8(any))
            return i - 7 + ((31 - __builtin_clz(unsigned(hits))) >> 1);
    }
#endif
    for (; i >= 0; --i) {
        if (((b[i] == char16_t(units)) || ...))
            return i;
    }
    return -1;
}

// The first unit at or after `from` that is one of `units`, or -1.
template <typename... Units> inline qsizetype indexOfAny(QStringView s, qsizetype from, Units... units)
{
    const char16_t *const b = s.utf16();
    const qsizetype n = s.size();
    qsizetype i = std::max<qsizetype>(from, 0);
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i));
        __m128i any = _mm_setzero_si128();
        ((any = _mm_or_si128(any, _mm_cmpeq_epi16(block, _mm_set1_epi16(short(units))))), ...);
        if (const int hits = _mm_movemask_epi8(any))
            return i + (__builtin_ctz(unsigned(hits)) >> 1);
    }
#endif
    for (; i < n; ++i) {
        if (((b[i] == char16_t(units)) || ...))
            return i;
    }
    return -1;
}

// QStringView::indexOf(c, from) for a non-negative `from`, eight units at a time: Qt 6.4's goes through
// its generic string search, whose set-up outweighs the short lines the engine searches.
[[gnu::always_inline]] inline qsizetype indexOf(QStringView s, char16_t c, qsizetype from = 0)
{
    const char16_t *const b = s.utf16();
    const qsizetype n = s.size();
    qsizetype i = std::max<qsizetype>(from, 0);
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi16(short(c));
    for (; i + 8 <= n; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i));
        if (const int hits = _mm_movemask_epi8(_mm_cmpeq_epi16(units, needle)))
            return i + (__builtin_ctz(unsigned(hits)) >> 1);
    }
#endif
    for (; i < n; ++i) {
        if (b[i] == c)
            return i;
    }
    return -1;
}
// The first place at or after `from` where `c` stands three times in a row, or -1: the fence walks
// react to such runs only, and the units of shorter runs need not be visited one by one.
inline qsizetype indexOfTriple(QStringView s, char16_t c, qsizetype from = 0)
{
    const char16_t *const b = s.utf16();
    const qsizetype n = s.size();
    qsizetype i = std::max<qsizetype>(from, 0);
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi16(short(c));
    for (; i + 10 <= n; i += 8) {
        // Every block is tested whole: where the unit is frequent, a first test for a block without
        // it went either way.
        const __m128i at = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i)), needle);
        const __m128i next =
            _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i + 1)), needle);
        const __m128i after =
            _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i + 2)), needle);
        if (const int hits = _mm_movemask_epi8(_mm_and_si128(at, _mm_and_si128(next, after))))
            return i + (__builtin_ctz(unsigned(hits)) >> 1);
    }
#endif
    for (; i + 2 < n; ++i) {
        if (b[i] == c && b[i + 1] == c && b[i + 2] == c)
            return i;
    }
    return -1;
}
[[gnu::always_inline]] inline bool contains(QStringView s, char16_t c)
{
    return indexOf(s, c) >= 0;
}

// Length of the longest common prefix of `a` and `b`, eight units at a time.
[[gnu::always_inline]] inline qsizetype commonPrefix(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t *const x = a.utf16();
    const char16_t *const y = b.utf16();
    qsizetype i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8) {
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i *>(x + i));
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(y + i));
        if (const int same = _mm_movemask_epi8(_mm_cmpeq_epi16(u, v)); same != 0xFFFF)
            return i + (__builtin_ctz(unsigned(~same)) >> 1);
    }
#endif
    return i + (std::mismatch(x + i, x + n, y + i).first - (x + i));
}

inline QStringView trimmedStart(QStringView s)
{
    qsizetype b = 0;
    while (b < s.size() && isWhite(s[b].unicode()))
        ++b;
    return s.sliced(b);
}
inline QStringView trimmedEnd(QStringView s)
{
    qsizetype e = s.size();
    while (e > 0 && isWhite(s[e - 1].unicode()))
        --e;
    return s.first(e);
}
inline QStringView trimmed(QStringView s)
{
    return trimmedEnd(trimmedStart(s));
}
// Appends `add` (not a part of `s`) to `s` through one resize and a copy: QString::append's general
// path costs more than the units of a short chunk. For a string that only grows at its end: one whose
// start was removed is copied whole by the resize.
inline void appendUnits(QString &s, QStringView add)
{
    const qsizetype at = s.size();
    s.resize(at + add.size());
    std::copy(add.begin(), add.end(), s.data() + at);
}
[[gnu::always_inline]] inline bool isBlank(QStringView s)
{
    // A plain loop: std::all_of's unrolled search stays a call of its own in a large batch.
    for (const QChar c : s) {
        if (!isWhite(c.unicode()))
            return false;
    }
    return true;
}

} // namespace rillmark::text
