/*
 * Computes a popup's rectangle from its anchor, its wanted size and the room available. The size
 * is cut to the bounds first, then each axis is solved separately by the same rule, so a popup can
 * flip on one axis and not on the other.
 */
#include "shared/popup_placement.h"

#include <algorithm>

namespace osvara::shared {

namespace {

// The start on one axis: `preferred` when the popup fits there, else `flipped` when it fits
// there, else as close to `preferred` as the bounds allow.
double fitted(double preferred, double flipped, double extent, double low, double high)
{
    if (preferred >= low && preferred + extent <= high)
        return preferred;
    // With bounds 0 to 800, a 200 wide popup and an anchor from 700 to 740, starting at 700 would
    // end at 900, so it starts at 540.
    if (flipped >= low && flipped + extent <= high)
        return flipped;
    // With bounds 0 to 600, a height of 500 and a preferred start of 280, the start becomes 100.
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp
    // requires.
    return std::clamp(preferred, low, std::max(low, high - extent));
}

} // namespace

QRectF PopupPlacement::place(const QRectF &anchor, const QSizeF &size, const QRectF &bounds, Side side)
{
    const double width = std::min(size.width(), bounds.width());
    const double height = std::min(size.height(), bounds.height());
    double x = 0;
    double y = 0;
    if (side == Beside) {
        x = fitted(anchor.right(), anchor.left() - width, width, bounds.left(), bounds.right());
        y = fitted(anchor.top(), anchor.bottom() - height, height, bounds.top(), bounds.bottom());
    } else {
        x = fitted(anchor.left(), anchor.right() - width, width, bounds.left(), bounds.right());
        const double below = anchor.bottom();
        const double above = anchor.top() - height;
        y = side == Below ? fitted(below, above, height, bounds.top(), bounds.bottom())
                          : fitted(above, below, height, bounds.top(), bounds.bottom());
    }
    return {x, y, width, height};
}

QRectF PopupPlacement::placed(const QRectF &anchor, const QSizeF &size, const QRectF &bounds, int side,
                              double margin)
{
    // The side comes from QML as a plain number; an unknown one counts as Below.
    const Side known = side == Above ? Above : side == Beside ? Beside : Below;
    // A margin that leaves no width or height, such as 10 off each edge of a 15 wide area, is
    // dropped and the full bounds are used.
    const QRectF inner = bounds.adjusted(margin, margin, -margin, -margin);
    return place(anchor, size, inner.isValid() ? inner : bounds, known);
}

} // namespace osvara::shared
