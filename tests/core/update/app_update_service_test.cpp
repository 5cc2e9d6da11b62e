/*
 * Checks the way from an HTTP reply to the decision whether an update must be shown.
 * AppUpdateService fetches and reads the policy, and AppUpdateDriver asks it with the running
 * version and filters the answer. Reading is tested on hand-made responses, and the rest runs a
 * real HttpClient against a local DevServer. The server's /__control paths set the policy or a
 * failure and list the requests received, so a test sets them up before it fetches.
 */
#include "core/update/app_update_driver.h"
#include "core/update/app_update_service.h"
#include "dev_server.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace osvara::core;
using namespace Qt::StringLiterals;
using osvara::test::DevServer;
using osvara::test::waitFor;

namespace {

// Builds a successful response with both the raw body and its decoded form. A JSON object is
// decoded, while everything else, arrays and broken JSON included, is passed on as a string.
HttpResponse reply(const QByteArray &body)
{
    HttpResponse r;
    r.statusCode = 200;
    r.body = body;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    r.data = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(QString::fromUtf8(body));
    return r;
}

TEST(AppUpdateServiceReadTest, BodyShapes)
{
    // Having no policy is a successful read with an empty result, unlike the unreadable bodies at
    // the end of this test, which are errors.
    EXPECT_EQ(AppUpdateService::readPolicy(reply("")).value(), std::nullopt);
    EXPECT_EQ(AppUpdateService::readPolicy(reply(R"({"data":{}})")).value(), std::nullopt);
    EXPECT_EQ(AppUpdateService::readPolicy(reply(R"({"data":[1,2]})")).value(), std::nullopt);
    // "data" null: the policy is the whole body.
    auto top = AppUpdateService::readPolicy(reply(R"({"data":null,"enabled":true,"latestVersion":"3"})"));
    // Two layers are opened in turn: the first says whether the body could be read, the second
    // whether it held a policy.
    ASSERT_TRUE(top.hasValue());
    ASSERT_TRUE(top.value().has_value());
    EXPECT_TRUE(top.value()->enabled);
    EXPECT_EQ(top.value()->latestVersion, QStringLiteral("3"));
    // When "data" is an object, the policy is read from it and not from the fields around it.
    auto inner = AppUpdateService::readPolicy(reply(R"({"statusCode":200,"data":{"latestVersion":"4"}})"));
    EXPECT_EQ(inner.value()->latestVersion, QStringLiteral("4"));
    EXPECT_FALSE(AppUpdateService::readPolicy(reply("not json")).hasValue());
    // This body is valid JSON, but a statusCode that is text makes the read fail, while the number
    // 200 above is accepted.
    EXPECT_FALSE(AppUpdateService::readPolicy(reply(R"({"statusCode":"x"})")).hasValue());
}

class AppUpdateServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // If the server does not start, the fatal failure also keeps GoogleTest from running the
        // test body.
        ASSERT_TRUE(server.start());
        auto client = std::make_shared<HttpClient>();
        client->setBaseUrl(server.url().toString());
        service = std::make_unique<AppUpdateService>(client);
    }
    // Asks the service directly, without the driver's rules. On a timeout it records a failure and
    // returns nothing, because the result of an unfinished future must not be read; a test that
    // expects no policy therefore still fails.
    std::optional<AppUpdatePolicy> fetch(const QString &version)
    {
        auto f = service->fetchPolicy(version);
        EXPECT_TRUE(waitFor([&] { return f.isFinished(); }, 10000));
        return f.isFinished() ? f.result() : std::nullopt;
    }
    // Asks through the driver, which takes the version and the service from two callbacks. The
    // driver is a local object that stays alive during the wait.
    std::optional<AppUpdatePolicy> check(std::optional<QString> version)
    {
        AppUpdateDriver driver([version] { return version; },
                               [this]() -> AppUpdateService & { return *service; });
        auto f = driver.updateAvailable();
        EXPECT_TRUE(waitFor([&] { return f.isFinished(); }, 10000));
        return f.isFinished() ? f.result() : std::nullopt;
    }
    // Counts the policy requests in the server's list, so that a test can compare the number
    // before and after a call.
    int policyRequests()
    {
        int n = 0;
        for (const QJsonValue r :
             server.get(QStringLiteral("/__control/requests")).value(u"requests").toArray())
            if (r.toObject().value(u"path").toString() == QStringLiteral("/app-update/policy"))
                ++n;
        return n;
    }
    DevServer server;
    // Declared after the server and so destroyed before it.
    std::unique_ptr<AppUpdateService> service;
};

