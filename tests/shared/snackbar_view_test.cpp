/*
 * Shows toasts, banners and task results through QentToast and checks what the QML overlay makes
 * of them. Each call puts a controller into one queue shared by the whole process; the overlay
 * presents the current one, and the tests read its texts and geometry back by object name. An
 * overlay has to be loaded before the call, because without one the toast is dropped. Since the
 * queue outlives a single test, the fixture empties it before and after each.
 */
#include "core/toast/qent_toast.h"
#include "core/toast/snackbar_controller.h"
#include "core/toast/snackbar_queue.h"
#include "qml_test.h"
#include "shared_test_main.h"
#include "wait.h"

#include <QQuickItem>

using namespace osvara;
using namespace osvara::core;
using namespace Qt::StringLiterals;

namespace {

class SnackbarView : public test::QmlTest {
protected:
    // The base fixture is set up first. The queue is then emptied, so a toast left from an earlier
    // test cannot appear in this one.
    void SetUp() override
    {
        test::QmlTest::SetUp();
        shared::registerSharedFonts();
        SnackbarQueue::instance().reset();
    }
    // Runs in the reverse order of SetUp: the queue is emptied before the base fixture is taken
    // down.
    void TearDown() override
    {
        SnackbarQueue::instance().reset();
        test::QmlTest::TearDown();
    }
    // The window is always 900 by 420, and the position and width checks below are worked out from
    // that. The dark flag sets both the backdrop and the overlay, so the two cannot disagree.
    QQuickItem *loadOverlay(bool dark)
    {
        const QByteArray qml =
            "import QtQuick\nimport Osvara.Shared\nRectangle { color: \"" +
            QByteArray(dark ? "#FF111214" : "#FFFFFFFF") +
            "\"\n SnackbarOverlay { anchors.fill: parent; dark: " + QByteArray(dark ? "true" : "false") +
            " } }";
        return load(qml, {}, QSize(900, 420));
    }
    // Returns an empty string while no such item exists, so it can be polled in a wait before the
    // toast has been built.
    QString textOf(const QString &name)
    {
        auto *t = find<QObject>(name);
        return t ? t->property("text").toString() : QString();
    }
    // A failed assertion in a helper ends only the helper: the failure is recorded and the calling
    // test carries on.
    void waitOpen()
    {
        // current() may still be null on the first rounds, so the pointer is checked before
        // isOpen().
        ASSERT_TRUE(test::waitFor([] {
            auto *c = SnackbarQueue::instance().current();
            return c && c->isOpen();
        }));
        // The condition never becomes true, so this is a plain pause of 350 ms and its result is
        // ignored.
        test::waitFor([] { return false; }, 350); // let the slide settle for the picture
    }
};

TEST_F(SnackbarView, ErrorToastShowsTitleAndMessageAtTheTop)
{
    ASSERT_NE(loadOverlay(true), nullptr);
    QentToast::showError(u"We could not reach the server. Check your connection and try again."_s);
    waitOpen();
    EXPECT_EQ(textOf(u"snackbarTitle"_s), u"Error"_s);
    EXPECT_EQ(textOf(u"snackbarMessage"_s),
              u"We could not reach the server. Check your connection and try again."_s);
    auto *box = find<QQuickItem>(u"snackbarBox"_s);
    ASSERT_NE(box, nullptr);
    EXPECT_DOUBLE_EQ(box->width(), 380);
    // Mapped to the scene, because the box's own x and y are relative to its parent. Centred in
    // the window, its left edge lies at (900 - 380) / 2 = 260.
    const QPointF topLeft = box->mapToScene(QPointF(0, 0));
    EXPECT_NEAR(topLeft.y(), 10, 1.0);
    EXPECT_NEAR(topLeft.x(), (900 - 380) / 2.0, 1.0);
    screenshot(test::screenshotPath(u"toast_error"_s));
}

TEST_F(SnackbarView, AMessageThatLooksLikeMarkupIsShownAsText)
{
    ASSERT_NE(loadOverlay(true), nullptr);
    const QString message = u"Failed: <img src=\"https://tracker.test/beacon.png\"> <b>now</b>"_s;
    QentToast::showError(message);
    ASSERT_TRUE(test::waitFor([&] { return textOf(u"snackbarMessage"_s) == message; }));
    // The text property returns the raw string whatever the format, so the match above does not
    // prove that tags are left alone. The format has to be checked on both labels as well.
    for (const QString &name : {u"snackbarTitle"_s, u"snackbarMessage"_s})
        EXPECT_EQ(find<QObject>(name)->property("textFormat").toInt(), 0) << name.toStdString(); // PlainText
}

TEST_F(SnackbarView, OnlyOneToastAtATime)
{
    ASSERT_NE(loadOverlay(true), nullptr);
    QentToast::showSuccess(u"Saved"_s);
    QentToast::showHint(u"Second"_s);
    // The count includes the toast being shown as well as the one waiting behind it.
    EXPECT_EQ(SnackbarQueue::instance().pending(), 2u);
    waitOpen();
    EXPECT_EQ(textOf(u"snackbarTitle"_s), u"Success"_s);
    // Closing the first toast makes room for the second, which must then appear without another
    // call.
    SnackbarQueue::instance().current()->close();
    ASSERT_TRUE(test::waitFor([this] { return textOf(u"snackbarTitle"_s) == u"Notice"_s; }));
    EXPECT_EQ(textOf(u"snackbarMessage"_s), u"Second"_s);
}

class BannerView : public SnackbarView, public ::testing::WithParamInterface<bool> {};

TEST_P(BannerView, NotificationBannerFollowsTheTheme)
{
    const bool dark = GetParam();
    ASSERT_NE(loadOverlay(dark), nullptr);
    int taps = 0;
    // The first line of the body is the title again in small letters. The banner leaves it out, so
    // only the second line is expected as the message.
    auto banner = QentToast::showNotification(u"Osvara"_s, u"osvara\nYour weekly summary is ready to read."_s,
                                              [&] { ++taps; });
    waitOpen();
    EXPECT_EQ(banner->view().backgroundColor, QColor::fromRgba(dark ? 0xF222242B : 0xF5F7F7FA));
    EXPECT_EQ(textOf(u"osvara-notification-title"_s), u"Osvara"_s);
    EXPECT_EQ(textOf(u"osvara-notification-message"_s), u"Your weekly summary is ready to read."_s);
    ASSERT_NE(find<QQuickItem>(u"osvara-notification-icon"_s), nullptr);
    ASSERT_NE(find<QQuickItem>(u"osvara-notification-icon-rail"_s), nullptr);
    EXPECT_DOUBLE_EQ(find<QQuickItem>(u"osvara-notification-icon-rail"_s)->width(), 60);
    screenshot(test::screenshotPath(dark ? u"banner_dark"_s : u"banner_light"_s));
    banner->close();
    // The returned handle is still used after close(), to wait until the closing transition has
    // ended.
    ASSERT_TRUE(test::waitFor([&] { return banner->transition().isFinished(); }));
}

INSTANTIATE_TEST_SUITE_P(Themes, BannerView, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &p) { return p.param ? "dark" : "light"; });

