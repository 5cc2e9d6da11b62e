/*
 * Derives one scale from the window size and builds the base text styles from it at construction.
 * Changing the public scale later does not rebuild them.
 */
#include "core/engine/app_style.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::core {

double AppStyle::scaleFor(std::optional<QSizeF> size, bool scaleLarge)
{
    if (!size || !scaleLarge)
        return 1.0;
    // The comparisons are strict: 1920 by 900 has a shorter side of 900 and gives 1.15, and
    // exactly 1000 also gives 1.15.
    const double shorter = std::min(size->width(), size->height());
    if (shorter > 1000)
        return 1.25;
    if (shorter > 800)
        return 1.15;
    if (shorter > 600)
        return 1.0;
    if (shorter > 400)
        return 0.9;
    return 0.85;
}

AppStyle::AppStyle(std::optional<QSizeF> size, bool scaleLarge)
    : screenSize(size), scaleForLargeScreens(scaleLarge), scale(scaleFor(size, scaleLarge))
{
    _text = AppTextStyles{
        createFont(62, 64),
        createFont(46, 32),
        createFont(36, 24, std::nullopt, 600),
        createFont(23, 14, 5.0, 600),
        createFont(26, 16),
        createFont(23, 14),
        createFont(23, 14, std::nullopt, 600),
    };
}

TextStyle AppStyle::createFont(double lineHeight, double fontSize, std::optional<double> spacingPc,
                               std::optional<int> weight) const
{
    TextStyle s;
    s.family = u"Inter"_s;
    s.fontSize = fontSize * scale;
    // Height is a ratio to the font size, so the scale cancels out: 24 over 16 would be 1.5 at any
    // scale. Letter spacing does scale: 5 percent of 14 is 0.7 at scale 1.
    s.height = (lineHeight * scale) / (fontSize * scale);
    if (spacingPc)
        s.letterSpacing = *spacingPc * (fontSize * scale) * 0.01;
    s.weight = weight;
    return s;
}

} // namespace osvara::core
