#include "core/error/error_reporter.h"
#include "core/exception/qent_app_exception.h"
#include "fake_error_report_client.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara::core;
using osvara::test::FakeErrorReportClient;

namespace {

class ErrorReporterTest : public ::testing::Test {
protected:
    ErrorReporterTest()
        : client(std::make_shared<FakeErrorReportClient>()),
          reporter(std::make_shared<SenrtyClientReporter>(client, osvara::test::macInformation(),
                                                          Environment::prod)),
          errors(reporter, std::chrono::seconds(10), [this] { return now; })
    {}

    ReportedError platformError(const char *message)
    {
        return ReportedError::plain(u"StateError"_s, QString::fromUtf8(message));
    }

    qint64 now = 1'700'000'000'000;
    std::shared_ptr<FakeErrorReportClient> client;
    std::shared_ptr<SenrtyClientReporter> reporter;
    ErrorReporter errors;
};

struct GapCase {
    qint64 gapMs;
    int sent;
};

class ThrottleTest : public ErrorReporterTest, public ::testing::WithParamInterface<GapCase> {};

TEST_P(ThrottleTest, LetsOneReportThroughPerInterval)
{
    errors.report(platformError("first"));
    now += GetParam().gapMs;
    errors.report(platformError("second"));
    EXPECT_EQ(client->events.size(), GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(Gaps, ThrottleTest,
                         ::testing::Values(GapCase{0, 1}, GapCase{9000, 1}, GapCase{9999, 1},
                                           GapCase{10000, 2}, GapCase{60000, 2}));

TEST_F(ErrorReporterTest, DroppedReportsDoNotExtendTheInterval)
{
    errors.report(platformError("a"));
    now += 6000;
    errors.report(platformError("dropped"));
    now += 4000; // 10 s after the first, 4 s after the dropped one
    errors.report(platformError("b"));
    ASSERT_EQ(client->events.size(), 2);
}

TEST_F(ErrorReporterTest, CrashesAreNotThrottledAndDoNotCloseTheThrottle)
{
    errors.report(platformError("platform"));
    errors.reportCrash(CrashDetails{u"Type Foo unavailable"_s, u"qml"_s, {u"qrc:/Page.qml:3"_s}});
    errors.reportCrash(CrashDetails{u"again"_s, u"qml"_s, {}});
    EXPECT_EQ(client->events.size(), 3);

    ErrorReporter fresh(reporter, std::chrono::seconds(10), [this] { return now; });
    fresh.reportCrash(CrashDetails{u"crash first"_s, u"qml"_s, {}});
    fresh.report(platformError("still passes"));
    EXPECT_EQ(client->events.size(), 5);
}

TEST_F(ErrorReporterTest, SameTurnErrorsSendOneReport)
{
    QentAppException e;
    e.message = u"boom"_s;
    auto first = errors.report(e);
    auto second = errors.report(e);
    EXPECT_TRUE(first.isFinished());
    EXPECT_TRUE(second.isFinished());
    EXPECT_EQ(client->events.size(), 1);
}

TEST_F(ErrorReporterTest, FailureToSendIsSwallowedAndStillClosesTheThrottle)
{
    client->failWith = u"the error-reporting service answered 503"_s;
    auto done = errors.report(platformError("x"));
    EXPECT_TRUE(done.isFinished());
    now += 5000;
    errors.report(platformError("y"));
    EXPECT_EQ(client->events.size(), 1);
}

TEST(ErrorReporterWithoutReporter, NothingIsSentInMockAndTesting)
{
    for (Environment env : {Environment::mock, Environment::testing}) {
        auto errors = ErrorReporter::forEnvironment(env, osvara::test::macInformation());
        EXPECT_EQ(errors->reporter(), nullptr);
        EXPECT_TRUE(errors->report(ReportedError::plain(u"E"_s, u"m"_s)).isFinished());
        EXPECT_TRUE(errors->reportCrash({u"c"_s, u"qml"_s, {}}).isFinished());
        EXPECT_EQ(errors->interval(), std::chrono::seconds(10));
    }
}

TEST(ErrorReporterWithoutReporter, ReportTypeNamesAreUnqualified)
{
    QentAppException e;
    e.message = u"m"_s;
    EXPECT_EQ(ReportedError::of(e).type, u"QentAppException"_s);
    EXPECT_TRUE(ReportedError::of(e).reportable);
    EXPECT_FALSE(ReportedError::plain(u"E"_s, u"m"_s).reportable);
}

} // namespace
