#include "app/demo_mode.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using osvara::app::demoOptionsFromArguments;

namespace {

TEST(DemoOptions, NoDemoWithoutTheFlag)
{
    EXPECT_FALSE(demoOptionsFromArguments({u"osvara"_s}).has_value());
    EXPECT_FALSE(demoOptionsFromArguments({u"osvara"_s, u"--demo-exit"_s, u"--demo-chunk=20"_s}).has_value());
    EXPECT_FALSE(demoOptionsFromArguments({u"osvara"_s, u"--demo="_s}).has_value());
}

TEST(DemoOptions, ReadsTheNameTheExitAndTheStreamSettings)
{
    const auto options = demoOptionsFromArguments({u"osvara"_s, u"--demo=markdown-stream"_s, u"--demo-exit"_s,
                                                   u"--demo-chunk=20"_s, u"--demo-rate=30"_s,
                                                   u"--demo-plain-code"_s, u"--demo-answer=table"_s});
    ASSERT_TRUE(options.has_value());
    EXPECT_TRUE(options->plainCode);
    EXPECT_EQ(options->answer, u"table"_s);
    EXPECT_EQ(options->name, u"markdown-stream"_s);
    EXPECT_TRUE(options->exitWhenDone);
    EXPECT_EQ(options->chunkSize, 20);
    EXPECT_EQ(options->chunksPerSecond, 30);
}

TEST(DemoOptions, BadNumbersKeepTheDefaults)
{
    const auto options = demoOptionsFromArguments(
        {u"osvara"_s, u"--demo=markdown-stream"_s, u"--demo-chunk=0"_s, u"--demo-rate=fast"_s});
    ASSERT_TRUE(options.has_value());
    EXPECT_FALSE(options->exitWhenDone);
    EXPECT_FALSE(options->plainCode);
    EXPECT_EQ(options->chunkSize, 80);
    EXPECT_EQ(options->chunksPerSecond, 50);
}

} // namespace
