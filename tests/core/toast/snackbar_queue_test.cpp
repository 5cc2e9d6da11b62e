/*
 * Checks the life of a toast in SnackbarQueue and the row layout worked out by SimpleSnackBarView.
 * A toast goes from NONE through OPENING, OPEN and CLOSING to CLOSED, and the next one starts
 * after that. A missing overlay, an early close or a swipe cuts this path short. The queue tests
 * follow it through status signals and the transition future, waiting where timers must fire. The
 * layout tests use plain view values and need no queue.
 */
#include "core/toast/snackbar_controller.h"
#include "core/toast/snackbar_queue.h"
#include "wait.h"

#include <gtest/gtest.h>

using namespace osvara::core;
using osvara::test::waitFor;

namespace {

// The defaults let a toast pass in a few dozen milliseconds. Tests that need a toast to stay up
// give a hold of 100000, so that it ends by an explicit call and not by its timer.
SimpleSnackBarView quickView(int animationMs = 5, int displayMs = 30)
{
    SimpleSnackBarView v;
    v.titleText.text = QStringLiteral("t");
    v.animationDuration = animationMs;
    v.displayDuration = displayMs;
    return v;
}

// Each test gets its own queue, not the shared instance. The overlay is declared first and so
// outlives the queue that refers to it.
class SnackbarQueueTest : public ::testing::Test {
protected:
    void SetUp() override { queue.attachOverlay(&overlay); }
    void TearDown() override { queue.reset(); }
    QObject overlay;
    SnackbarQueue queue;
};

TEST_F(SnackbarQueueTest, IdleQueueInsertsBeforeReturning)
{
    auto c = queue.snackbar(quickView());
    EXPECT_TRUE(c->isInserted());
    EXPECT_EQ(c->status(), SnackbarStatus::OPENING);
    EXPECT_EQ(queue.current(), c.get());
}

// The hold counts from the start of the slide-in, not from its end: with 2800 and 220, the toast
// rests fully open for about 2580 ms before it starts to leave.
TEST_F(SnackbarQueueTest, HoldTimerStartsWithSlideInAndRunsForDisplayDuration)
{
    SimpleSnackBarView v = quickView();
    v.animationDuration = 220;
    v.displayDuration = 2800;
    auto c = queue.snackbar(v);
    EXPECT_TRUE(c->holdTimer().isActive());
    EXPECT_EQ(c->holdTimer().interval(), 2800);
    EXPECT_EQ(c->animationTimer().interval(), 220);
}

TEST_F(SnackbarQueueTest, ToastsShowOneAfterAnotherInCallOrder)
{
    // One list for all three toasts, so that the order between toasts is checked as well as the
    // order within each.
    std::vector<std::pair<int, SnackbarStatus>> seen;
    auto a = queue.snackbar(quickView());
    auto b = queue.snackbar(quickView());
    auto c = queue.snackbar(quickView());
    const std::vector<SnackbarController *> all = {a.get(), b.get(), c.get()};
    // The signals are connected after snackbar() has returned. The first toast is already OPENING
    // by then, so its list starts at OPEN, while the two waiting toasts still report OPENING.
    for (int i = 0; i < 3; ++i)
        QObject::connect(all[i], &SnackbarController::statusChanged, &overlay,
                         [&seen, i, ctl = all[i]] { seen.emplace_back(i, ctl->status()); });
    EXPECT_FALSE(b->isInserted());
    // The count includes the toast on screen: one shown and two waiting.
    EXPECT_EQ(queue.pending(), 3u);
    // Toasts run in call order, so the end of the last one means that the others have ended too.
    ASSERT_TRUE(waitFor([&] { return c->transition().isFinished(); }));
    // Each toast passes OPEN, CLOSING, CLOSED before the next one begins OPENING.
    std::vector<std::pair<int, SnackbarStatus>> expected = {
        {0, SnackbarStatus::OPEN},    {0, SnackbarStatus::CLOSING}, {0, SnackbarStatus::CLOSED},
        {1, SnackbarStatus::OPENING}, {1, SnackbarStatus::OPEN},    {1, SnackbarStatus::CLOSING},
        {1, SnackbarStatus::CLOSED},  {2, SnackbarStatus::OPENING}, {2, SnackbarStatus::OPEN},
        {2, SnackbarStatus::CLOSING}, {2, SnackbarStatus::CLOSED}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(queue.current(), nullptr);
    EXPECT_EQ(queue.pending(), 0u);
}

TEST_F(SnackbarQueueTest, NoOverlayDropsTheToastAndTheNextGetsItsTurn)
{
    queue.detachOverlay(&overlay);
    auto a = queue.snackbar(quickView());
    // A dropped toast counts as finished at once although it never opened, so code waiting on its
    // transition is not left hanging.
    EXPECT_TRUE(a->transition().isFinished());
    EXPECT_FALSE(a->isInserted());
    EXPECT_EQ(a->status(), SnackbarStatus::NONE);
    queue.attachOverlay(&overlay);
    auto b = queue.snackbar(quickView());
    EXPECT_TRUE(b->isInserted());
}

TEST_F(SnackbarQueueTest, CloseDuringHoldSlidesOutAndStartsTheNext)
{
    auto a = queue.snackbar(quickView(5, 100000));
    auto b = queue.snackbar(quickView(5, 100000));
    ASSERT_TRUE(waitFor([&] { return a->status() == SnackbarStatus::OPEN; }));
    Future<Done> closed = a->close();
    EXPECT_EQ(a->status(), SnackbarStatus::CLOSING);
    // close() starts the slide-out and returns; its future finishes once the toast is gone, and by
    // then the next toast is inserted.
    EXPECT_FALSE(closed.isFinished());
    ASSERT_TRUE(waitFor([&] { return closed.isFinished(); }));
    EXPECT_TRUE(b->isInserted());
    // Closing an already removed toast completes at once and touches nothing.
    EXPECT_TRUE(a->close().isFinished());
    EXPECT_EQ(a->status(), SnackbarStatus::CLOSED);
}

TEST_F(SnackbarQueueTest, CloseWhileWaitingDropsItFromTheQueue)
{
    auto a = queue.snackbar(quickView(5, 100000));
    auto b = queue.snackbar(quickView(5, 100000));
    auto c = queue.snackbar(quickView(5, 100000));
    // The second toast has nothing on screen to slide out, so its close finishes at once and the
    // count falls from 3 to 2.
    EXPECT_TRUE(b->close().isFinished());
    EXPECT_EQ(queue.pending(), 2u);
    a->close();
    ASSERT_TRUE(waitFor([&] { return c->isInserted(); }));
    // The third toast came up in its place, and the status stayed NONE because closing a waiting
    // toast skips the closing steps.
    EXPECT_FALSE(b->isInserted());
    EXPECT_EQ(b->status(), SnackbarStatus::NONE);
}

TEST_F(SnackbarQueueTest, SwipeIsRefusedWhileSlidingAndRemovesWithoutSlideOut)
{
    auto a = queue.snackbar(quickView(5, 100000));
    EXPECT_FALSE(a->acceptSwipe()); // opening: springs back
    ASSERT_TRUE(waitFor([&] { return a->status() == SnackbarStatus::OPEN; }));
    std::vector<SnackbarStatus> seen;
    QObject::connect(a.get(), &SnackbarController::statusChanged, &overlay,
                     [&] { seen.push_back(a->status()); });
    // An accepted swipe does not remove the toast within the call: the status is still OPEN here,
    // and the removal follows while the test waits.
    EXPECT_TRUE(a->acceptSwipe());
    EXPECT_EQ(a->status(), SnackbarStatus::OPEN);
    ASSERT_TRUE(waitFor([&] { return a->transition().isFinished(); }));
    EXPECT_EQ(seen, std::vector<SnackbarStatus>{SnackbarStatus::CLOSED}); // no CLOSING on the way
}

TEST_F(SnackbarQueueTest, TapRunsOnTapAndTheToastStays)
{
    int taps = 0;
    SimpleSnackBarView v = quickView(5, 100000);
    v.onTap = [&] { ++taps; };
    auto a = queue.snackbar(v);
    a->tap();
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(a->isInserted());
    // This toast waits behind the first, which holds for 100000, so the tap without a callback
    // reaches a toast that is not on screen yet.
    auto plain = quickView();
    auto b = queue.snackbar(plain);
    b->tap(); // without onTap: nothing
    EXPECT_FALSE(b->transition().isFinished());
}

// Brightness has three states: dark, light and unknown. Detaching must bring back unknown and not
// keep the last value.
TEST_F(SnackbarQueueTest, OverlayBrightnessIsAbsentWithoutOverlay)
{
    queue.setOverlayDark(false);
    EXPECT_EQ(queue.overlayDark(), std::optional<bool>(false));
    queue.detachOverlay(&overlay);
    EXPECT_EQ(queue.overlayDark(), std::nullopt);
}

// The first five fields are inputs and the rest are the results expected from them. An empty slot
// lets the view work out the icon width itself.
struct LayoutCase {
    bool icon;
    std::optional<double> slot;
    bool button;
    double padLeft, padRight;
    double slotWidth, textLeft, textRight, buttonRight;
    RowStyle row;
};

void PrintTo(const LayoutCase &c, std::ostream *os)
{
    *os << "padding " << c.padLeft << "/" << c.padRight;
}

class SnackbarLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(SnackbarLayoutTest, RowPaddings)
{
    const LayoutCase &c = GetParam();
    SimpleSnackBarView v;
    if (c.icon)
        v.icon = SnackbarIcon{};
    v.iconSlotWidth = c.slot;
    if (c.button)
        v.mainButton = SimpleSnackBarView::MainButton{QStringLiteral("View"), {}};
    // Left comes first and right third; the fixed 9s play no part in the expected values.
    v.padding = {c.padLeft, 9, c.padRight, 9};
    EXPECT_DOUBLE_EQ(v.iconSlotWidthResolved(), c.slotWidth);
    EXPECT_DOUBLE_EQ(v.textLeftPadding(), c.textLeft);
    EXPECT_DOUBLE_EQ(v.textRightPadding(), c.textRight);
    EXPECT_DOUBLE_EQ(v.mainButtonRightPadding(), c.buttonRight);
    EXPECT_EQ(v.rowStyle(), c.row);
}

// Without a set slot, a left padding of 13 or 16 gives an icon width of 42, while 20 is added on
// top: 42 + 20 = 62. A set slot of 60 is used as it is. Text starts 4 after an icon, or at the
// left padding without one, and ends 8 before a button, or at the right padding. The button's
// right padding is the right padding less 12, so 26 gives 14, but 10 would go negative and gives
// 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, SnackbarLayoutTest,
    ::testing::Values(LayoutCase{true, std::nullopt, false, 16, 13, 42, 4, 13, 1, RowStyle::icon},
                      LayoutCase{true, std::nullopt, false, 20, 13, 62, 4, 13, 1, RowStyle::icon},
                      LayoutCase{true, 60.0, false, 8, 12, 60, 4, 12, 0, RowStyle::icon},
                      LayoutCase{false, std::nullopt, true, 14, 10, 0, 14, 8, 4, RowStyle::action},
                      LayoutCase{false, std::nullopt, true, 14, 14, 0, 14, 8, 2, RowStyle::action},
                      LayoutCase{true, std::nullopt, true, 13, 26, 42, 4, 8, 14, RowStyle::all},
                      LayoutCase{false, std::nullopt, false, 13, 13, 0, 13, 13, 1, RowStyle::none}));

} // namespace