TEST_F(SnackbarView, TaskResultSpansTheWindowAndViewRunsTheAction)
{
    ASSERT_NE(loadOverlay(true), nullptr);
    int views = 0;
    QentToast::showTaskResult(u"Your morning briefing finished: 3 new items."_s, [&] { ++views; });
    waitOpen();
    auto *box = find<QQuickItem>(u"snackbarBox"_s);
    ASSERT_NE(box, nullptr);
    // Unlike the error toast with its fixed 380, this box follows the window: 900 less 24 in total
    // at the sides gives 876.
    EXPECT_DOUBLE_EQ(box->width(), 900 - 24);
    EXPECT_EQ(textOf(u"snackbarMainButton"_s), u"View"_s);
    screenshot(test::screenshotPath(u"toast_task_result"_s));
    // The tap goes through the controller, not a mouse event. The action has to run within the
    // call and exactly once, as the count is read right after it.
    SnackbarQueue::instance().current()->tap();
    EXPECT_EQ(views, 1);
}

// No overlay is loaded here. The toast must not stay queued either, or it would turn up late once
// an overlay appears.
TEST_F(SnackbarView, ToastWithoutOverlayIsDropped)
{
    QentToast::showError(u"nobody sees this"_s);
    EXPECT_EQ(SnackbarQueue::instance().current(), nullptr);
    EXPECT_EQ(SnackbarQueue::instance().pending(), 0u);
}

} // namespace
