#pragma once
// A private reference gateway per test, and waiting on our futures.
#include "core/async/future.h"
#include "dev_server.h"
#include "wait.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace osvara::test {

inline const QString acceptedToken = QStringLiteral("token-accepted");

// A JSON value written as text.
inline QJsonValue js(const char *text)
{
    return QJsonDocument::fromJson("[" + QByteArray(text) + "]").array().at(0);
}

template <typename T>
bool settles(const core::Future<T> &future, int timeoutMs = 10000)
{
    return waitFor([&] { return future.isFinished(); }, timeoutMs);
}

class GatewayServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        issueToken(acceptedToken);
    }

    void issueToken(const QString &token)
    {
        server.post(QStringLiteral("/__control/tokens"), QJsonObject{{QStringLiteral("token"), token}});
    }
    // A control call with a JSON body written as text.
    void control(const QString &what, const char *jsonBody = "{}")
    {
        control(what, QJsonDocument::fromJson(QByteArray(jsonBody)).object());
    }
    void control(const QString &what, const QJsonObject &body)
    {
        server.post(QStringLiteral("/__control/gateway/") + what, body);
    }
    QJsonObject gatewayState() { return server.get(QStringLiteral("/__control/gateway/state")); }
    int connectedOnServer() { return gatewayState().value(QStringLiteral("connected")).toInt(); }
    QJsonArray received() { return gatewayState().value(QStringLiteral("received")).toArray(); }
    QJsonArray connections() { return gatewayState().value(QStringLiteral("connections")).toArray(); }
    QString address() const { return server.url().toString(); }

    DevServer server;
};

} // namespace osvara::test
