/*
 * Checks the cursor strings that give a timeline row its place, a time and an id joined by a bar:
 * first how two of them compare, then how one is built.
 */
#include "feature/chat/runtime/timeline_cursor.h"

#include <gtest/gtest.h>

using namespace osvara::chat;

namespace {

struct CursorCase {
    const char *candidate;
    const char *current;
    bool newer;
};

class TimelineCursorOrder : public ::testing::TestWithParam<CursorCase> {};

TEST_P(TimelineCursorOrder, ComparesByInstantThenId)
{
    const CursorCase c = GetParam();
    EXPECT_EQ(timeline_cursor::isAfter(QString::fromUtf8(c.candidate), QString::fromUtf8(c.current)), c.newer)
        << c.candidate << " vs " << c.current;
}

// Time decides before id: one second later wins even with a against z. An empty current loses even
// to an unreadable candidate, and an unreadable time loses to a readable one. Equal cursors are
// not newer. The last case differs by one microsecond, so comparing in whole milliseconds would
// let the ids decide and give false.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimelineCursorOrder,
    ::testing::Values(CursorCase{"2026-01-01T00:00:00.000Z|a", "", true},
                      CursorCase{"2026-01-01T00:00:01.000Z|a", "2026-01-01T00:00:00.000Z|z", true},
                      CursorCase{"2026-01-01T00:00:00.000Z|z", "2026-01-01T00:00:01.000Z|a", false},
                      CursorCase{"2026-01-01T00:00:00.000Z|b", "2026-01-01T00:00:00.000Z|a", true},
                      CursorCase{"2026-01-01T00:00:00.000Z|a", "2026-01-01T00:00:00.000Z|a", false},
                      CursorCase{"2026-01-01T00:00:00.000Z|a", "2026-01-01T00:00:00.000Z|b", false},
                      // same instant written in two zones
                      CursorCase{"2026-01-01T01:00:00.000+01:00|b", "2026-01-01T00:00:00.000Z|a", true},
                      CursorCase{"2026-01-01T00:00:00.000Z|a", "garbage|z", true},
                      CursorCase{"garbage|z", "2026-01-01T00:00:00.000Z|a", false},
                      CursorCase{"garbage|z", "", true},
                      CursorCase{"2026-01-01T00:00:00.000001Z|a", "2026-01-01T00:00:00.000Z|z", true}));

TEST(TimelineCursor, MakesTimeBarId)
{
    // Six fraction digits go in and must all come out again below.
    const auto t = ChatDateTime::parse(u"2026-03-04T05:06:07.123456Z");
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(timeline_cursor::make(*t, QStringLiteral("row-1")),
              QStringLiteral("2026-03-04T05:06:07.123456Z|row-1"));
}

} // namespace
