/*
 * Fills the light and dark palettes from fixed colour values.
 */
#include "core/theme/app_colors.h"

namespace osvara::core {
namespace {
QColor styleArgb(quint32 v)
{
    // The top byte is alpha, which fromRgba keeps: 0xFF292D50 is opaque with red 0x29, green 0x2D
    // and blue 0x50.
    return QColor::fromRgba(v);
}
} // namespace

ColorStyles LightThemeColors()
{
    // The values are matched by position to the members of ColorStyles, so reordering those
    // members would shift colours without an error.
    return ColorStyles{styleArgb(0xFF292D50), styleArgb(0xFF000000), styleArgb(0xFF5B46F6),
                       styleArgb(0xFFFFFFFF), styleArgb(0xFFFFFFFF), styleArgb(0xFFFFFFFF),
                       styleArgb(0xFFFFFFFF), styleArgb(0xFF232C33), styleArgb(0xFF525866),
                       styleArgb(0xFFE2E4E9), styleArgb(0xFF292D50), false};
}

ColorStyles DarkThemeColors()
{
    return ColorStyles{styleArgb(0xFF7B6BF8), styleArgb(0xFFE1E1E1), styleArgb(0xFF7B6BF8),
                       styleArgb(0xFFE1E1E1), styleArgb(0xFF111214), styleArgb(0xFF1A1C20),
                       styleArgb(0xFFFFFFFF), styleArgb(0xFFE1E1E1), styleArgb(0xFF8E939C),
                       styleArgb(0xFF2A2D33), styleArgb(0xFF7B6BF8), true};
}

} // namespace osvara::core