TEST_F(AppUpdateServiceTest, ClientHasItsOwnTimeouts)
{
    // SetUp gives the client nothing but a base URL, so these values do not come from the test.
    EXPECT_EQ(service->client().connectTimeoutMs(), 20000);
    EXPECT_EQ(service->client().receiveTimeoutMs(), 20000);
    EXPECT_TRUE(service->client().interceptors().empty());
}

TEST_F(AppUpdateServiceTest, NoPolicyServedGivesNoUpdate)
{
    EXPECT_EQ(check(QStringLiteral("1.0.0")), std::nullopt);
}

TEST_F(AppUpdateServiceTest, ForcedNewerPolicyIsAnswered)
{
    server.post(QStringLiteral("/__control/update-policy"),
                QJsonObject{{u"enabled"_s, true},
                            {u"updateAvailable"_s, true},
                            {u"forceUpdateRequired"_s, true},
                            {u"latestVersion"_s, u"1.10"_s},
                            {u"storeUrl"_s, u"https://example.test/get"_s}});
    // The version is padded to show that it is trimmed, both for the comparison and for the query
    // checked below.
    auto p = check(QStringLiteral(" 1.9.0 "));
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->latestVersion, QStringLiteral("1.10"));
    // The query carries the trimmed version and the platform.
    QJsonObject query;
    // The last matching request wins. If none was sent, the query stays empty and the checks below
    // fail.
    for (const QJsonValue r : server.get(QStringLiteral("/__control/requests")).value(u"requests").toArray())
        if (r.toObject().value(u"path").toString() == QStringLiteral("/app-update/policy"))
            query = r.toObject().value(u"query").toObject();
    EXPECT_EQ(query.value(u"currentVersion").toString(), QStringLiteral("1.9.0"));
    EXPECT_EQ(query.value(u"platform").toString(), QStringLiteral("macos"));
}

struct RuleCase {
    const char *name;
    bool enabled, available, forced;
    const char *latest;
    bool answered;
};

TEST_F(AppUpdateServiceTest, PolicyRules)
{
    // An answer needs four things: enabled, available, forced and a version newer than 1.0.0. The
    // first five cases each break one of them, so a failing row names the rule that was lost; even
    // 9.0 is not answered unless it is forced.
    const RuleCase cases[] = {
        {"not forced", true, true, false, "9.0", false},
        {"disabled", false, true, true, "9.0", false},
        {"not available", true, false, true, "9.0", false},
        {"same version", true, true, true, "1.0.0", false},
        {"older", true, true, true, "0.9", false},
        {"forced newer", true, true, true, "1.0.1", true},
    };
    for (const RuleCase &c : cases) {
        SCOPED_TRACE(c.name);
        server.post(QStringLiteral("/__control/update-policy"),
                    QJsonObject{{u"enabled"_s, c.enabled},
                                {u"updateAvailable"_s, c.available},
                                {u"forceUpdateRequired"_s, c.forced},
                                {u"latestVersion"_s, QString::fromUtf8(c.latest)}});
        EXPECT_EQ(check(QStringLiteral("1.0.0")).has_value(), c.answered);
    }
}

TEST_F(AppUpdateServiceTest, NoVersionAsksNothing)
{
    // With no policy set, asking the server would give no update either, so the request count is
    // what proves that nothing was sent.
    const int before = policyRequests();
    EXPECT_EQ(check(std::nullopt), std::nullopt);
    EXPECT_EQ(check(QStringLiteral("  ")), std::nullopt);
    EXPECT_EQ(policyRequests(), before);
}

TEST_F(AppUpdateServiceTest, ServerFailureAndUnreachableGiveNone)
{
    // A policy that would be answered is put in place first, so that the empty result comes from
    // the failure and not from a lack of policy.
    server.post(QStringLiteral("/__control/update-policy"), QJsonObject{{u"enabled"_s, true},
                                                                        {u"updateAvailable"_s, true},
                                                                        {u"forceUpdateRequired"_s, true},
                                                                        {u"latestVersion"_s, u"9"_s}});
    server.post(
        QStringLiteral("/__control/fail"),
        QJsonObject{{u"method"_s, u"GET"_s}, {u"path"_s, u"/app-update/policy"_s}, {u"status"_s, 503}});
    EXPECT_EQ(fetch(QStringLiteral("1.0")), std::nullopt);
    // With the server gone the request cannot connect; this too must end in an empty result and
    // not in an error.
    server.stop();
    EXPECT_EQ(fetch(QStringLiteral("1.0")), std::nullopt);
}

} // namespace
