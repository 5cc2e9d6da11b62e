// The desktop's reduced-motion setting into the motion policy, over a stand-in settings portal:
// GNOME's and KDE's settings as read at start, their change signals, the environment's override,
// a portal that answers late, and no portal at all.
#include "core/platform/dbus_settings_portal.h"
#include "core/platform/desktop_motion_setting.h"
#include "core/platform/motion_policy.h"
#include "fake_desktop_settings_portal.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QHash>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace osvara;
using namespace osvara::core;
using namespace Qt::StringLiterals;

namespace {

// GNOME states a flag and KDE a factor for the length of animations, so the two need different
// rules to become one yes or no.
const QString gnome = u"org.gnome.desktop.interface"_s;
const QString animations = u"enable-animations"_s;
const QString kde = u"org.kde.kdeglobals.KDE"_s;
const QString factor = u"AnimationDurationFactor"_s;

class MotionSetting : public ::testing::Test {
protected:
    // Declared before the setting and so destroyed after it, because the setting keeps a pointer
    // to the policy.
    MotionPolicy policy;
    std::shared_ptr<osvara::test::FakeDesktopSettingsPortal> portal =
        std::make_shared<osvara::test::FakeDesktopSettingsPortal>();
    std::unique_ptr<DesktopMotionSetting> setting;

