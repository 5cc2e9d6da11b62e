// The placement rule of menus and popovers: preferred side, flip, shift and cut to the window.
#include "shared/popup_placement.h"

#include <gtest/gtest.h>

using osvara::shared::PopupPlacement;

namespace {

// Checks a popup placement rule that is pure geometry, so the tests need no window or event loop.
// A table of rows runs through one parameterised test, which places a popup of the row's size at
// the row's anchor and compares the whole rectangle with the expected one. The rows share one
// window rectangle, and the expected numbers are worked out against its size, so changing it means
// recalculating them. A separate test covers the variant that takes a margin.
struct PlacementCase {
    const char *name;
    // A width and height of zero make the anchor a point, as for a menu opened at the pointer;
    // otherwise it is the rectangle of a button or menu entry.
    QRectF anchor;
    QSizeF size;
    // A preference only: the expected rectangle lies on the opposite side when the preferred one
    // lacks room.
    PopupPlacement::Side side;
    QRectF expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the struct's namespace.
// A failing row is then reported by its name instead of a dump of its bytes.
void PrintTo(const PlacementCase &c, std::ostream *os)
{
    *os << c.name;
}

class Placement : public ::testing::TestWithParam<PlacementCase> {};

// The window of every case: 1000 by 700.
const QRectF window(0, 0, 1000, 700);

TEST_P(Placement, StaysInsideTheWindow)
{
    const PlacementCase &c = GetParam();
    const QRectF placed = PopupPlacement::place(c.anchor, c.size, window, c.side);
    // QRectF compares approximately, so small rounding errors in the arithmetic do not fail a row.
    EXPECT_EQ(placed, c.expected);
    // Independent of the row's expected value, so a row whose own numbers lie outside the window
    // fails too. Shared edges count as inside: the popup cut to 700 high passes, while one of zero
    // width or height would not.
    EXPECT_TRUE(window.contains(placed));
}

// Fields follow the struct's order. Flipping above subtracts the height from the anchor's top: 600
// - 300 = 300. With room on neither side, 350 + 500 passes 700 and 350 - 500 is negative, so the
// bottom is held at the window's: 700 - 500 = 200. Sideways, right edges align: 980 - 150 = 830. A
// submenu beside a low entry aligns bottoms instead of flipping: 632 - 240 = 392. The names
// contain spaces, so they cannot serve as test names and the rows are numbered.
INSTANTIATE_TEST_SUITE_P(
    Rule, Placement,
    ::testing::Values(PlacementCase{"point with room opens below and right",
                                    {100, 100, 0, 0},
                                    {200, 300},
                                    PopupPlacement::Below,
                                    {100, 100, 200, 300}},
                      PlacementCase{"point near the bottom flips above",
                                    {100, 600, 0, 0},
                                    {200, 300},
                                    PopupPlacement::Below,
                                    {100, 300, 200, 300}},
                      PlacementCase{"point near the right edge flips left",
                                    {950, 100, 0, 0},
                                    {200, 300},
                                    PopupPlacement::Below,
                                    {750, 100, 200, 300}},
                      PlacementCase{"point in the bottom right corner flips both ways",
                                    {990, 690, 0, 0},
                                    {200, 300},
                                    PopupPlacement::Below,
                                    {790, 390, 200, 300}},
                      PlacementCase{"no room either side: over the anchor, bottom edge on the window's",
                                    {100, 350, 0, 0},
                                    {200, 500},
                                    PopupPlacement::Below,
                                    {100, 200, 200, 500}},
                      PlacementCase{"taller than the window: cut to the window's height",
                                    {100, 650, 0, 0},
                                    {200, 900},
                                    PopupPlacement::Below,
                                    {100, 0, 200, 700}},
                      PlacementCase{"under a button, left edges aligned",
                                    {300, 40, 80, 30},
                                    {150, 200},
                                    PopupPlacement::Below,
                                    {300, 70, 150, 200}},
                      PlacementCase{"under a button at the right edge: right edges aligned",
                                    {900, 40, 80, 30},
                                    {150, 200},
                                    PopupPlacement::Below,
                                    {830, 70, 150, 200}},
                      PlacementCase{"over a composer button",
                                    {300, 600, 40, 40},
                                    {220, 180},
                                    PopupPlacement::Above,
                                    {300, 420, 220, 180}},
                      PlacementCase{"over a button at the top flips below",
                                    {300, 20, 40, 40},
                                    {220, 180},
                                    PopupPlacement::Above,
                                    {300, 60, 220, 180}},
                      PlacementCase{"submenu beside its entry",
                                    {100, 200, 200, 32},
                                    {180, 240},
                                    PopupPlacement::Beside,
                                    {300, 200, 180, 240}},
                      PlacementCase{"submenu at the right edge opens to the left",
                                    {700, 200, 200, 32},
                                    {180, 240},
                                    PopupPlacement::Beside,
                                    {520, 200, 180, 240}},
                      PlacementCase{"submenu of a low entry: bottoms aligned",
                                    {100, 600, 200, 32},
                                    {180, 240},
                                    PopupPlacement::Beside,
                                    {300, 392, 180, 240}},
                      PlacementCase{"wider than the window: cut and at the left edge",
                                    {100, 100, 0, 0},
                                    {1200, 100},
                                    PopupPlacement::Below,
                                    {0, 100, 1000, 100}}));

TEST(PlacementMargin, TheMarginComesOffEveryEdge)
{
    // With a margin of 8 the usable area runs from 8 to 992 across and 8 to 692 down. Both flips
    // still measure from the anchor, 990 - 200 and 690 - 300, so the result equals the one without
    // a margin.
    const QRectF placed =
        PopupPlacement::placed({990, 690, 0, 0}, {200, 300}, window, PopupPlacement::Below, 8);
    EXPECT_EQ(placed, QRectF(790, 390, 200, 300));
    // Here the margin shows: a height of 900 is cut to 700 - 2 * 8 = 684 and the top rests at 8
    // instead of 0.
    const QRectF tall =
        PopupPlacement::placed({100, 650, 0, 0}, {200, 900}, window, PopupPlacement::Below, 8);
    EXPECT_EQ(tall, QRectF(100, 8, 200, 684));
}

} // namespace
