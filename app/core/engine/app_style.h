#pragma once
// The shared style every view reads: screen-relative scale (1.0 here, large-screen scaling off).
#include <QSizeF>

#include <optional>

namespace osvara::core {

struct AppStyle {
    std::optional<QSizeF> screenSize;
    bool scaleForLargeScreens = false;
    double scale = 1.0;

    AppStyle() = default;
    AppStyle(std::optional<QSizeF> size, bool scaleLarge) : screenSize(size), scaleForLargeScreens(scaleLarge) {}
};

} // namespace osvara::core
