// The sidebar's geometry: the rail below 900, the width limits, collapsing and dragging out.
#include "feature/home/controller/desktop_workspace_state.h"

#include <gtest/gtest.h>

using osvara::home::DesktopWorkspaceState;

namespace {

// One window width and what must follow from it: wide or rail, the upper limit of the sidebar, and
// the width shown before anyone drags.
struct WidthCase {
    qreal window;
    bool wide;
    qreal maximum;
    qreal shown;
};

class SidebarWidths : public ::testing::TestWithParam<WidthCase> {};

TEST_P(SidebarWidths, TheWindowWidthDecidesTheRailAndTheLimits)
{
    DesktopWorkspaceState s;
    s.setAvailableWidth(GetParam().window);
    EXPECT_EQ(s.wide(), GetParam().wide);
    EXPECT_DOUBLE_EQ(s.maximumWidth(), GetParam().maximum);
    EXPECT_DOUBLE_EQ(s.sidebarWidth(), GetParam().shown);
}

// The maximum is 38 percent of the window, capped at 380: 950 gives 361, while 1200 would give 456
// and is cut. The limit is worked out for narrow windows too (700 gives 266), although the rail
// shows 60 there.
INSTANTIATE_TEST_SUITE_P(Cases, SidebarWidths,
                         ::testing::Values(WidthCase{899, false, 899 * 0.38, 60},
                                           WidthCase{900, true, 342, 312}, WidthCase{950, true, 361, 312},
                                           WidthCase{1200, true, 380, 312}, WidthCase{700, false, 266, 60}));

TEST(SidebarGeometry, DraggingIsClampedToTheMaximumOfTheWindow)
{
    DesktopWorkspaceState s;
    s.setAvailableWidth(950);
    // 312 + 200 is cut to 361. The next drag starts from that, not from 512, so it ends at 261.
    s.drag(200);
    EXPECT_DOUBLE_EQ(s.sidebarWidth(), 361);
    s.drag(-100);
    EXPECT_DOUBLE_EQ(s.sidebarWidth(), 261);
}

TEST(SidebarGeometry, DraggingBelowTheMinimumCollapsesAndExpandingComesBackAt312)
{
    DesktopWorkspaceState s;
    s.setAvailableWidth(1200);
    s.drag(-81); // 231 < 232
    EXPECT_FALSE(s.shownExpanded());
    EXPECT_DOUBLE_EQ(s.sidebarWidth(), 60);
    // Expanding returns to the default width, not to the 231 that caused the collapse.
    s.toggle();
    EXPECT_TRUE(s.shownExpanded());
    EXPECT_DOUBLE_EQ(s.sidebarWidth(), 312);
}

TEST(SidebarGeometry, DraggingOutOfTheRailGives276PlusTheDistance)
{
    DesktopWorkspaceState s;
    s.setAvailableWidth(1200);
    s.toggle();
    s.drag(-30); // left in the rail: nothing
    EXPECT_FALSE(s.shownExpanded());
    // The earlier -30 is not carried over: 276 + 40 is 316, where a running sum would give 286.
    s.drag(40);
    EXPECT_TRUE(s.shownExpanded());
    EXPECT_DOUBLE_EQ(s.sidebarWidth(), 316);
}

TEST(SidebarGeometry, ANarrowWindowKeepsTheUsersChoiceForLater)
{
    DesktopWorkspaceState s;
    s.setAvailableWidth(1200);
    s.drag(30);
    // The rail only hides the 342 reached by dragging. Since the toggle below is ignored at this
    // width, widening the window brings 342 back.
    s.setAvailableWidth(800);
    EXPECT_DOUBLE_EQ(s.sidebarWidth(), 60);
    s.toggle(); // disabled when narrow
    EXPECT_TRUE(s.sidebarExpanded());
    s.setAvailableWidth(1200);
    EXPECT_DOUBLE_EQ(s.sidebarWidth(), 342);
}

} // namespace
