/*
 * Checks that the update delay variable ends up as "0" unless it already holds a value, and that a
 * value already there is left alone. The fixture saves and restores the variable, because the
 * environment belongs to the whole process.
 */
#include "app/window_update_delay.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <optional>

namespace {

struct IdleTimeCase {
    const char *name;
    std::optional<QByteArray> before;
    QByteArray after;
};

class AppWindowUpdateDelay : public testing::TestWithParam<IdleTimeCase> {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsSet(kName))
            _saved = qgetenv(kName);
    }
    void TearDown() override
    {
        if (_saved)
            qputenv(kName, *_saved);
        else
            qunsetenv(kName);
    }

    static constexpr const char *kName = "QT_QPA_UPDATE_IDLE_TIME";

private:
    // Empty means the variable was not set at all, which differs from being set to an empty
    // string; TearDown restores each state as it was.
    std::optional<QByteArray> _saved;
};

TEST_P(AppWindowUpdateDelay, IsZeroUnlessTheUserChoseOne)
{
    const IdleTimeCase &c = GetParam();
    if (c.before)
        qputenv(kName, *c.before);
    else
        qunsetenv(kName);

    osvara::app::deliverWindowUpdatesWithoutDelay();

    ASSERT_TRUE(qEnvironmentVariableIsSet(kName));
    EXPECT_EQ(qgetenv(kName), c.after);
}

// An empty value counts as no choice and becomes "0", while "5" and "16" stay as they are.
INSTANTIATE_TEST_SUITE_P(Cases, AppWindowUpdateDelay,
                         testing::Values(IdleTimeCase{"unset", std::nullopt, "0"},
                                         IdleTimeCase{"empty", QByteArray(""), "0"},
                                         IdleTimeCase{"usersDefault", QByteArray("5"), "5"},
                                         IdleTimeCase{"usersLonger", QByteArray("16"), "16"}),
                         [](const testing::TestParamInfo<IdleTimeCase> &param) { return param.param.name; });

} // namespace
