/*
 * Checks where an entry animation picks up when part of its time has already passed, as opacity,
 * remaining rise and remaining time.
 */
#include "auth/auth_page_entry.h"

#include <gtest/gtest.h>

using osvara::auth::AuthEntryStart;

namespace {

struct EntryCase {
    const char *name;
    qint64 headStartMs;
    int durationMs;
    AuthEntryStart expected;
};

class AuthEntryStartTest : public testing::TestWithParam<EntryCase> {};

TEST_P(AuthEntryStartTest, TheEntryRunsOnFromItsHeadStart)
{
    const EntryCase &c = GetParam();
    const AuthEntryStart start = AuthEntryStart::after(c.headStartMs, c.durationMs);
    EXPECT_DOUBLE_EQ(start.opacity, c.expected.opacity);
    EXPECT_DOUBLE_EQ(start.rise, c.expected.rise);
    EXPECT_EQ(start.durationMs, c.expected.durationMs);
}

// Halfway, 130 of 260 ms have passed: opacity is 0.5, rise is 0.125 (0.5 cubed), and 130 ms
// remain. A negative head start counts as none, one past the end gives the finished state, and so
// does a zero duration.
INSTANTIATE_TEST_SUITE_P(Cases, AuthEntryStartTest,
                         testing::Values(EntryCase{"wholeEntry", 0, 260, {0.0, 1.0, 260}},
                                         EntryCase{"halfway", 130, 260, {0.5, 0.125, 130}},
                                         EntryCase{"overBeforeThePage", 900, 260, {1.0, 0.0, 0}},
                                         EntryCase{"clockBehind", -40, 240, {0.0, 1.0, 240}},
                                         EntryCase{"noEntry", 50, 0, {1.0, 0.0, 0}}),
                         [](const auto &entry) { return std::string(entry.param.name); });

} // namespace
