/*
 * Derives the row layout from the padding and from which optional parts are set, keeping no state
 * of its own.
 */
#include "core/toast/simple_snackbar_types.h"

namespace osvara::core {

double SimpleSnackBarView::iconSlotWidthResolved() const
{
    if (!icon)
        return 0;
    if (iconSlotWidth)
        return *iconSlotWidth;
    // Left padding 20 gives 62, while 16 or less gives 42.
    return padding.left > 16 ? 42 + padding.left : 42;
}

double SimpleSnackBarView::textLeftPadding() const
{
    return icon ? 4 : padding.left;
}

double SimpleSnackBarView::textRightPadding() const
{
    return mainButton ? 8 : padding.right;
}

double SimpleSnackBarView::mainButtonRightPadding() const
{
    // Padding 14 gives 2 and 12 gives 0; a smaller one such as 9 would go negative and gives 4
    // instead.
    const double p = padding.right - 12;
    return p < 0 ? 4 : p;
}

RowStyle SimpleSnackBarView::rowStyle() const
{
    if (icon && mainButton)
        return RowStyle::all;
    if (icon)
        return RowStyle::icon;
    if (mainButton)
        return RowStyle::action;
    return RowStyle::none;
}

} // namespace osvara::core
