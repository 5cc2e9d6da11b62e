/*
 * Checks the toasts that QentToast builds: their texts, colours, sizes, timings and tap actions. A
 * call hands its view to the process-wide SnackbarQueue, and the tests read it back through the
 * current controller or the controller that the call returns. An overlay has to be attached for a
 * toast to become current, which the fixture does before a test. Because the queue is shared,
 * toasts and brightness must be cleared or put back before the next check.
 */
#include "core/toast/qent_toast.h"
#include "core/toast/snackbar_controller.h"
#include "core/toast/snackbar_queue.h"

#include <gtest/gtest.h>

using namespace osvara::core;

namespace {

class QentToastTest : public ::testing::Test {
protected:
    void SetUp() override { queue().attachOverlay(&overlay); }
    void TearDown() override
    {
        // Clears the queue while the overlay is still attached; a toast left behind would keep the
        // next test's toast waiting.
        queue().reset();
        queue().detachOverlay(&overlay);
    }
    static SnackbarQueue &queue() { return SnackbarQueue::instance(); }
    // Needs a current toast, since the pointer is not checked. The reference belongs to that
    // toast's controller, so it should not be used after the queue is reset.
    const SimpleSnackBarView &shown() { return queue().current()->view(); }
    QObject overlay;
};

struct MinimalCase {
    const char *name;
    std::function<void()> call;
    const char *title;
    // Background as 0xAARRGGBB, the form QColor::fromRgba takes.
    quint32 background;
};

TEST_F(QentToastTest, MinimalToastsTitlesAndBackgrounds)
{
    const std::vector<MinimalCase> cases = {
        {"error", [] { QentToast::showError(QStringLiteral("m")); }, "Error", 0xFF24191C},
        {"error titled",
         [] { QentToast::showError(QStringLiteral("m"), QStringLiteral("Update unavailable")); },
         "Update unavailable", 0xFF24191C},
        {"success", [] { QentToast::showSuccess(QStringLiteral("m")); }, "Success", 0xFF171C19},
        {"hint", [] { QentToast::showHint(QStringLiteral("m")); }, "Notice", 0xFF15191F},
        {"hint titled", [] { QentToast::showHint(QStringLiteral("m"), QStringLiteral("Heads up")); },
         "Heads up", 0xFF15191F},
    };
    for (const MinimalCase &c : cases) {
        SCOPED_TRACE(c.name);
        c.call();
        // Fatal on purpose: shown() on the next line dereferences this pointer.
        ASSERT_NE(queue().current(), nullptr);
        const SimpleSnackBarView &v = shown();
        EXPECT_EQ(v.titleText.text, QString::fromUtf8(c.title));
        EXPECT_EQ(v.messageText.text, QStringLiteral("m"));
        EXPECT_EQ(v.backgroundColor, QColor::fromRgba(c.background));
        EXPECT_EQ(v.displayDuration, 2800);
        EXPECT_EQ(v.animationDuration, 220);
        // Without the reset, the next case's toast would wait behind this one, and current() would
        // still give the old view.
        queue().reset();
    }
}

TEST_F(QentToastTest, MinimalToastAppearance)
{
    QentToast::showError(QStringLiteral("boom"));
    const SimpleSnackBarView &v = shown();
    EXPECT_EQ(v.titleText.color, QColor::fromRgba(0xFFF3F4F6));
    EXPECT_DOUBLE_EQ(v.titleText.pixelSize, 12.5);
    EXPECT_EQ(v.titleText.weight, 600);
    EXPECT_EQ(v.titleText.maxLines, 1);
    EXPECT_EQ(v.messageText.color, QColor::fromRgba(0xFFD1D5DB));
    EXPECT_EQ(v.messageText.maxLines, 3);
    // The outer parentheses are needed because the preprocessor would otherwise split the braced
    // list at its commas into extra macro arguments.
    EXPECT_EQ(v.margin, (SnackbarInsets{16, 10, 16, 0}));
    EXPECT_EQ(v.padding, (SnackbarInsets{13, 9, 13, 9}));
    EXPECT_DOUBLE_EQ(v.borderRadius, 10);
    EXPECT_EQ(v.maxWidth, std::optional<double>(380));
    EXPECT_EQ(v.borderColor, std::optional<QColor>(QColor::fromRgba(0xFF393A42)));
    EXPECT_EQ(v.borderWidth, std::optional<double>(0.75));
    // Fatal, because the lines below index the first shadow.
    ASSERT_EQ(v.boxShadows.size(), 1);
    EXPECT_EQ(v.boxShadows[0].offsetY, 7);
    EXPECT_EQ(v.boxShadows[0].blur, 18);
    EXPECT_EQ(v.boxShadows[0].color.alpha(), 82);
    EXPECT_FALSE(v.icon.has_value());
    EXPECT_FALSE(v.mainButton.has_value());
    EXPECT_FALSE(bool(v.onTap));
    EXPECT_EQ(v.forwardAnimationCurve, QEasingCurve::OutCirc);
}

struct CleanupCase {
    const char *title;
    const char *message;
    const char *expected;
};

// Shows the expected text in test names and failures in place of the raw bytes of the struct.
void PrintTo(const CleanupCase &c, std::ostream *os)
{
    *os << c.expected;
}

class WithoutRepeatedTitleTest : public ::testing::TestWithParam<CleanupCase> {};

TEST_P(WithoutRepeatedTitleTest, Cleans)
{
    const CleanupCase &c = GetParam();
    EXPECT_EQ(QentToast::withoutRepeatedTitle(QString::fromUtf8(c.title), QString::fromUtf8(c.message)),
              QString::fromUtf8(c.expected));
}

// A blank message becomes a sentence naming the title. A first line equal to the title, ignoring
// case and outer spaces, is dropped: " Hi " with "  hi \n  there  " leaves "there". When the
// message is nothing but the title, as with "Task done", it is kept so that the toast is not
// empty. Remaining lines are joined by single spaces, whether they ended in \n or \r\n.
INSTANTIATE_TEST_SUITE_P(
    Cases, WithoutRepeatedTitleTest,
    ::testing::Values(CleanupCase{"Osvara", "", "Open Osvara to view this update."},
                      CleanupCase{"Osvara", "  \n \r\n  ", "Open Osvara to view this update."},
                      CleanupCase{"Task done", "task DONE\nYour report is ready", "Your report is ready"},
                      CleanupCase{"Task done", "Task done", "Task done"},
                      CleanupCase{"Hi", "one\r\ntwo\nthree", "one two three"},
                      CleanupCase{" Hi ", "  hi \n  there  ", "there"}));

TEST_F(QentToastTest, NotificationUsesDarkPaletteWithoutOverlayAndLightInLightTheme)
{
    // With no overlay there is no brightness to follow, so the notification takes its dark
    // colours. It is dropped at once, yet its controller still carries the full view.
    queue().detachOverlay(&overlay);
    auto dropped = QentToast::showNotification(QStringLiteral("T"), QStringLiteral("m"), {});
    EXPECT_EQ(dropped->view().backgroundColor, QColor::fromRgba(0xF222242B));
    EXPECT_TRUE(dropped->transition().isFinished());

    queue().attachOverlay(&overlay);
    // The brightness is set after attaching, since it is absent without an overlay, and before the
    // toast is built, so that its view gets the light colours.
    queue().setOverlayDark(false);
    // The spaces around the title are there to be trimmed; the view must hold "T".
    auto light = QentToast::showNotification(QStringLiteral(" T "), QStringLiteral("m"), {});
    const SimpleSnackBarView &v = light->view();
    EXPECT_EQ(v.backgroundColor, QColor::fromRgba(0xF5F7F7FA));
    EXPECT_EQ(v.borderColor, std::optional<QColor>(QColor::fromRgba(0x1A111318)));
    EXPECT_EQ(v.titleText.text, QStringLiteral("T"));
    EXPECT_EQ(v.titleText.color, QColor::fromRgba(0xFF15161A));
    EXPECT_EQ(v.titleText.trailingText, QStringLiteral("now"));
    EXPECT_EQ(v.titleText.trailingColor, QColor::fromRgba(0xFF747986));
    EXPECT_EQ(v.messageText.maxLines, 2);
    EXPECT_EQ(v.displayDuration, 5000);
    EXPECT_EQ(v.animationDuration, 320);
    EXPECT_DOUBLE_EQ(v.backdropBlur, 22);
    EXPECT_EQ(v.iconSlotWidthResolved(), 60);
    EXPECT_EQ(v.forwardAnimationCurve, QEasingCurve::OutCubic);
    EXPECT_EQ(v.reverseAnimationCurve, QEasingCurve::InCubic);
    EXPECT_EQ(v.padding, (SnackbarInsets{8, 10, 12, 11}));
    // The queue is shared by the whole process, so dark is put back for whatever test runs next.
    queue().setOverlayDark(true);
}

TEST_F(QentToastTest, TaskResultTapAndViewRunTheSameAction)
{
    int views = 0;
    // The callback holds a reference to a local counter, so it may run only while this test body
    // does.
    QentToast::showTaskResult(QStringLiteral("Report ready"), [&] { ++views; });
    SnackbarController *c = queue().current();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->view().titleText.text, QStringLiteral("Scheduled result"));
    EXPECT_EQ(c->view().messageText.maxLines, 0);
    EXPECT_EQ(c->view().mainButtonText(), QStringLiteral("View"));
    EXPECT_EQ(c->view().displayDuration, 4500);
    // The task result sets no width limit, border or shadow, unlike the minimal toasts checked
    // above.
    EXPECT_FALSE(c->view().maxWidth.has_value());
    EXPECT_FALSE(c->view().hasBorder());
    EXPECT_FALSE(c->view().hasShadow());
    // The tap must not use up the action: the button pressed after it runs the same callback
    // again, giving 2.
    c->tap();
    c->pressMainButton();
    EXPECT_EQ(views, 2);
}

} // namespace
