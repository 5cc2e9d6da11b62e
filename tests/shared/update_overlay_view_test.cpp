/*
 * Shows the update overlay over a small workspace page and drives it with real key and mouse
 * events. A test calls loadRoot first, then show, then waits for the entrance to finish before it
 * looks up buttons or clicks them. Outcomes are read from the future that show returns, the
 * overlay item, the list of opened addresses and the process-wide SnackbarQueue, which is
 * therefore reset before and after each test.
 */
#include "core/toast/snackbar_controller.h"
#include "core/toast/snackbar_queue.h"
#include "qml_test.h"
#include "shared/update_dialog.h"
#include "shared_test_main.h"
#include "wait.h"

#include <QQuickItem>
#include <QTest>

using namespace osvara;
using namespace osvara::core;
using namespace Qt::StringLiterals;

namespace {

struct OverlayParam {
    bool forced;
    QSize size;
    const char *name;
};

// Holds what the dialog works with: `channels`, without an updater unless a test sets a handler,
// and `opened`, which collects the addresses the dialog asked to open.
class UpdateOverlayView : public test::QmlTest {
protected:
    void SetUp() override
    {
        test::QmlTest::SetUp();
        shared::registerSharedFonts();
        SnackbarQueue::instance().reset();
    }
    void TearDown() override
    {
        SnackbarQueue::instance().reset();
        test::QmlTest::TearDown();
    }
    QQuickItem *loadRoot(QSize size)
    {
        // The MouseArea fills the page and counts clicks, so a click that gets through the overlay
        // leaves a trace in `clicks`.
        return load(R"(
import QtQuick
import Osvara.Shared
Rectangle {
    color: "#FF111214"
    property int clicks: 0
    MouseArea { objectName: "below"; anchors.fill: parent; onClicked: parent.clicks++ }
    Text { anchors.centerIn: parent; text: "Workspace"; color: "white"; font.pixelSize: 28 }
    SnackbarOverlay { anchors.fill: parent; z: 2000000 }
})",
                    {}, size);
    }
    // The overlay goes into the window's content item beside the loaded page, not inside it.
    // Without `store` the request has no address; the opener records each address and reports
    // success, so no browser is started.
    Future<Done> show(bool forced, std::optional<QString> store = std::nullopt)
    {
        UpdateOverlayRequest r{
            forced, u"This version is no longer supported. Install the latest release to keep chatting."_s,
            store, u"Update required"_s, u"2.4.0"_s};
        return shared::showUpdateDialog(window().contentItem(), r, channels, [this](const QUrl &u) {
            opened << u;
            return true;
        });
    }
    // Looked up anew on each call, so it turns null once the overlay is gone. Don't keep the
    // pointer across a wait.
    QQuickItem *overlay() { return window().contentItem()->findChild<QQuickItem *>(u"updateOverlay"_s); }
    QQuickItem *inOverlay(const QString &name)
    {
        QQuickItem *o = overlay();
        return o ? o->findChild<QQuickItem *>(name) : nullptr;
    }
    // Waits until the overlay has played its entrance.
    bool entered()
    {
        return test::waitFor(
            [this] { return overlay() && overlay()->property("progress").toDouble() >= 1.0; });
    }
    // Watches for a while that the overlay stays as it is: shown, not leaving, not completed.
    bool stays(const Future<Done> &done)
    {
        // A wait turned round: it looks for a sign of leaving and succeeds when none comes before
        // the limit, so a passing call takes the whole 400.
        return !test::waitFor(
            [&] {
                return done.isFinished() || !overlay() || overlay()->property("progress").toDouble() < 1.0;
            },
            400);
    }
    PlatformChannels channels;
    QList<QUrl> opened;
};

// A class of its own, so that the tests without parameters can stay on UpdateOverlayView.
class UpdateOverlayLayouts : public UpdateOverlayView, public ::testing::WithParamInterface<OverlayParam> {};

TEST_P(UpdateOverlayLayouts, ShowsTheScreen)
{
    const OverlayParam &p = GetParam();
    ASSERT_NE(loadRoot(p.size), nullptr);
    show(p.forced);
    ASSERT_NE(overlay(), nullptr);
    ASSERT_TRUE(entered());
    EXPECT_EQ(inOverlay(u"updateTitle"_s)->property("text").toString(), u"Update required"_s);
    EXPECT_EQ(inOverlay(u"updateVersion"_s)->property("text").toString(), u"Version 2.4.0"_s);
    EXPECT_EQ(inOverlay(u"laterButton"_s)->isVisible(), !p.forced);
    // The window's height alone decides: 640 is below 760 and gives the compact form with a 390
    // wide illustration, 800 gives the full form with 470. The button stays 144 wide in both.
    const bool compact = p.size.height() < 760;
    EXPECT_EQ(inOverlay(u"forceUpdateScreen"_s)->property("compact").toBool(), compact);
    EXPECT_DOUBLE_EQ(inOverlay(u"updateIllustration"_s)->width(), compact ? 390 : 470);
    EXPECT_DOUBLE_EQ(inOverlay(u"updateNowButton"_s)->width(), 144);
    EXPECT_LE(inOverlay(u"updateColumn"_s)->width(), 340);
    screenshot(test::screenshotPath(u"update_"_s + QString::fromUtf8(p.name)));
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateOverlayLayouts,
                         ::testing::Values(OverlayParam{true, QSize(1280, 800), "forced"},
                                           OverlayParam{false, QSize(1280, 800), "optional"},
                                           OverlayParam{true, QSize(900, 640), "forced_compact"}),
                         [](const ::testing::TestParamInfo<OverlayParam> &p) {
                             // Ends up in the test's name, where GoogleTest takes only letters,
                             // digits and underscores.
                             return std::string(p.param.name);
                         });

