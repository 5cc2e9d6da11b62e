#include "core/theme/app_colors.h"

namespace osvara::core {
namespace {
QColor argb(quint32 v)
{
    return QColor::fromRgba(v);
}
} // namespace

ColorStyles LightThemeColors()
{
    return ColorStyles{argb(0xFF292D50), argb(0xFF000000), argb(0xFF5B46F6), argb(0xFFFFFFFF),
                       argb(0xFFFFFFFF), argb(0xFFFFFFFF), argb(0xFFFFFFFF), argb(0xFF232C33),
                       argb(0xFF525866), argb(0xFFE2E4E9), argb(0xFF292D50), false};
}

ColorStyles DarkThemeColors()
{
    return ColorStyles{argb(0xFF7B6BF8), argb(0xFFE1E1E1), argb(0xFF7B6BF8), argb(0xFFE1E1E1),
                       argb(0xFF111214), argb(0xFF1A1C20), argb(0xFFFFFFFF), argb(0xFFE1E1E1),
                       argb(0xFF8E939C), argb(0xFF2A2D33), argb(0xFF7B6BF8), true};
}

} // namespace osvara::core
