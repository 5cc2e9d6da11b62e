/*
 * Checks the two readers behind the demo modes: the one that turns program arguments into options,
 * and the one that turns a chat fixture's JSON into the state of a page. The argument reader gives
 * nothing unless a demo is named, and replaces a bad number with its default instead of failing.
 * The fixture reader works the other way round: an empty result means success, a value means an
 * error, and what it read comes back through the reference arguments. The last fixture test passes
 * those on to a ChatFixtureDemo and looks at the controllers it builds.
 */
#include "app/demo_mode.h"
#include "demo/chat_fixture_demo.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using osvara::app::demoOptionsFromArguments;

namespace {

TEST(DemoOptions, NoDemoWithoutTheFlag)
{
    EXPECT_FALSE(demoOptionsFromArguments({u"osvara"_s}).has_value());
    EXPECT_FALSE(demoOptionsFromArguments({u"osvara"_s, u"--demo-exit"_s, u"--demo-chunk=20"_s}).has_value());
    // An empty name counts as no demo at all, not as a demo with defaults.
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
    // Each bad number falls back on its own and the demo still runs: a chunk of 0 becomes 80, and
    // "fast", which is no number, becomes 50.
    ASSERT_TRUE(options.has_value());
    EXPECT_FALSE(options->exitWhenDone);
    EXPECT_FALSE(options->plainCode);
    EXPECT_EQ(options->chunkSize, 80);
    EXPECT_EQ(options->chunksPerSecond, 50);
}

} // namespace

namespace {

TEST(DemoOptions, ReadsTheChatFixtureStateAndPicture)
{
    const auto options = demoOptionsFromArguments(
        {u"osvara"_s, u"--demo=chat-fixture"_s, u"--demo-state=running_turn"_s, u"--demo-shot=out.png"_s});
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(options->name, u"chat-fixture"_s);
    EXPECT_EQ(options->state, u"running_turn"_s);
    EXPECT_EQ(options->shot, u"out.png"_s);
}

TEST(DemoOptions, ReadsTheChatStreamRowsAndFlings)
{
    const auto options =
        demoOptionsFromArguments({u"osvara"_s, u"--demo=chat-stream"_s, u"--demo-rows=1000"_s,
                                  u"--demo-flings=0"_s, u"--demo-tool-first"_s});
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(options->name, u"chat-stream"_s);
    EXPECT_EQ(options->rows, 1000);
    // Zero is kept here as a run without flicks, while zero rows, a zero chunk or zero frames
    // count as bad and give the default.
    EXPECT_EQ(options->flings, 0);
    EXPECT_TRUE(options->toolFirst);
    // Without them, or with bad ones: 10,000 rows and six flicks each way.
    const auto fallback = demoOptionsFromArguments(
        {u"osvara"_s, u"--demo=chat-stream"_s, u"--demo-rows=0"_s, u"--demo-flings=-2"_s});
    ASSERT_TRUE(fallback.has_value());
    EXPECT_EQ(fallback->rows, 10'000);
    EXPECT_EQ(fallback->flings, 6);
    EXPECT_FALSE(fallback->toolFirst);
}

// Every bundled chat fixture reads; a broken one says why.
TEST(ChatFixture, TheBundledStatesRead)
{
    for (const char *name :
         {"completed_turn", "running_turn", "empty", "loading", "summary", "cron", "ask_pin", "ask"}) {
        QFile file(QStringLiteral(OSVARA_DEMO_FIXTURES) + u"/chat_"_s + QLatin1String(name) + u".json"_s);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        osvara::chat::ChatUiState state;
        QString user;
        qint64 balance = 0;
        qint64 now = 0;
        // Starts as true so that read() has to write false for the seven states other than "ask";
        // had it started as false, a reader that never touched it would pass for those.
        bool opensAsk = true;
        EXPECT_EQ(osvara::demo::ChatFixtureDemo::read(file.readAll(), state, user, balance, now, &opensAsk),
                  std::nullopt)
            << name;
        EXPECT_EQ(opensAsk, qstrcmp(name, "ask") == 0) << name;
        EXPECT_EQ(user, u"Dana Reyes"_s);
        // It was 0 before the call, so this shows that the fixture brings its own clock.
        EXPECT_GT(now, 0);
    }
    osvara::chat::ChatUiState state;
    QString user;
    qint64 balance = 0;
    qint64 now = 0;
    // Three kinds of bad input must give an error: a top level that is an array, a row that is a
    // number, and an openDialog value the reader does not accept. The calls also leave out the
    // last argument, which is optional.
    EXPECT_NE(osvara::demo::ChatFixtureDemo::read("[1]", state, user, balance, now), std::nullopt);
    EXPECT_NE(osvara::demo::ChatFixtureDemo::read(R"({"rows":[3]})", state, user, balance, now),
              std::nullopt);
    EXPECT_NE(osvara::demo::ChatFixtureDemo::read(R"({"openDialog":"gallery"})", state, user, balance, now),
              std::nullopt);
}

// The fixture's page controller comes up and pins the ask state's pending request.
TEST(ChatFixture, TheAskStateShowsItsPinnedRequest)
{
    QFile file(QStringLiteral(OSVARA_DEMO_FIXTURES) + u"/chat_ask_pin.json"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    osvara::chat::ChatUiState state;
    QString user;
    qint64 balance = 0;
    qint64 now = 0;
    ASSERT_EQ(osvara::demo::ChatFixtureDemo::read(file.readAll(), state, user, balance, now), std::nullopt);
    osvara::demo::ChatFixtureDemo demo(state, user, balance, now);
    // Asserted and not just expected, because the next line goes through this pointer.
    ASSERT_NE(demo.controller()->interactive(), nullptr);
    const osvara::chat::InteractivePinState pin = demo.controller()->interactive()->pin();
    EXPECT_TRUE(pin.visible);
    EXPECT_EQ(pin.statusText, u"2/6 answered"_s);
    EXPECT_NE(demo.controller()->composer(), nullptr);
    // With no object to open the dialog on, the call answers false instead of failing.
    EXPECT_FALSE(osvara::demo::ChatFixtureDemo::openAskDialog(nullptr));
}

} // namespace

namespace {

TEST(DemoOptions, ReadsTheOnboardingArtFramesAndKeepsTheDefaultOnABadOne)
{
    const auto options =
        demoOptionsFromArguments({u"osvara"_s, u"--demo=onboarding-art"_s, u"--demo-frames=120"_s});
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(options->name, u"onboarding-art"_s);
    EXPECT_EQ(options->frames, 120);
    const auto bad =
        demoOptionsFromArguments({u"osvara"_s, u"--demo=onboarding-art"_s, u"--demo-frames=0"_s});
    ASSERT_TRUE(bad.has_value());
    EXPECT_EQ(bad->frames, 600);
}

} // namespace
