/*
 * Checks how the stored theme choice is parsed and how the theme manager loads it. Parsing is
 * tested as a pure function over a table, and loading runs against the storage and manager
 * singletons. Both singletons outlive a test, so the fixture opens a database in a temporary
 * directory and resets the manager around each test. A value has to be stored before initialize()
 * is called, and the result is read after its future has finished.
 */
#include "core/storage/qent_storage.h"
#include "core/theme/qent_theme_manager.h"
#include "core/theme/theme_keys.h"
#include "wait.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace osvara::core;

// Waits for the future to finish. A fatal assertion leaves just this function, so after a timeout
// the calling test still runs its remaining lines.
void settle(Future<Done> f)
{
    ASSERT_TRUE(osvara::test::waitFor([&] { return f.isFinished(); }));
}

namespace {

// An empty stored means that no value was saved; an empty option means that the text names no
// valid choice.
struct ParseCase {
    std::optional<QString> stored;
    std::optional<ThemeModeOption> option;
};

void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << (c.stored ? c.stored->toStdString() : std::string("<none>"));
}

class ThemeModeParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ThemeModeParseTest, StoredTextToOption)
{
    EXPECT_EQ(parseThemeModeOption(GetParam().stored), GetParam().option);
}

// Three outcomes are kept apart: nothing stored gives dark, text that is not a number (the empty
// string included) gives system, and a number outside 0 to 2 gives no option.
INSTANTIATE_TEST_SUITE_P(Cases, ThemeModeParseTest,
                         ::testing::Values(ParseCase{std::nullopt, ThemeModeOption::dark},
                                           ParseCase{QStringLiteral("0"), ThemeModeOption::system},
                                           ParseCase{QStringLiteral("1"), ThemeModeOption::light},
                                           ParseCase{QStringLiteral("2"), ThemeModeOption::dark},
                                           ParseCase{QStringLiteral("bright"), ThemeModeOption::system},
                                           ParseCase{QStringLiteral(""), ThemeModeOption::system},
                                           ParseCase{QStringLiteral("7"), std::nullopt},
                                           ParseCase{QStringLiteral("-1"), std::nullopt}));

TEST(ThemeModeTest, OptionMapsToFrameMode)
{
    EXPECT_EQ(themeModeFor(ThemeModeOption::system), ThemeMode::system);
    EXPECT_EQ(themeModeFor(ThemeModeOption::light), ThemeMode::light);
    EXPECT_EQ(themeModeFor(ThemeModeOption::dark), ThemeMode::dark);
}

class QentThemeManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(
            QentStorage::instance().initializeDataBase(dir.filePath(QStringLiteral("kv.db"))).hasValue());
        // The previous test may have left another option in the shared manager, and the tests
        // below expect to start from dark.
        QentThemeManager::instance().resetForTest();
    }
    void TearDown() override
    {
        QentThemeManager::instance().resetForTest();
        QentStorage::instance().close();
    }
    // Destroyed after TearDown has run, so the storage is closed before its directory is removed.
    QTemporaryDir dir;
};

TEST_F(QentThemeManagerTest, DarkUntilLoadedThenTheStoredChoice)
{
    QentStorage::instance().store(theme_keys::appThemeMode, QStringLiteral("1"));
    auto &m = QentThemeManager::instance();
    EXPECT_EQ(m.option(), ThemeModeOption::dark);
    int changes = 0;
    // The manager outlives this test, so the connection is tied to ctx. Being declared after
    // changes, ctx is destroyed first and disconnects the lambda before its counter goes away.
    QObject ctx;
    QObject::connect(&m, &QentThemeManager::changed, &ctx, [&] { ++changes; });
    Future<Done> loading = m.initialize();
    EXPECT_FALSE(loading.isFinished());
    EXPECT_EQ(m.option(), ThemeModeOption::dark); // nothing changes before the next turn
    settle(loading);
    EXPECT_EQ(m.option(), ThemeModeOption::light);
    EXPECT_EQ(changes, 1);
}

TEST_F(QentThemeManagerTest, OutOfRangeStaysDarkAndNothingStoredStaysDark)
{
    auto &m = QentThemeManager::instance();
    settle(m.initialize());
    EXPECT_EQ(m.option(), ThemeModeOption::dark);
    // Dark is reached by two routes: nothing stored parses to dark, while 7 parses to no option
    // and leaves the manager on dark.
    QentStorage::instance().store(theme_keys::appThemeMode, QStringLiteral("7"));
    settle(m.initialize());
    EXPECT_EQ(m.option(), ThemeModeOption::dark);
}

// Uses no fixture, so no database is opened here. The storage is closed first in case something
// else left it open, and initialize() must still finish.
TEST(QentThemeManagerClosedStoreTest, UnopenedStorageKeepsDark)
{
    QentStorage::instance().close();
    QentThemeManager::instance().resetForTest();
    settle(QentThemeManager::instance().initialize());
    EXPECT_EQ(QentThemeManager::instance().option(), ThemeModeOption::dark);
}

} // namespace
