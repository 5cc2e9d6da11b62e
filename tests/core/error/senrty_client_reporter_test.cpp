#include "core/error/senrty_client_reporter.h"
#include "core/exception/qent_app_exception.h"
#include "core/http/http_types.h"
#include "core/network/handle_error.h"
#include "fake_error_report_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara::core;
using osvara::test::FakeErrorReportClient;

namespace {

QentAppException timeoutException()
{
    HttpError error;
    error.kind = HttpErrorKind::connectionTimeout;
    error.request.path = u"/billing/balance"_s;
    return QentAppException::handleError(error, u"billing.credit_balance"_s).error();
}

const QStringList deviceKeys = {
    u"appName"_s,  u"appVersion"_s, u"buildNumber"_s, u"isPhysicalDevice"_s, u"packageName"_s, u"os"_s,
    u"deviceId"_s, u"brand"_s,      u"model"_s,       u"deviceVersion"_s,    u"sdk"_s};

TEST(SenrtyClientReporter, ReportableExceptionCarriesItsTagsExtraAndFingerprint)
{
    auto client = std::make_shared<FakeErrorReportClient>();
    SenrtyClientReporter reporter(client, osvara::test::macInformation(), Environment::dev);
    const QentAppException e = timeoutException();
    reporter.report(ReportedError::of(e));
    ASSERT_EQ(client->events.size(), 1);
    const QJsonObject event = client->events.first();
    const QJsonObject tags = event.value(u"tags"_s).toObject();
    for (const QString &key : deviceKeys)
        EXPECT_TRUE(tags.contains(key)) << key.toStdString();
    EXPECT_EQ(tags.value(u"error.category"_s), u"timeout"_s);
    EXPECT_EQ(tags.value(u"handled"_s), u"true"_s);
    EXPECT_EQ(tags.value(u"operation"_s), u"billing.credit_balance"_s);
    EXPECT_EQ(tags.value(u"endpoint"_s), u"/billing/balance"_s);
    EXPECT_EQ(tags.size(), 11 + 4);
    EXPECT_EQ(event.value(u"fingerprint"_s).toArray(),
              QJsonArray({u"{{ default }}"_s, u"billing.credit_balance"_s, u"timeout"_s}));
    const QJsonObject extra = event.value(u"extra"_s).toObject();
    EXPECT_EQ(extra.value(u"category"_s), u"timeout"_s);
    EXPECT_EQ(extra.value(u"endpoint"_s), u"/billing/balance"_s);
    EXPECT_EQ(event.value(u"environment"_s), u"DEV"_s);
    EXPECT_EQ(event.value(u"release"_s), u"1.4.2"_s);
    EXPECT_EQ(event.value(u"user"_s).toObject().value(u"id"_s), u"5A1C2B3D-0000-4000-8000-00000000CAFE"_s);
    const QJsonObject exception =
        event.value(u"exception"_s).toObject().value(u"values"_s).toArray().at(0).toObject();
    EXPECT_EQ(exception.value(u"type"_s), u"QentAppException"_s);
    EXPECT_EQ(exception.value(u"value"_s), u"Please check your internet connection."_s);
}

TEST(SenrtyClientReporter, PlainErrorHasDeviceTagsOnlyAndNoFingerprint)
{
    auto client = std::make_shared<FakeErrorReportClient>();
    SenrtyClientReporter reporter(client, osvara::test::macInformation(), Environment::prod);
    reporter.report(ReportedError::plain(u"StateError"_s, u"bad state"_s, {u"inner"_s, u"outer"_s}));
    const QJsonObject event = client->events.value(0);
    EXPECT_EQ(event.value(u"tags"_s).toObject().keys().size(), 11);
    EXPECT_TRUE(event.value(u"extra"_s).toObject().isEmpty());
    EXPECT_FALSE(event.contains(u"fingerprint"_s));
    EXPECT_EQ(event.value(u"environment"_s), u"PROD"_s);
    const QJsonObject exception =
        event.value(u"exception"_s).toObject().value(u"values"_s).toArray().at(0).toObject();
    const QJsonArray frames = exception.value(u"stacktrace"_s).toObject().value(u"frames"_s).toArray();
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames.at(0).toObject().value(u"function"_s), u"outer"_s); // oldest first
}

TEST(SenrtyClientReporter, ExceptionTagReplacesADeviceFactAndNoDeviceIdMeansNoUser)
{
    auto client = std::make_shared<FakeErrorReportClient>();
    AppDeviceInformation info = osvara::test::macInformation();
    info.device.deviceId.reset();
    SenrtyClientReporter reporter(client, info, Environment::prod);
    QentAppException e;
    e.message = u"m"_s;
    e.tags = {{u"os"_s, u"overridden"_s}};
    reporter.report(ReportedError::of(e));
    const QJsonObject event = client->events.value(0);
    EXPECT_EQ(event.value(u"tags"_s).toObject().value(u"os"_s), u"overridden"_s);
    EXPECT_FALSE(event.value(u"tags"_s).toObject().contains(u"deviceId"_s));
    EXPECT_FALSE(event.contains(u"user"_s));
    EXPECT_FALSE(event.contains(u"fingerprint"_s)); // an exception without one
}

TEST(SenrtyClientReporter, CrashIsAPlainExceptionReport)
{
    auto client = std::make_shared<FakeErrorReportClient>();
    SenrtyClientReporter reporter(client, osvara::test::macInformation(), Environment::prod);
    reporter.reportCrash({u"Type Missing unavailable"_s, u"qml"_s, {u"qrc:/qt/qml/Osvara/Page.qml:4:1"_s}});
    const QJsonObject event = client->events.value(0);
    for (const char *absent : {"tags", "extra", "environment", "release", "user", "fingerprint"})
        EXPECT_FALSE(event.contains(QString::fromLatin1(absent))) << absent;
    EXPECT_EQ(event.value(u"level"_s), u"fatal"_s);
    const QJsonObject exception =
        event.value(u"exception"_s).toObject().value(u"values"_s).toArray().at(0).toObject();
    EXPECT_EQ(exception.value(u"value"_s), u"Type Missing unavailable"_s);
    EXPECT_EQ(exception.value(u"mechanism"_s).toObject().value(u"handled"_s), false);
}

TEST(SenrtyClientReporter, SecretsNeverLeaveInTheEvent)
{
    auto client = std::make_shared<FakeErrorReportClient>();
    SenrtyClientReporter reporter(client, osvara::test::macInformation(), Environment::prod,
                                  {u"dsnkey123"_s});
    QentAppException e;
    e.message = u"refresh failed for Bearer abc.def.ghi with dsnkey123"_s;
    e.extra = {{u"refreshToken"_s, u"r-123"_s}, {u"note"_s, u"?token=zzz"_s}};
    e.tags = {{u"authorization"_s, u"Bearer q"_s}};
    reporter.report(ReportedError::of(e, {u"frame with password=abc"_s}));
    const QByteArray text = QJsonDocument(client->events.value(0)).toJson();
    for (const char *secret : {"abc.def.ghi", "dsnkey123", "r-123", "zzz", "Bearer q", "password=abc"})
        EXPECT_FALSE(text.contains(secret)) << secret;
}

} // namespace
