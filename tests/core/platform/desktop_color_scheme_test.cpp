// The desktop's colour scheme into the theme manager, over a stand-in settings portal: the answers a
// portal may give at start, its change signal, a late answer and no portal at all.
#include "core/platform/desktop_color_scheme.h"
#include "core/theme/qent_theme_manager.h"
#include "fake_desktop_settings_portal.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace osvara;
using namespace osvara::core;
using namespace Qt::StringLiterals;

namespace {

const QString appearance = u"org.freedesktop.appearance"_s;
const QString scheme = u"color-scheme"_s;

// The theme manager is one instance shared by the whole process, so it is reset before and after
// each test to keep a preference from leaking into the next one.
class ColorScheme : public ::testing::Test {
protected:
    void SetUp() override { QentThemeManager::instance().resetForTest(); }
    void TearDown() override
    {
        // The setting goes first, while the manager it was given is still as the test left it, so
        // that it cannot write into the manager after the reset.
        setting.reset();
        QentThemeManager::instance().resetForTest();
    }
    // Builds a new setting and starts it, replacing an earlier one. What the portal should answer
    // at start must be set before this call.
    void start(bool withPortal = true)
    {
        DesktopColorScheme::Services s;
        s.themes = &QentThemeManager::instance();
        if (withPortal)
            s.portal = portal;
        setting = std::make_unique<DesktopColorScheme>(s);
        setting->start();
    }
    // Empty means that the desktop states no preference, which is not the same as false for light.
    std::optional<bool> preference() const { return QentThemeManager::instance().desktopPrefersDark(); }

    // Shared with the setting, so that the portal outlives it and can still answer after the
    // setting is gone.
    std::shared_ptr<osvara::test::FakeDesktopSettingsPortal> portal =
        std::make_shared<osvara::test::FakeDesktopSettingsPortal>();
    std::unique_ptr<DesktopColorScheme> setting;
};

// One answer of the portal and the preference it must lead to; an empty prefersDark stands for no
// preference.
struct Answer {
    const char *name;
    std::optional<QVariant> value; // nothing: the portal has no such setting
    std::optional<bool> prefersDark;
};

class PortalAnswers : public ColorScheme, public ::testing::WithParamInterface<Answer> {};

TEST_P(PortalAnswers, AreReadIntoTheThemeManagerAtStart)
{
    const Answer a = GetParam();
    // Leaving the value unset makes the setting absent, which is another case than a value of an
    // unusable type.
    if (a.value)
        portal->set(appearance, scheme, *a.value);
    start();
    // Comparing the whole list shows that start() reads this one setting, once, and nothing else.
    EXPECT_EQ(portal->reads, QStringList{u"org.freedesktop.appearance/color-scheme"_s});
    EXPECT_EQ(preference(), a.prefersDark);
    EXPECT_EQ(setting->prefersDark(), a.prefersDark);
}

// Only whole-number types count, signed or unsigned: 1 is dark, 2 is light, anything else is no
// preference. The text 1, the flag true and the fraction 1.0 would all convert to 1, so the reader
// has to check the type and not just convert.
INSTANTIATE_TEST_SUITE_P(Schemes, PortalAnswers,
                         ::testing::Values(Answer{"absent", std::nullopt, std::nullopt},
                                           Answer{"noPreference", QVariant(0u), std::nullopt},
                                           Answer{"prefersDark", QVariant(1u), true},
                                           Answer{"prefersLight", QVariant(2u), false},
                                           Answer{"signedDark", QVariant(1), true},
                                           Answer{"signedLight", QVariant(qlonglong(2)), false},
                                           Answer{"unknownNumber", QVariant(3u), std::nullopt},
                                           Answer{"negative", QVariant(-1), std::nullopt},
                                           Answer{"text", QVariant(u"1"_s), std::nullopt},
                                           Answer{"flag", QVariant(true), std::nullopt},
                                           Answer{"fraction", QVariant(1.0), std::nullopt},
                                           Answer{"list", QVariant(QStringList{u"1"_s}), std::nullopt}),
                         [](const auto &entry) { return std::string(entry.param.name); });

TEST_F(ColorScheme, AChangeSignalMovesThePreference)
{
    portal->set(appearance, scheme, 2u);
    start();
    // Created after start(), so the signal for the first read is not counted.
    QSignalSpy changed(&QentThemeManager::instance(), &QentThemeManager::changed);
    EXPECT_EQ(preference(), std::optional<bool>(false));

    portal->change(appearance, scheme, 1u);
    EXPECT_EQ(preference(), std::optional<bool>(true));
    EXPECT_EQ(changed.size(), 1);
    // Other settings, of the same group or another, change nothing.
    portal->change(appearance, u"accent-color"_s, 2u);
    // The right key in the wrong group: both have to match.
    portal->change(u"org.gnome.desktop.interface"_s, scheme, 2u);
    EXPECT_EQ(preference(), std::optional<bool>(true));
    EXPECT_EQ(changed.size(), 1);
    // The same scheme again is no change.
    portal->change(appearance, scheme, 1u);
    EXPECT_EQ(changed.size(), 1);

    // From here the preference goes from dark to none, stays at none for the text, and then moves
    // to light. That adds two signals to the one above, which makes the three counted at the end.
    portal->change(appearance, scheme, 0u);
    EXPECT_EQ(preference(), std::nullopt);
    portal->change(appearance, scheme, u"dark"_s);
    EXPECT_EQ(preference(), std::nullopt);
    portal->change(appearance, scheme, 2u);
    EXPECT_EQ(preference(), std::optional<bool>(false));
    EXPECT_EQ(changed.size(), 3);
}

TEST_F(ColorScheme, WithoutAPortalNothingIsSaid)
{
    start(false);
    EXPECT_EQ(preference(), std::nullopt);
    // The portal exists but was not handed over, so a read in its list would mean the setting
    // found it some other way.
    EXPECT_TRUE(portal->reads.isEmpty());
}

TEST_F(ColorScheme, APortalThatAnswersLateStillDecides)
{
    // Holds answers back until answerHeld(), so start() returns before the setting has heard
    // anything.
    portal->holdAnswers = true;
    portal->set(appearance, scheme, 1u);
    start();
    EXPECT_EQ(preference(), std::nullopt);
    portal->answerHeld();
    EXPECT_EQ(preference(), std::optional<bool>(true));

    // An answer for a setting that is gone is dropped.
    QentThemeManager::instance().resetForTest();
    portal->holdAnswers = true;
    start();
    setting.reset();
    portal->answerHeld();
    // The portal still holds 1 from above, so an answer that got through would show here as true.
    EXPECT_EQ(preference(), std::nullopt);
}

} // namespace
