// The biometric app lock through the real module, offscreen: when it locks, the one lock screen,
// unlocking with a fake sensor, the rule that a lock this machine cannot lift is switched off, and
// the screen's colours over a page of either theme.
#include "core/navigation/navigator_key.h"
#include "core/service/qentFingerPrint/qent_finger_print.h"
#include "core/theme/app_colors.h"
#include "core/theme/color_tokens.h"
#include "core/toast/snackbar_controller.h"
#include "core/toast/snackbar_queue.h"
#include "core/wrapper/sessionWrapper/osvara_biometric_lock_manager.h"
#include "qml_test.h"
#include "session_env.h"
#include "theme_pixels.h"
#include "wait.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngineExtensionPlugin>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// A statically linked QML plugin has to be referenced like this, or the engine can't find the
// module's types.
Q_IMPORT_QML_PLUGIN(Osvara_SessionPlugin)

using namespace Qt::StringLiterals;
using namespace osvara;
using session::BiometricAuthType;
using session::OsvaraBiometricLockManager;
using session::QentFingerPrint;

namespace {

// A sensor whose answers the test sets. The count of prompts lets a test tell a lock lifted by a
// check from one lifted in code, and show that no check starts on its own.
class FakeSensor : public session::LocalAuthentication {
public:
    bool canCheckBiometrics() override { return available; }
    bool isDeviceSupported() override { return available; }
    QList<session::BiometricKind> availableBiometrics() override
    {
        return {session::BiometricKind::fingerprint};
    }
    core::Future<core::Expected<bool, QString>> authenticate(const QString &) override
    {
        ++prompts;
        // A refused check is the value false inside a successful result, not an error, and the
        // future is ready at once.
        return core::Future<core::Expected<bool, QString>>::ready(passes);
    }
    bool available = true;
    bool passes = true;
    int prompts = 0;
};

// Gives each test its own session environment, fake sensor and toast layer, and an empty page that
// the navigator key points to. The manager isn't started here: a test first chooses the user, the
// setting and the sensor's answers, then calls initialize, since the first refresh acts on them.
class BiometricLockViewTest : public test::QmlTest {
protected:
    void SetUp() override
    {
        QmlTest::SetUp();
        env = std::make_unique<test::SessionEnv>();
        sensor = std::make_shared<FakeSensor>();
        QentFingerPrint::instance().setLocalAuthentication(sensor);
        core::SnackbarQueue::instance().attachOverlay(&toastLayer);
        QQuickItem *frame = load("import QtQuick\nRectangle {}");
        ASSERT_TRUE(frame);
        key.attach(frame);
    }
    void TearDown() override
    {
        // The manager goes first and pending events run while the window, the toast layer and the
        // environment still exist; env is released last.
        manager().dispose();
        QCoreApplication::processEvents();
        core::SnackbarQueue::instance().reset();
        core::SnackbarQueue::instance().detachOverlay(&toastLayer);
        // The singleton outlives the test, so the fake is replaced here and can't answer for a
        // later one.
        QentFingerPrint::instance().setLocalAuthentication(
            std::make_shared<session::UnavailableLocalAuthentication>());
        QmlTest::TearDown();
        env.reset();
    }
    static OsvaraBiometricLockManager &manager() { return OsvaraBiometricLockManager::instance(); }
    // Writes the stored setting directly, without asking the sensor, so a test can have the lock
    // enabled on a machine whose sensor is unavailable. Call it before the initialize or pause
    // that should see it.
    static void enableLock()
    {
        core::QentStorage::instance().store(
            QentFingerPrint::settingsKey(BiometricAuthType::general),
            u"{\"isEnabled\":true,\"enabledAt\":null,\"supportedTypes\":[]}"_s);
    }
    // Counts the overlays among the direct children of the window's content item. A second lock
    // screen stacked exactly on the first would look the same to a user but gives 2 here.
    int overlays()
    {
        int n = 0;
        for (QQuickItem *child : window().contentItem()->childItems())
            n += child->objectName() == u"biometricLockOverlay"_s;
        return n;
    }
    void initialize()
    {
        manager().initialize(&key);
        QCoreApplication::processEvents(); // the first refresh runs after the first frame
    }

