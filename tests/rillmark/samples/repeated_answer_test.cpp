#include "samples/repeated_answer.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rillmark::samples;

namespace {

TEST(RepeatedAnswer, NumberedPartsHeadEachCopyAndStopAtTheSize)
{
    EXPECT_EQ(RepeatedAnswer::numberedParts(u"Text."_s, 40),
              u"## Part 1\n\nText.\n\n## Part 2\n\nText.\n\n## P"_s);
    EXPECT_EQ(RepeatedAnswer::numberedParts(u"Text."_s, 0), QString());
    // The headings alone reach the size of an empty sample.
    EXPECT_EQ(RepeatedAnswer::numberedParts(QString(), 30), u"## Part 1\n\n\n\n## Part 2\n\n\n\n## P"_s);
}

TEST(RepeatedAnswer, RepeatedStopsAtTheSize)
{
    EXPECT_EQ(RepeatedAnswer::repeated(u"*a* `b`\n"_s, 20), u"*a* `b`\n*a* `b`\n*a* "_s);
    EXPECT_EQ(RepeatedAnswer::repeated(u"ab"_s, 4), u"abab"_s);
}

// A sample that could not be read gives an empty answer rather than a loop that never reaches the size.
TEST(RepeatedAnswer, AnEmptySampleGivesAnEmptyAnswer)
{
    EXPECT_TRUE(RepeatedAnswer::repeated(QString(), 1024).isEmpty());
}

} // namespace