TEST_F(UpdateOverlayView, ForcedOverlayRefusesEscapeBackAndClicksBeneath)
{
    QQuickItem *root = loadRoot(QSize(1000, 800));
    ASSERT_NE(root, nullptr);
    Future<Done> done = show(true);
    ASSERT_TRUE(entered());
    QTest::keyClick(&window(), Qt::Key_Escape);
    QTest::keyClick(&window(), Qt::Key_Back);
    QTest::mouseClick(&window(), Qt::LeftButton, {}, QPoint(40, 40));
    // Gives a delayed reaction to the keys or the click time to show before the checks below.
    EXPECT_TRUE(stays(done));
    EXPECT_NE(overlay(), nullptr);
    EXPECT_FALSE(done.isFinished());
    // The click at (40, 40) lies over the counting MouseArea, so zero means the overlay kept it.
    EXPECT_EQ(root->property("clicks").toInt(), 0);
}

TEST_F(UpdateOverlayView, LaterPlaysTheExitThenCompletes)
{
    ASSERT_NE(loadRoot(QSize(1000, 800)), nullptr);
    Future<Done> done = show(false);
    ASSERT_TRUE(entered());
    QQuickItem *later = inOverlay(u"laterButton"_s);
    ASSERT_NE(later, nullptr);
    // QTest clicks in window coordinates, so the button's centre is mapped from its own
    // coordinates to the scene's.
    const QPointF c = later->mapToScene(QPointF(later->width() / 2, later->height() / 2));
    QTest::mouseClick(&window(), Qt::LeftButton, {}, c.toPoint());
    EXPECT_FALSE(done.isFinished()); // the exit animation runs first
    ASSERT_TRUE(test::waitFor([&] { return done.isFinished(); }));
    // Waited for separately, as the item may outlive the completion of the future by a few events.
    ASSERT_TRUE(test::waitFor([&] { return overlay() == nullptr; }));
}

TEST_F(UpdateOverlayView, UpdateNowWithoutUpdaterOrAddressShowsTheToast)
{
    ASSERT_NE(loadRoot(QSize(1000, 800)), nullptr);
    // Neither an updater handler nor an address is present, so the button has nothing to start and
    // the toast is the expected answer.
    show(true);
    ASSERT_TRUE(entered());
    QQuickItem *now = inOverlay(u"updateNowButton"_s);
    const QPointF c = now->mapToScene(QPointF(now->width() / 2, now->height() / 2));
    QTest::mouseClick(&window(), Qt::LeftButton, {}, c.toPoint());
    ASSERT_TRUE(test::waitFor([] { return SnackbarQueue::instance().current() != nullptr; }));
    EXPECT_EQ(SnackbarQueue::instance().current()->view().messageText.text,
              u"The update link is not configured yet."_s);
    EXPECT_EQ(SnackbarQueue::instance().current()->view().titleText.text, u"Update unavailable"_s);
    EXPECT_NE(overlay(), nullptr);
    // The snackbar becomes current before it is open; the screenshot needs it open.
    ASSERT_TRUE(test::waitFor([] { return SnackbarQueue::instance().current()->isOpen(); }));
    screenshot(test::screenshotPath(u"update_toast"_s));
}

TEST_F(UpdateOverlayView, UpdateNowWithAHostUpdaterOpensNothing)
{
    ASSERT_NE(loadRoot(QSize(1000, 800)), nullptr);
    int asked = 0;
    channels.setHandler(kUpdatesChannel, [&](const MethodCall &) {
        ++asked;
        return Future<MethodResult>::ready(MethodResult::success(true));
    });
    // An address is given on purpose: that it stays unopened shows the host's updater took the
    // request, not that there was nothing to open.
    show(true, u"https://example.test/download"_s);
    ASSERT_TRUE(entered());
    QQuickItem *now = inOverlay(u"updateNowButton"_s);
    const QPointF c = now->mapToScene(QPointF(now->width() / 2, now->height() / 2));
    QTest::mouseClick(&window(), Qt::LeftButton, {}, c.toPoint());
    ASSERT_TRUE(test::waitFor([&] { return asked == 1; }));
    // The handler has been asked by now, so this watches for a late fallback to the address or the
    // toast.
    EXPECT_FALSE(test::waitFor(
        [&] { return !opened.isEmpty() || SnackbarQueue::instance().current() != nullptr; }, 400));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(SnackbarQueue::instance().current(), nullptr);
    EXPECT_NE(overlay(), nullptr);
}

} // namespace