    std::unique_ptr<test::SessionEnv> env;
    std::shared_ptr<FakeSensor> sensor;
    core::NavigatorKey key;
    QObject toastLayer;
};

TEST_F(BiometricLockViewTest, SignedOutOrSettingOffNeverLocks)
{
    enableLock(); // but nobody is signed in
    initialize();
    manager().handlePause();
    manager().handleResume();
    EXPECT_EQ(overlays(), 0);
    // Now the other condition is missing: a user is cached, but the setting is deleted, so the
    // pause must again show nothing.
    test::SessionEnv::cacheUser();
    core::QentStorage::instance().deleteKey(QentFingerPrint::settingsKey(BiometricAuthType::general));
    manager().handlePause();
    EXPECT_EQ(overlays(), 0);
    EXPECT_FALSE(manager().isLockEngaged());
}

TEST_F(BiometricLockViewTest, EnabledButUnavailableTurnsTheSettingOffAndShowsNothing)
{
    sensor->available = false;
    test::SessionEnv::cacheUser();
    enableLock();
    initialize();
    EXPECT_EQ(overlays(), 0);
    // The setting may be switched off later than the refresh that found no sensor, so this polls
    // instead of checking once.
    ASSERT_TRUE(test::waitFor([] { return !QentFingerPrint::instance().isBiometricEnabled(); }));
}

TEST_F(BiometricLockViewTest, PausingLocksOnceAndAPassedCheckUnlocks)
{
    test::SessionEnv::cacheUser();
    enableLock();
    initialize();
    ASSERT_EQ(overlays(), 1); // the first refresh locks a signed-in, enabled session
    // Lifts the first lock without a check, so the prompt count is still 0 when the second lock
    // appears and the single prompt at the end belongs to the button.
    manager().unlock();
    QCoreApplication::processEvents();
    window().hide(); // minimised or hidden counts as paused
    QCoreApplication::processEvents();
    // Hiding the window has already counted as a pause, so this is a second pause under the same
    // lock and must not add another overlay.
    manager().handlePause();
    EXPECT_EQ(overlays(), 1);
    EXPECT_TRUE(manager().isLockEngaged());
    // Coming back must neither lift the lock nor stack a second one; only a passed check removes
    // it here.
    window().show();
    QCoreApplication::processEvents();
    EXPECT_EQ(overlays(), 1);
    auto *title = window().contentItem()->findChild<QQuickItem *>(u"biometricLockTitle"_s);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("text").toString(), u"Unlock Osvara"_s);
    EXPECT_EQ(sensor->prompts, 0); // the check waits for the button
    auto *button = window().contentItem()->findChild<QQuickItem *>(u"biometricUnlockButton"_s);
    // Emits the button's signal by name, so this doesn't depend on where the button lies. The
    // overlay goes only after the result arrives, hence the wait.
    QMetaObject::invokeMethod(button, "clicked");
    ASSERT_TRUE(test::waitFor([&] { return overlays() == 0; }));
    EXPECT_EQ(sensor->prompts, 1);
    EXPECT_FALSE(manager().isLockEngaged());
}

