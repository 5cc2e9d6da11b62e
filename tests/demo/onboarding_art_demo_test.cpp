#include "demo/onboarding_art_demo.h"
#include "fake_scheduler.h"
#include "qml_test.h"
#include "wait.h"

#include <QQuickItem>

using namespace Qt::StringLiterals;
using osvara::demo::OnboardingArtDemo;

namespace {

class OnboardingArtDemoPage : public osvara::test::QmlTest {};

// The page shows both illustrations on the demo's motions; the grid loops, the stack plays again after
// its pause, and the demo stops after the frames it was asked for.
TEST_F(OnboardingArtDemoPage, LoopsTheGridReplaysTheStackAndStopsAfterItsFrames)
{
    osvara::test::FakeScheduler clock;
    constexpr int frames = 12;
    QQuickItem *page =
        load("import QtQuick\nimport Osvara.Demo\nOnboardingArtDemoPage {}\n", {}, {1280, 800});
    ASSERT_NE(page, nullptr);
    OnboardingArtDemo demo(&window(), clock, frames);
    page->setProperty("gridMotion", QVariant::fromValue(demo.gridMotion()));
    page->setProperty("stackMotion", QVariant::fromValue(demo.stackMotion()));
    auto *grid = find<QQuickItem>(u"store-grid-painter"_s);
    auto *stack = find<QQuickItem>(u"subscription-stack-painter"_s);
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(stack, nullptr);

    demo.start();
    EXPECT_EQ(demo.stackPlays(), 1);
    // The stack's 1,800 ms, its pause, then into its second play; the grid is within its loop.
    clock.advance(1800 + OnboardingArtDemo::replayPauseMs + 160);
    EXPECT_EQ(demo.stackPlays(), 2);
    EXPECT_TRUE(demo.stackMotion()->running());
    EXPECT_LT(demo.stackMotion()->value(), 1.0);
    EXPECT_GT(demo.stackMotion()->value(), 0.0);
    EXPECT_DOUBLE_EQ(stack->property("t").toDouble(), demo.stackMotion()->value());
    EXPECT_DOUBLE_EQ(grid->property("value").toDouble(), demo.gridMotion()->value());
    EXPECT_NEAR(demo.gridMotion()->value(), (1800.0 + OnboardingArtDemo::replayPauseMs + 160) / 5200, 0.01);

    ASSERT_TRUE(osvara::test::waitFor([&] {
        clock.advance(osvara::onboarding::OnboardingArtMotion::frameMs);
        return demo.finished() && !demo.gridMotion()->running();
    }));
    EXPECT_EQ(int(demo.samples().size()), frames);
    EXPECT_FALSE(demo.stackMotion()->running());
    // Stopped: the clock moves on, the frames measured stay as they were.
    clock.advance(1000);
    EXPECT_EQ(int(demo.samples().size()), frames);

    const QString report = demo.report();
    EXPECT_TRUE(report.startsWith(u"onboarding-art: 12 frames, the store grid looping, the card stack "
                                  "played "_s))
        << qPrintable(report);
    EXPECT_TRUE(report.contains(u"UI thread busy per frame: median "_s)) << qPrintable(report);
}

} // namespace
