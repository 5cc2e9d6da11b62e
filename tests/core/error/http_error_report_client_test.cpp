#include "core/error/error_reporter.h"
#include "core/error/http_error_report_client.h"
#include "core/exception/qent_app_exception.h"
#include "dev_server_suite.h"
#include "fake_error_report_client.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara::core;

namespace {

class ErrorReportsOverHttp : public osvara::test::DevServerSuite<> {
protected:
    SentryDsn dsn() const
    {
        return SentryDsn::parse(u"http://pubkey42@127.0.0.1:%1/42"_s.arg(server->port())).value();
    }
    QJsonArray reports() { return server->get(u"/__control/error-reports"_s).value(u"reports"_s).toArray(); }
};

TEST_F(ErrorReportsOverHttp, EventArrivesAsAnEnvelopeWithTheDsnKey)
{
    auto client = std::make_shared<HttpErrorReportClient>(dsn(), u"osvara-desktop/1.4.2"_s);
    SenrtyClientReporter reporter(client, osvara::test::macInformation(), Environment::prod, dsn().secrets());
    QentAppException e;
    e.message = u"Not here"_s;
    e.category = u"http_404"_s;
    e.fingerprint = {u"{{ default }}"_s, u"http_404"_s};
    auto sent = reporter.report(ReportedError::of(e));
    ASSERT_TRUE(osvara::test::waitFor([&] { return sent.isFinished(); }));
    ASSERT_TRUE(sent.result().hasValue()) << sent.result().error().toStdString();

    const QJsonArray received = reports();
    ASSERT_EQ(received.size(), 1);
    const QJsonObject report = received.at(0).toObject();
    EXPECT_EQ(report.value(u"project"_s), u"42"_s);
    EXPECT_EQ(report.value(u"contentType"_s), u"application/x-sentry-envelope"_s);
    EXPECT_TRUE(report.value(u"auth"_s).toString().contains(u"sentry_key=pubkey42"_s));
    EXPECT_TRUE(report.value(u"authorization"_s).isNull()); // no bearer token goes to the reporting service
    const QJsonObject item = report.value(u"items"_s).toArray().at(0).toObject();
    EXPECT_EQ(item.value(u"header"_s).toObject().value(u"type"_s), u"event"_s);
    const QJsonObject event = item.value(u"payload"_s).toObject();
    EXPECT_EQ(event.value(u"event_id"_s), report.value(u"header"_s).toObject().value(u"event_id"_s));
    EXPECT_EQ(event.value(u"tags"_s).toObject().value(u"error.category"_s), u"http_404"_s);
    EXPECT_EQ(event.value(u"fingerprint"_s).toArray(), QJsonArray({u"{{ default }}"_s, u"http_404"_s}));
    EXPECT_FALSE(QJsonDocument(event).toJson().contains("pubkey42"));
}

TEST_F(ErrorReportsOverHttp, RejectedEnvelopeIsLoggedNotRaised)
{
    server->post(
        u"/__control/fail"_s,
        QJsonObject{{u"method"_s, u"POST"_s}, {u"path"_s, u"/api/42/envelope/"_s}, {u"status"_s, 429}});
    auto client = std::make_shared<HttpErrorReportClient>(dsn(), u"osvara-desktop/1.4.2"_s);
    auto reporter =
        std::make_shared<SenrtyClientReporter>(client, osvara::test::macInformation(), Environment::prod);
    auto direct = reporter->report(ReportedError::plain(u"E"_s, u"m"_s));
    ASSERT_TRUE(osvara::test::waitFor([&] { return direct.isFinished(); }));
    ASSERT_FALSE(direct.result());
    EXPECT_FALSE(direct.result().error().contains(u"pubkey42"_s));

    ErrorReporter errors(reporter);
    auto done = errors.report(ReportedError::plain(u"E"_s, u"m"_s));
    EXPECT_TRUE(osvara::test::waitFor([&] { return done.isFinished(); }));
    EXPECT_EQ(reports().size(), 1);
}

} // namespace