// A page or toast open in the window's popup layer stays under the lock screen: drawn dimmed
// beneath it and never reached by a click.
TEST_F(BiometricLockViewTest, TheLockScreenCoversWhatOpensAsAPopup)
{
    QQmlComponent component(&engine());
    // The page is pure blue so that a pixel shows whether it is covered, and it counts the presses
    // that reach it. NoAutoClose keeps it open, so a count of 0 can't come from the popup having
    // closed first.
    component.setData("import QtQuick\nimport QtQuick.Templates as T\n"
                      "T.Popup { property int presses: 0; modal: true; padding: 0\n"
                      "  closePolicy: T.Popup.NoAutoClose\n"
                      "  background: Rectangle { color: '#0000FF' }\n"
                      "  contentItem: MouseArea { onPressed: presses += 1 } }",
                      QUrl(u"qrc:/covering_page.qml"_s));
    QQuickItem *frame = key.navigator();
    // A popup can open only when its parent item is in a window, so the parent is passed at
    // creation. The page is declared after the component and is therefore destroyed before it.
    std::unique_ptr<QObject> page(
        component.createWithInitialProperties({{u"parent"_s, QVariant::fromValue(frame)},
                                               {u"width"_s, window().width()},
                                               {u"height"_s, window().height()}}));
    ASSERT_NE(page, nullptr) << component.errorString().toStdString();
    QMetaObject::invokeMethod(page.get(), "open");
    // Waiting for opened makes sure the page is already in the popup layer when the lock arrives,
    // which is the order under test.
    ASSERT_TRUE(test::waitFor([&] { return page->property("opened").toBool(); }));

    test::SessionEnv::cacheUser();
    enableLock();
    initialize();
    ASSERT_EQ(overlays(), 1);
    const QPoint corner(8, 8);
    const QImage frameImage = window().grabWindow();
    ASSERT_FALSE(frameImage.isNull());
    // The grabbed image is in device pixels while corner is in window coordinates: at a ratio of
    // 2, point (8, 8) is pixel (16, 16).
    const qreal ratio = frameImage.devicePixelRatio();
    const QColor drawn =
        frameImage.pixelColor(QPoint(qRound(corner.x() * ratio), qRound(corner.y() * ratio)));
    // The bare page has a blue of 255, so a value under 128 means that something dark is drawn
    // over it.
    EXPECT_LT(drawn.blue(), 128) << "the page is drawn over the lock screen";
    QTest::mouseClick(&window(), Qt::LeftButton, {}, corner);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->property("presses").toInt(), 0);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(BiometricLockViewTest, FailedCheckKeepsTheScreenAndSaysWhy)
{
    test::SessionEnv::cacheUser();
    enableLock();
    sensor->passes = false;
    initialize();
    ASSERT_EQ(overlays(), 1);
    auto *button = window().contentItem()->findChild<QQuickItem *>(u"biometricUnlockButton"_s);
    QMetaObject::invokeMethod(button, "clicked");
    // The toast marks the end of the failed check. Without this wait, the overlay and button
    // checks below could pass before the result had arrived.
    ASSERT_TRUE(test::waitFor([] { return core::SnackbarQueue::instance().current() != nullptr; }));
    EXPECT_EQ(core::SnackbarQueue::instance().current()->view().messageText.text,
              u"General biometric authentication failed"_s);
    EXPECT_EQ(overlays(), 1);
    // The button has to be usable again, or a user whose check failed once could not try another
    // time.
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(BiometricLockViewTest, TurningTheLockOffAndRefreshingRemovesTheScreen)
{
    test::SessionEnv::cacheUser();
    enableLock();
    initialize();
    ASSERT_EQ(overlays(), 1);
    core::QentStorage::instance().deleteKey(QentFingerPrint::settingsKey(BiometricAuthType::general));
    manager().refresh();
    ASSERT_TRUE(test::waitFor([&] { return overlays() == 0; }));
    manager().dispose();
    // The user is still cached and the setting is on again, so both conditions for a lock hold;
    // only the dispose before it keeps the pause from showing a screen.
    enableLock();
    manager().handlePause(); // no effect after dispose
    EXPECT_EQ(overlays(), 0);
}

TEST_F(BiometricLockViewTest, TheScreenWearsTheDarkTokensAndStaysReadableOverEitherTheme)
{
    struct Case {
        const char *name;
        bool darkPage;
    };
    const Case cases[] = {{"light", false}, {"dark", true}};
    // The same dark token set is expected over both pages: the lock screen keeps its own colours
    // whatever theme lies behind it.
    const core::ColorTokens &tokens = core::ColorTokens::of(true);
    test::SessionEnv::cacheUser();
    enableLock();
    initialize();
    ASSERT_EQ(overlays(), 1);
    auto *overlay = window().contentItem()->findChild<QQuickItem *>(u"biometricLockOverlay"_s);
    auto *title = window().contentItem()->findChild<QQuickItem *>(u"biometricLockTitle"_s);
    auto *message = window().contentItem()->findChild<QQuickItem *>(u"biometricLockMessage"_s);
    auto *button = window().contentItem()->findChild<QQuickItem *>(u"biometricUnlockButton"_s);
    auto *label = window().contentItem()->findChild<QQuickItem *>(u"biometricUnlockLabel"_s);
    ASSERT_TRUE(overlay && title && message && button && label);
    // Read as the eight-bit colours QML holds.
    EXPECT_EQ(overlay->property("color").value<QColor>().rgba(), tokens.shade68.rgba());
    EXPECT_EQ(title->property("color").value<QColor>().rgba(), tokens.neutral100.rgba());
    EXPECT_EQ(message->property("color").value<QColor>().rgba(), tokens.veil70.rgba());
    EXPECT_EQ(label->property("color").value<QColor>().rgba(), tokens.neutral8.rgba());
    QDir().mkpath(u"theme_fixtures"_s);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QColor page = core::AppColors::getThemeColor(c.darkPage).background;
        // Relies on the page from SetUp being the first child, below the overlay. Recolouring it
        // changes the theme behind the same lock screen without locking again.
        window().contentItem()->childItems().first()->setProperty("color", page);
        QCoreApplication::processEvents();
        const QImage frame = window().grabWindow();
        // The dim over the page, beside the column.
        const QColor dim = test::pixelOf(frame, overlay, {4, 4});
        // The expected colour is the translucent shade68 blended over this page's background; the
        // distance of 2 leaves room for rounding in the blend.
        EXPECT_LE(test::channelDistance(dim, test::over(tokens.shade68, page)), 2)
            << dim.name().toStdString();
        // Lightness runs from 0 to 255, so the dim has to stay in the darker half even over the
        // light page.
        EXPECT_LT(dim.lightness(), 128) << dim.name().toStdString();
        for (QQuickItem *text : {title, message}) {
            // Glyph edges are blended with what lies behind them, so the contrast is taken from
            // the strongest ink in the item.
            const QColor ink = test::strongestInk(frame, text, dim);
            EXPECT_GE(test::contrast(ink, dim), 4.5)
                << ink.name().toStdString() << " on " << dim.name().toStdString();
        }
        // Sampled near the left edge at half height, where the label must not reach, or its ink
        // would be read as the fill.
        const QColor fill = test::pixelOf(frame, button, {6, button->height() / 2});
        EXPECT_LE(test::channelDistance(fill, tokens.neutral96), 1) << fill.name().toStdString();
        // The label lies on the button, so its contrast is measured against the fill and not
        // against the dim.
        const QColor ink = test::strongestInk(frame, label, fill);
        EXPECT_GE(test::contrast(ink, fill), 4.5)
            << ink.name().toStdString() << " on " << fill.name().toStdString();
        EXPECT_TRUE(screenshot(u"theme_fixtures/lock_screen_"_s + QString::fromUtf8(c.name) + u".png"_s));
    }
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

} // namespace
