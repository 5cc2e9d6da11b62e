#pragma once
// The glyphs of the Lucide icon font the history draws, by code point.
#include <QString>

namespace osvara::chat::glyphs {

inline QString of(char32_t codePoint)
{
    return QString::fromUcs4(&codePoint, 1);
}
inline QString flag()
{
    return of(0xE0D1);
}
inline QString pencil()
{
    return of(0xE1F9);
}
inline QString folder()
{
    return of(0xE0D7);
}
inline QString trash()
{
    return of(0xE18E);
}
inline QString tray()
{
    return of(0xE0F7);
}
inline QString plus()
{
    return of(0xE13D);
}

} // namespace osvara::chat::glyphs
