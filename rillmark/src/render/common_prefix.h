#pragma once

#include <QStringView>
#include <algorithm>
#include <cstring>

namespace rillmark {

// The number of leading units two texts share. A growing text shares nearly all of the last one: equal
// blocks are skipped by memcmp, and only the block that differs is walked unit by unit.
inline qsizetype commonPrefixLength(QStringView a, QStringView b)
{
    constexpr qsizetype block = 512;
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype at = 0;
    while (at + block <= n && std::memcmp(a.data() + at, b.data() + at, block * sizeof(QChar)) == 0)
        at += block;
    const auto end = a.begin() + std::min(n, at + block);
    return std::mismatch(a.begin() + at, end, b.begin() + at).first - a.begin();
}

} // namespace rillmark
