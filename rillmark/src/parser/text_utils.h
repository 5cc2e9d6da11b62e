#pragma once

#include <QString>
#include <QStringView>
#include <algorithm>

// Character classes and trimming shared by every stage of the engine. Indexes and lengths are in
// UTF-16 code units, as QString counts them.
namespace rillmark::text {

// White space as the engine's patterns mean "\s": ASCII white space, the no-break space and the
// Unicode space separators, line and paragraph separators and the byte-order mark.
constexpr bool isWhite(char16_t c)
{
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

// QStringView::lastIndexOf(c, from) (a negative `from` counts from the end) by a plain backward scan:
// Qt's goes through its string search.
constexpr qsizetype lastIndexOf(QStringView s, char16_t c, qsizetype from = -1)
{
    if (from < 0)
        from += s.size();
    else if (from >= s.size())
        from = s.size() - 1;
    for (qsizetype i = from; i >= 0; --i) {
        if (s[i] == c)
            return i;
    }
    return -1;
}

// Length of the longest common prefix of `a` and `b`.
inline qsizetype commonPrefix(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    return std::mismatch(a.utf16(), a.utf16() + n, b.utf16()).first - a.utf16();
}

QStringView trimmed(QStringView s);
QStringView trimmedStart(QStringView s);
QStringView trimmedEnd(QStringView s);
bool isBlank(QStringView s);

} // namespace rillmark::text