    // Creates and starts a setting on the fixture's policy, replacing any earlier one. Values
    // meant for the first read must be in the portal before this.
    void start(const QString &userOverride = {}, bool withPortal = true)
    {
        DesktopMotionSetting::Services s;
        s.policy = &policy;
        if (withPortal)
            s.portal = portal;
        s.userOverride = userOverride;
        setting = std::make_unique<DesktopMotionSetting>(s);
        setting->start();
    }
};

// One desktop's two settings and the outcome; an empty value means that the portal does not have
// the setting.
struct Desktop {
    const char *name;
    std::optional<QVariant> animationsEnabled;
    std::optional<QVariant> durationFactor;
    bool reduced;
};

class DesktopSettings : public MotionSetting, public ::testing::WithParamInterface<Desktop> {};

TEST_P(DesktopSettings, AreReadIntoThePolicyAtStart)
{
    const Desktop d = GetParam();
    if (d.animationsEnabled)
        portal->set(gnome, animations, *d.animationsEnabled);
    if (d.durationFactor)
        portal->set(kde, factor, *d.durationFactor);
    start();
    EXPECT_EQ(policy.reducedMotion(), d.reduced);
    EXPECT_EQ(setting->reducedMotion(), d.reduced);
    // Both settings are read whichever desktop is running, as nothing tells the code which one it
    // is.
    EXPECT_TRUE(portal->reads.contains(gnome + u"/enable-animations"_s));
    EXPECT_TRUE(portal->reads.contains(kde + u"/AnimationDurationFactor"_s));
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, DesktopSettings,
    ::testing::Values(Desktop{"neitherSetting", std::nullopt, std::nullopt, false},
                      Desktop{"gnomeAnimationsOff", QVariant(false), std::nullopt, true},
                      Desktop{"gnomeAnimationsOn", QVariant(true), std::nullopt, false},
                      Desktop{"gnomeAsText", QVariant(u"false"_s), std::nullopt, true},
                      Desktop{"kdeFactorZero", std::nullopt, QVariant(0.0), true},
                      Desktop{"kdeFactorZeroAsText", std::nullopt, QVariant(u"0"_s), true},
                      Desktop{"kdeFactorHalf", std::nullopt, QVariant(0.5), false},
                      Desktop{"kdeFactorOneAsText", std::nullopt, QVariant(u"1.0"_s), false},
                      Desktop{"kdeFactorUnreadable", std::nullopt, QVariant(u"fast"_s), false},
                      Desktop{"gnomeOnKdeZero", QVariant(true), QVariant(0.0), true}),
    [](const auto &entry) { return std::string(entry.param.name); });

TEST_F(MotionSetting, AChangeSignalFlipsThePolicy)
{
    portal->set(gnome, animations, true);
    start();
    // Watches only what follows start(), so the count at the end covers the changes alone.
    QSignalSpy changed(&policy, &MotionPolicy::reducedMotionChanged);
    EXPECT_FALSE(policy.reducedMotion());

    portal->change(gnome, animations, false);
    EXPECT_TRUE(policy.reducedMotion());
    EXPECT_EQ(changed.size(), 1);
    // Another setting of the same group changes nothing.
    portal->change(gnome, u"gtk-theme"_s, u"Adwaita"_s);
    EXPECT_TRUE(policy.reducedMotion());
    portal->change(gnome, animations, true);
    EXPECT_FALSE(policy.reducedMotion());

    // GNOME's animations are on again by now, so this step shows KDE's factor working by itself.
    portal->change(kde, factor, 0.0);
    EXPECT_TRUE(policy.reducedMotion());
    portal->change(kde, factor, 1.0);
    EXPECT_FALSE(policy.reducedMotion());
    // Two flips from GNOME's flag and two from KDE's factor; the theme change in between adds
    // none.
    EXPECT_EQ(changed.size(), 4);
}

TEST_F(MotionSetting, TheEnvironmentOverrideWins)
{
    portal->set(gnome, animations, true);
    // The portal says that animations are on, so the reduced motion below can only come from the
    // override.
    start(u"1"_s);
    EXPECT_TRUE(policy.reducedMotion());
    // Changes that arrive later must not undo the override either.
    portal->change(gnome, animations, true);
    portal->change(kde, factor, 1.0);
    EXPECT_TRUE(policy.reducedMotion());

    MotionPolicy other;
    // Now the portal asks for reduced motion, so the override of 0 is tested against a desktop
    // that says the opposite.
    portal->set(gnome, animations, false);
    DesktopMotionSetting::Services s;
    s.policy = &other;
    s.portal = portal;
    s.userOverride = u"0"_s;
    DesktopMotionSetting animated(s);
    animated.start();
    EXPECT_FALSE(other.reducedMotion());

    // Anything else leaves the desktop in charge.
    MotionPolicy third;
    s.policy = &third;
    s.userOverride = u"maybe"_s;
    DesktopMotionSetting desktop(s);
    desktop.start();
    // The portal still has animations off, and a value that is neither 1 nor 0 lets that through.
    EXPECT_TRUE(third.reducedMotion());
}

TEST_F(MotionSetting, WithoutAPortalAnimationsAreOn)
{
    start({}, false);
    EXPECT_FALSE(policy.reducedMotion());

    // The session bus's portal class without a bus answers at once with nothing.
    MotionPolicy viaBus;
    DesktopMotionSetting::Services s;
    s.policy = &viaBus;
    // No connection was ever opened under this name, so the portal gets one that is not connected.
    s.portal = std::make_shared<DBusSettingsPortal>(QDBusConnection(u"osvara-test-no-bus"_s));
    // Starts from reduced motion, so the false below proves that start() wrote the empty answer's
    // result into the policy.
    viaBus.setReducedMotion(true);
    DesktopMotionSetting bus(s);
    bus.start();
    EXPECT_FALSE(viaBus.reducedMotion());
}

TEST_F(MotionSetting, APortalThatAnswersLateStillDecides)
{
    portal->holdAnswers = true;
    portal->set(gnome, animations, false);
    start();
    // Until the answer arrives, motion is not reduced; start() does not wait for it.
    EXPECT_FALSE(policy.reducedMotion());
    portal->answerHeld();
    EXPECT_TRUE(policy.reducedMotion());

    // An answer for a setting that is gone is dropped.
    portal->holdAnswers = true;
    // Replaces the running setting with one whose reads are held back.
    start();
    setting.reset();
    // The answers arrive after their setting was destroyed. The test passes if this call runs
    // through, so a read's callback has to be tied to the lifetime of the setting that asked.
    portal->answerHeld();
    SUCCEED();
}

TEST(DBusSettingsPortalValues, AreTakenOutOfTheirVariants)
{
    // One layer is what ReadOne and the change signal carry, two layers are what the older Read
    // returns.
    const QVariant once = QVariant::fromValue(QDBusVariant(false));
    const QVariant twice = QVariant::fromValue(QDBusVariant(once));
    // Had a layer been left, the type would still be QDBusVariant, so the type is checked before
    // the value.
    EXPECT_EQ(DBusSettingsPortal::unwrapped(twice).metaType(), QMetaType::fromType<bool>());
    EXPECT_FALSE(DBusSettingsPortal::unwrapped(twice).toBool());
    // A value without any wrapping comes back as it is.
    EXPECT_EQ(DBusSettingsPortal::unwrapped(QVariant(0.5)).toDouble(), 0.5);
}

} // namespace
