// The settings portal over D-Bus, against a stand-in portal on a private session bus: ReadOne, the
// older portal's Read, a setting the portal does not have, and SettingChanged into the motion
// policy.
#include "core/platform/dbus_settings_portal.h"
#include "core/platform/desktop_motion_setting.h"
#include "core/platform/motion_policy.h"
#include "fake_settings_portal.h"
#include "wait.h"

#include <QDBusConnection>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::core;
using namespace Qt::StringLiterals;

namespace {

// GNOME's setting is a flag, KDE's a factor; false in the first or zero in the second asks for
// reduced motion.
const QString gnome = u"org.gnome.desktop.interface"_s;
const QString animations = u"enable-animations"_s;
const QString kde = u"org.kde.kdeglobals.KDE"_s;
const QString factor = u"AnimationDurationFactor"_s;

// The parameter picks the portal's age: true for one with ReadOne, false for one that has only
// Read. Both must give the client the same values.
class SettingsPortalBus : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "No session bus: this suite runs under dbus-run-session";
    }
    // Turns the callback read into a plain return value by waiting for the answer. A read that is
    // never answered fails the test and returns an invalid variant, which is also what a missing
    // setting gives.
    QVariant readNow(DBusSettingsPortal &portal, const QString &group, const QString &key)
    {
        QObject context;
        std::optional<QVariant> answer;
        portal.read(group, key, &context, [&](const QVariant &v) { answer = v; });
        EXPECT_TRUE(test::waitFor([&] { return answer.has_value(); }));
        return answer.value_or(QVariant());
    }
};

TEST_P(SettingsPortalBus, ReadsASettingAndNothingForOneItLacks)
{
    test::FakeSettingsPortal server(GetParam());
    ASSERT_TRUE(server.start());
    server.set(gnome, animations, false);
    server.set(kde, factor, 0.5);
    DBusSettingsPortal portal(QDBusConnection::sessionBus());

    const QVariant enabled = readNow(portal, gnome, animations);
    // The type has to be checked as well, because an invalid variant also reads as false. It
    // further shows that the wrapping is gone, which is one layer deeper with the older portal.
    EXPECT_EQ(enabled.metaType(), QMetaType::fromType<bool>());
    EXPECT_FALSE(enabled.toBool());
    EXPECT_DOUBLE_EQ(readNow(portal, kde, factor).toDouble(), 0.5);
    // The portal's NotFound error reaches the caller as an invalid variant and not as a missing
    // answer.
    EXPECT_FALSE(readNow(portal, gnome, u"no-such-setting"_s).isValid());
}

TEST_P(SettingsPortalBus, TheDesktopsChangesReachThePolicy)
{
    test::FakeSettingsPortal server(GetParam());
    ASSERT_TRUE(server.start());
    server.set(gnome, animations, true);
    MotionPolicy policy;
    DesktopMotionSetting::Services s;
    s.policy = &policy;
    s.portal = std::make_shared<DBusSettingsPortal>(QDBusConnection::sessionBus());
    DesktopMotionSetting setting(s);
    setting.start();
    EXPECT_FALSE(policy.reducedMotion());

    // The signal crosses the bus from another thread, so each change is waited for and not checked
    // at once.
    server.change(gnome, animations, false);
    ASSERT_TRUE(test::waitFor([&] { return policy.reducedMotion(); }));
    server.change(gnome, animations, true);
    ASSERT_TRUE(test::waitFor([&] { return !policy.reducedMotion(); }));
    // GNOME's animations were just turned back on, so it is KDE's zero factor alone that reduces
    // motion here.
    server.change(kde, factor, 0.0);
    ASSERT_TRUE(test::waitFor([&] { return policy.reducedMotion(); }));
}

INSTANTIATE_TEST_SUITE_P(Portals, SettingsPortalBus, ::testing::Values(true, false),
                         [](const auto &entry) { return entry.param ? "readOne" : "olderRead"; });

TEST(SettingsPortalMissing, WithoutAPortalOnTheBusAnimationsAreOn)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "No session bus: this suite runs under dbus-run-session";
    MotionPolicy policy;
    // Set to the opposite first, so that the false below can only come from start() writing it.
    policy.setReducedMotion(true);
    DesktopMotionSetting::Services s;
    s.policy = &policy;
    s.portal = std::make_shared<DBusSettingsPortal>(QDBusConnection::sessionBus());
    DesktopMotionSetting setting(s);
    setting.start();
    EXPECT_FALSE(policy.reducedMotion());
}

} // namespace
