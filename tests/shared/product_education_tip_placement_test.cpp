// The tip bubble's placement beside its control (below with room, else above; its width; its
// arrow never on a rounded corner) and its arrow's outline in both directions.
#include "shared/product_education_tip_arrow.h"
#include "shared/product_education_tip_placement.h"

#include <QPainterPath>
#include <gtest/gtest.h>

using namespace osvara::shared;

namespace {

struct TipPlacementCase {
    const char *name;
    QRectF anchor;
    qreal width;
    qreal height;
    qreal bubbleHeight;
    bool below;
    qreal bubbleWidth;
    qreal x;
    qreal y;
    qreal arrowX;
};

class TipPlacementTest : public ::testing::TestWithParam<TipPlacementCase> {};

TEST_P(TipPlacementTest, StandsBesideItsControl)
{
    const TipPlacementCase &c = GetParam();
    const auto p = ProductEducationTipPlacement::place({c.anchor, c.width, c.height, 0, 0, c.bubbleHeight});
    EXPECT_EQ(p.placeBelow, c.below);
    EXPECT_DOUBLE_EQ(p.width, c.bubbleWidth);
    EXPECT_DOUBLE_EQ(p.x, c.x);
    EXPECT_DOUBLE_EQ(p.y, c.y);
    EXPECT_DOUBLE_EQ(p.arrowX, c.arrowX);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, TipPlacementTest,
    ::testing::Values(
        // 60 px below the control, more above: the bubble goes above, 4 px from it.
        TipPlacementCase{
            "NearTheBottomGoesAbove", {500, 800, 200, 40}, 1200, 900, 100, false, 282, 459, 696, 141},
        // At the very top with 50 px below: below, 4 px under the control.
        TipPlacementCase{"AtTheTopGoesBelow", {500, 0, 200, 40}, 1200, 90, 30, true, 282, 459, 44, 141},
        // 108 px below is room enough even with more above.
        TipPlacementCase{"RoomBelowIsEnough", {500, 600, 200, 40}, 1200, 748, 80, true, 282, 459, 644, 141},
        // 300 px wide: 72 % is 216, raised to 260, under the 276 the margins leave.
        TipPlacementCase{"ANarrowWindow", {100, 0, 100, 40}, 300, 600, 80, true, 260, 20, 44, 130},
        // Narrower than the bubble and its margins: it shrinks to the window less 24 px.
        TipPlacementCase{
            "AWindowNarrowerThanTheBubble", {0, 0, 100, 40}, 200, 600, 80, true, 176, 12, 44, 42},
        // At the far left the bubble keeps 12 px and the arrow stays off the corner.
        TipPlacementCase{"AtTheFarLeft", {0, 300, 20, 20}, 1200, 900, 80, true, 282, 12, 324, 42},
        // At the far right the arrow stops 24 px before the bubble's end.
        TipPlacementCase{"AtTheFarRight", {1180, 300, 20, 20}, 1200, 900, 80, true, 282, 906, 324, 258},
        // A bubble taller than the room above is held 12 px inside the window.
        TipPlacementCase{"ClampedToTheTop", {500, 80, 200, 790}, 1200, 900, 200, false, 282, 459, 12, 141}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(TipPlacementTest, ABubbleNeverTakesMoreThanTheWindowLess24px)
{
    const auto p = ProductEducationTipPlacement::place({{500, 10, 100, 10}, 1200, 300, 20, 30, 900});
    EXPECT_DOUBLE_EQ(p.maxHeight, 300 - 20 - 30 - 24);
    EXPECT_DOUBLE_EQ(p.y, 20 + 12); // clear of the top inset
}

TEST(TipArrowTest, PointsAtItsControlWithAnOpenBase)
{
    const QPainterPath up = ProductEducationTipArrow::outline({18, 9}, true);
    const QPainterPath down = ProductEducationTipArrow::outline({18, 9}, false);
    // The base's two ends lie on the bubble's edge; the point on the far side, in the middle.
    EXPECT_EQ(up.elementAt(0), QPointF(0, 9));
    EXPECT_EQ(up.currentPosition(), QPointF(18, 9));
    EXPECT_EQ(down.elementAt(0), QPointF(0, 0));
    EXPECT_EQ(down.currentPosition(), QPointF(18, 0));
    EXPECT_NEAR(up.pointAtPercent(0.5).x(), 9, 0.01);
    EXPECT_LT(up.pointAtPercent(0.5).y(), 1);
    EXPECT_GT(down.pointAtPercent(0.5).y(), 8);
    EXPECT_LT(up.boundingRect().top(), 1.4);
}

} // namespace
