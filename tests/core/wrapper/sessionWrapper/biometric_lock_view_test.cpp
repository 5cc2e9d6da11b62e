// The biometric app lock through the real module, offscreen: when it locks, the one lock screen,
// unlocking with a fake sensor, and the rule that a lock this machine cannot lift is switched off.
#include "core/navigation/navigator_key.h"
#include "core/service/qentFingerPrint/qent_finger_print.h"
#include "core/toast/snackbar_controller.h"
#include "core/toast/snackbar_queue.h"
#include "core/wrapper/sessionWrapper/osvara_biometric_lock_manager.h"
#include "qml_test.h"
#include "session_env.h"
#include "wait.h"

#include <QQmlComponent>
#include <QQmlEngineExtensionPlugin>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(Osvara_SessionPlugin)

using namespace Qt::StringLiterals;
using namespace osvara;
using session::BiometricAuthType;
using session::OsvaraBiometricLockManager;
using session::QentFingerPrint;

namespace {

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
        return core::Future<core::Expected<bool, QString>>::ready(passes);
    }
    bool available = true;
    bool passes = true;
    int prompts = 0;
};

class BiometricLockViewTest : public test::QmlTest {
protected:
    void SetUp() override
    {
        QmlTest::SetUp();
        env = std::make_unique<test::SessionEnv>();
        sensor = std::make_shared<FakeSensor>();
        QentFingerPrint::instance().setLocalAuthentication(sensor);
        core::SnackbarQueue::instance().attachOverlay(&toastLayer);
        QQuickItem *frame = load("import QtQuick\nItem {}");
        ASSERT_TRUE(frame);
        key.attach(frame);
    }
    void TearDown() override
    {
        manager().dispose();
        QCoreApplication::processEvents();
        core::SnackbarQueue::instance().reset();
        core::SnackbarQueue::instance().detachOverlay(&toastLayer);
        QentFingerPrint::instance().setLocalAuthentication(
            std::make_shared<session::UnavailableLocalAuthentication>());
        QmlTest::TearDown();
        env.reset();
    }
    static OsvaraBiometricLockManager &manager() { return OsvaraBiometricLockManager::instance(); }
    static void enableLock()
    {
        core::QentStorage::instance().store(
            QentFingerPrint::settingsKey(BiometricAuthType::general),
            u"{\"isEnabled\":true,\"enabledAt\":null,\"supportedTypes\":[]}"_s);
    }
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
    ASSERT_TRUE(test::waitFor([] { return !QentFingerPrint::instance().isBiometricEnabled(); }));
}

TEST_F(BiometricLockViewTest, PausingLocksOnceAndAPassedCheckUnlocks)
{
    test::SessionEnv::cacheUser();
    enableLock();
    initialize();
    ASSERT_EQ(overlays(), 1); // the first refresh locks a signed-in, enabled session
    manager().unlock();
    QCoreApplication::processEvents();
    window().hide(); // minimised or hidden counts as paused
    QCoreApplication::processEvents();
    manager().handlePause();
    EXPECT_EQ(overlays(), 1);
    EXPECT_TRUE(manager().isLockEngaged());
    window().show();
    QCoreApplication::processEvents();
    EXPECT_EQ(overlays(), 1);
    auto *title = window().contentItem()->findChild<QQuickItem *>(u"biometricLockTitle"_s);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("text").toString(), u"Unlock Osvara"_s);
    EXPECT_EQ(sensor->prompts, 0); // the check waits for the button
    auto *button = window().contentItem()->findChild<QQuickItem *>(u"biometricUnlockButton"_s);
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
    component.setData("import QtQuick\nimport QtQuick.Templates as T\n"
                      "T.Popup { property int presses: 0; modal: true; padding: 0\n"
                      "  closePolicy: T.Popup.NoAutoClose\n"
                      "  background: Rectangle { color: '#0000FF' }\n"
                      "  contentItem: MouseArea { onPressed: presses += 1 } }",
                      QUrl(u"qrc:/covering_page.qml"_s));
    QQuickItem *frame = key.navigator();
    std::unique_ptr<QObject> page(
        component.createWithInitialProperties({{u"parent"_s, QVariant::fromValue(frame)},
                                               {u"width"_s, window().width()},
                                               {u"height"_s, window().height()}}));
    ASSERT_NE(page, nullptr) << component.errorString().toStdString();
    QMetaObject::invokeMethod(page.get(), "open");
    ASSERT_TRUE(test::waitFor([&] { return page->property("opened").toBool(); }));

    test::SessionEnv::cacheUser();
    enableLock();
    initialize();
    ASSERT_EQ(overlays(), 1);
    const QPoint corner(8, 8);
    const QImage frameImage = window().grabWindow();
    ASSERT_FALSE(frameImage.isNull());
    const qreal ratio = frameImage.devicePixelRatio();
    const QColor drawn =
        frameImage.pixelColor(QPoint(qRound(corner.x() * ratio), qRound(corner.y() * ratio)));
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
    ASSERT_TRUE(test::waitFor([] { return core::SnackbarQueue::instance().current() != nullptr; }));
    EXPECT_EQ(core::SnackbarQueue::instance().current()->view().messageText.text,
              u"General biometric authentication failed"_s);
    EXPECT_EQ(overlays(), 1);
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
    enableLock();
    manager().handlePause(); // no effect after dispose
    EXPECT_EQ(overlays(), 0);
}

} // namespace
