// Ids as one path segment: whatever they hold stays inside their segment, and the ids that
// servers resolve as path steps are refused.
#include "core/network/path_segment.h"

#include <gtest/gtest.h>

using namespace osvara::core;
using namespace Qt::StringLiterals;

namespace {

// An empty encoded means the id must be refused, which is a different outcome from an id that
// encodes to an empty string.
struct SegmentCase {
    QString id;
    std::optional<QString> encoded;
};

class PathSegment : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(PathSegment, EncodesOrRefuses)
{
    EXPECT_EQ(encodePathSegment(GetParam().id), GetParam().encoded) << GetParam().id.toStdString();
}

// Letters, digits and - . _ ~ pass as they are, and everything else shown becomes a percent
// escape, so 50% turns into 50%25. Dots are refused only when they are the whole id: a/../b is
// kept as a%2F..%2Fb because its slashes no longer split it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathSegment,
    ::testing::Values(SegmentCase{u"sess-1_a.b~c"_s, u"sess-1_a.b~c"_s},
                      SegmentCase{u"a/../b"_s, u"a%2F..%2Fb"_s},
                      SegmentCase{u"x?y=1#z"_s, u"x%3Fy%3D1%23z"_s}, SegmentCase{u"50%"_s, u"50%25"_s},
                      SegmentCase{u"a b"_s, u"a%20b"_s}, SegmentCase{u"a..b"_s, u"a..b"_s},
                      SegmentCase{u""_s, std::nullopt}, SegmentCase{u"."_s, std::nullopt},
                      SegmentCase{u".."_s, std::nullopt}),
    [](const auto &p) { return std::to_string(p.index); });

TEST(JoinPath, EverySegmentIsEncodedAndOneRefusalRefusesThePath)
{
    // The slash inside the id turns into %2F, so the path gains one segment and not two.
    EXPECT_EQ(joinPath(u"/devices/sessions"_s, {u"s/1"_s}),
              std::optional<QString>(u"/devices/sessions/s%2F1"_s));
    EXPECT_EQ(joinPath(u"/tasks"_s, {u"t-1"_s, u"runs"_s}), std::optional<QString>(u"/tasks/t-1/runs"_s));
    // One bad segment costs the whole path; a shortened /tasks/t-1 would address something else.
    EXPECT_EQ(joinPath(u"/tasks"_s, {u"t-1"_s, u".."_s}), std::nullopt);
}

} // namespace
