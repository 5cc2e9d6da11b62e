#pragma once
// The shared, screen-relative style every view reads: the scale and the seven base text styles.
// Start-up builds it without large-screen scaling, so the running system has scale 1.0.
#include "core/theme/text_style.h"

#include <QSizeF>
#include <optional>

namespace osvara::core {

// The base text styles, in the family "Inter", scaled.
struct AppTextStyles {
    TextStyle h1;
    TextStyle h2;
    TextStyle h3;
    TextStyle h4;
    TextStyle body;
    TextStyle bodySmall;
    TextStyle bodySmallBold;
};

class AppStyle {
public:
    AppStyle() : AppStyle(std::nullopt, true) {}
    AppStyle(std::optional<QSizeF> size, bool scaleLarge);

    // Shorter side above 1000: 1.25, 800: 1.15, 600: 1.0, 400: 0.9, else 0.85; 1.0 without a size
    // or without large-screen scaling.
    static double scaleFor(std::optional<QSizeF> size, bool scaleForLargeScreens);

    std::optional<QSizeF> screenSize;
    bool scaleForLargeScreens = true;
    double scale = 1.0;

    const AppTextStyles &text() const { return _text; }

private:
    // line height and font size before scaling; spacingPc is a percentage of the font size.
    TextStyle createFont(double lineHeight, double fontSize, std::optional<double> spacingPc = std::nullopt,
                         std::optional<int> weight = std::nullopt) const;
    AppTextStyles _text;
};

} // namespace osvara::core
