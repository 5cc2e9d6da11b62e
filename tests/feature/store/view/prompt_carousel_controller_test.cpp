// The example carousel's turning on a fake clock: where it starts, when it moves, what stops it.
#include "fake_scheduler.h"
#include "feature/store/view/prompt_carousel_controller.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;

namespace {

// Drives the carousel by advancing a fake clock, so the tests can check the exact millisecond at
// which a page turns. The virtual index is a running page number and the prompt shown is its
// remainder by the prompt count: with two prompts, 2001 shows the second. A list of several
// prompts starts at a thousand times its length, which leaves pages to scroll to on both sides.
// The clock is declared before the carousel because the carousel is built on it and must be
// destroyed first.
class Carousel : public ::testing::Test {
protected:
    test::FakeScheduler clock;
    PromptCarouselController carousel{clock};
    const QStringList two{u"first"_s, u"second"_s};
};

TEST_F(Carousel, OnePromptNeverMoves)
{
    carousel.setPrompts({u"only"_s});
    EXPECT_EQ(carousel.virtualIndex(), 0);
    EXPECT_EQ(carousel.pageCount(), 1);
    clock.advance(60'000);
    EXPECT_EQ(carousel.virtualIndex(), 0);
    // An unchanged index would not show this: a timer could still be armed and do nothing when it
    // fires.
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(Carousel, TwoPromptsTurnEveryFourSecondsAfterEachSlide)
{
    QSignalSpy slides(&carousel, &PromptCarouselController::slideRequested);
    carousel.setPrompts(two);
    EXPECT_EQ(carousel.virtualIndex(), 2000);
    EXPECT_EQ(carousel.promptAt(2000), u"first"_s);
    clock.advance(3999);
    EXPECT_EQ(carousel.virtualIndex(), 2000);
    clock.advance(1);
    EXPECT_EQ(carousel.virtualIndex(), 2001);
    EXPECT_EQ(carousel.currentIndex(), 1);
    ASSERT_EQ(slides.size(), 1);
    // The signal carries the target page first and the slide's duration second.
    EXPECT_EQ(slides.at(0).at(0).toInt(), 2001);
    EXPECT_EQ(slides.at(0).at(1).toInt(), PromptCarouselController::slideMs);
    // The next wait begins once the slide has ended.
    clock.advance(PromptCarouselController::slideMs + 3999);
    EXPECT_EQ(carousel.virtualIndex(), 2001);
    clock.advance(1);
    EXPECT_EQ(carousel.virtualIndex(), 2002);
    EXPECT_EQ(carousel.promptAt(2002), u"first"_s);
}

TEST_F(Carousel, ADragStopsItUntilTheDragEnds)
{
    carousel.setPrompts(two);
    clock.advance(2000);
    carousel.dragStarted();
    clock.advance(30'000);
    EXPECT_EQ(carousel.virtualIndex(), 2000);
    // The drag ends one page back, and 1999 % 2 = 1 is the second prompt. The 2000 ms waited
    // before the drag do not count: a full four seconds run from here, with no slide time added.
    carousel.settled(1999);
    EXPECT_EQ(carousel.virtualIndex(), 1999);
    EXPECT_EQ(carousel.currentIndex(), 1);
    clock.advance(3999);
    EXPECT_EQ(carousel.virtualIndex(), 1999);
    clock.advance(1);
    EXPECT_EQ(carousel.virtualIndex(), 2000);
}

TEST_F(Carousel, ReducedMotionStillsItAndTurningItOffRestarts)
{
    // Set before the prompts arrive, so that giving the list must not arm a wait either.
    carousel.setReducedMotion(true);
    carousel.setPrompts(two);
    clock.advance(60'000);
    EXPECT_EQ(carousel.virtualIndex(), 2000);
    carousel.setReducedMotion(false);
    clock.advance(4000);
    EXPECT_EQ(carousel.virtualIndex(), 2001);
    carousel.setReducedMotion(true);
    clock.advance(60'000);
    EXPECT_EQ(carousel.virtualIndex(), 2001);
}

TEST_F(Carousel, ANewListRestartsTheWait)
{
    carousel.setPrompts(two);
    clock.advance(3000);
    // The texts are equal, yet the wait starts again: 6000 ms after the first list the page still
    // stands, and it turns 4000 ms after the second.
    carousel.setPrompts(QStringList{u"first"_s, u"second"_s});
    clock.advance(3000);
    EXPECT_EQ(carousel.virtualIndex(), 2000);
    clock.advance(1000);
    EXPECT_EQ(carousel.virtualIndex(), 2001);
    // Three prompts start over at their own middle.
    carousel.setPrompts({u"a"_s, u"b"_s, u"c"_s});
    EXPECT_EQ(carousel.virtualIndex(), 3000);
}

TEST_F(Carousel, LabelsAndKeysNameThePage)
{
    carousel.setPrompts({u"a"_s, u"b"_s, u"c"_s});
    EXPECT_EQ(carousel.accessibleLabel(3001), u"Example 2 of 3: b"_s);
    // Pages below zero wrap round to the end of the list; a plain C++ remainder would give -1
    // here.
    EXPECT_EQ(carousel.accessibleLabel(-1), u"Example 3 of 3: c"_s);
    // The current page has a fixed key, while the other pages carry their virtual index in theirs.
    EXPECT_EQ(carousel.actionKey(3000), u"mini-app-example-selected-action"_s);
    EXPECT_EQ(carousel.actionKey(3002), u"mini-app-example-action-3002"_s);
}

TEST_F(Carousel, DisposedItStartsNoTimer)
{
    carousel.setPrompts(two);
    clock.advance(4000);
    carousel.dispose();
    clock.advance(60'000);
    EXPECT_EQ(carousel.virtualIndex(), 2001);
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

// A page's look follows its distance from the pager's position, clamped to one page; under
// reduced motion no page is transformed.
TEST_F(Carousel, PagesFollowTheScrollByTheirDistance)
{
    carousel.setPrompts(two); // at 2000
    struct Case {
        const char *name;
        int page;
        qreal offset;
        qreal width;
        qreal distance;
    };
    // Offset divided by width is the pager's position in pages: 2000.5 * 300 / 300 = 2000.5, half
    // a page from both 2000 and 2001. With a width of zero there is nothing to divide by, so the
    // distance comes from the current index.
    const Case cases[] = {
        {"the page shown", 2000, 2000 * 300.0, 300, 0.0},
        {"half way to the next", 2001, 2000.5 * 300.0, 300, 0.5},
        {"half way, from the left", 2000, 2000.5 * 300.0, 300, 0.5},
        {"far pages clamp", 1990, 2000 * 300.0, 300, 1.0},
        {"no width yet: the current page", 2000, 0, 0, 0.0},
        {"no width yet: a neighbour", 2001, 0, 0, 1.0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(carousel.pageDistance(c.page, c.offset, c.width), c.distance) << c.name;
    EXPECT_DOUBLE_EQ(PromptCarouselController::pageShift(0.5), 2.0);
    EXPECT_DOUBLE_EQ(PromptCarouselController::pageScale(1.0), 0.945);
    EXPECT_DOUBLE_EQ(PromptCarouselController::pageOpacity(1.0), 0.8);
    EXPECT_DOUBLE_EQ(PromptCarouselController::pageScale(0.0), 1.0);

    carousel.setReducedMotion(true);
    // Page 2001 is a full page away from this offset and would give 1.0 with motion on.
    EXPECT_DOUBLE_EQ(carousel.pageDistance(2001, 2000 * 300.0, 300), 0.0);
}

} // namespace
