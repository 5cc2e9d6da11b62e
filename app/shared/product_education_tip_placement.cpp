/*
 * Computes a bubble's side, size, position and arrow offset from plain geometry. Setters store a
 * value only when it differs, then rerun the whole stateless calculation. One signal then
 * announces inputs and outputs alike.
 */
#include "shared/product_education_tip_placement.h"

#include <algorithm>

namespace osvara::shared {

namespace {

// Clamps to [low, max(low, high)]: a narrow area pins the value to its low end.
qreal clampLow(qreal value, qreal low, qreal high)
{
    // std::clamp is undefined when its bounds are reversed, so the upper one is raised first.
    return std::clamp(value, low, std::max(low, high));
}

} // namespace

ProductEducationTipPlacement::Placement ProductEducationTipPlacement::place(const Input &in)
{
    Placement p;
    const qreal spaceBelow = in.height - in.bottomInset - in.anchor.bottom();
    const qreal spaceAbove = in.anchor.top() - in.topInset;
    p.placeBelow = spaceBelow >= 108 || spaceBelow >= spaceAbove;
    // The area's limit beats the 260 minimum: a 270 wide area gives 246.
    p.width = std::max<qreal>(0, std::min(std::clamp(0.72 * in.width, 260.0, 282.0), in.width - 24));
    p.maxHeight = std::max<qreal>(0, in.height - in.topInset - in.bottomInset - 24);
    const qreal centre = in.anchor.center().x();
    p.x = clampLow(centre - p.width / 2, 12, in.width - p.width - 12);
    // Measured from the clamped x, so the arrow follows the control when the bubble cannot: width
    // 360 and centre 340 give x 88, offset 252, held to 236.
    p.arrowX = clampLow(centre - p.x, 42, p.width - 24);
    const qreal height = std::min(in.bubbleHeight, p.maxHeight);
    const qreal top = p.placeBelow ? in.anchor.bottom() + 4 : in.anchor.top() - height - 4;
    // Staying inside the area wins over the 4 px gap, so a bubble short of room may overlap the
    // control.
    p.y = clampLow(top, in.topInset + 12, in.height - in.bottomInset - height - 12);
    return p;
}

ProductEducationTipPlacement::ProductEducationTipPlacement(QObject *parent) : QObject(parent)
{
    recompute();
}

void ProductEducationTipPlacement::recompute()
{
    _placement = place(_input);
    // Emitted even if the placement came out equal, since the changed input notifies through it
    // too.
    emit changed();
}

void ProductEducationTipPlacement::update(qreal Input::*field, qreal value)
{
    if (_input.*field == value)
        return;
    _input.*field = value;
    recompute();
}

void ProductEducationTipPlacement::setAnchorRect(const QRectF &rect)
{
    if (_input.anchor == rect)
        return;
    _input.anchor = rect;
    recompute();
}

void ProductEducationTipPlacement::setAreaWidth(qreal width)
{
    update(&Input::width, width);
}

void ProductEducationTipPlacement::setAreaHeight(qreal height)
{
    update(&Input::height, height);
}

void ProductEducationTipPlacement::setTopInset(qreal inset)
{
    update(&Input::topInset, inset);
}

void ProductEducationTipPlacement::setBottomInset(qreal inset)
{
    update(&Input::bottomInset, inset);
}

void ProductEducationTipPlacement::setBubbleHeight(qreal height)
{
    update(&Input::bubbleHeight, height);
}

} // namespace osvara::shared
