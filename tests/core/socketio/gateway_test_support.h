#pragma once
// A private reference gateway per test, and waiting on our futures.
#include "core/async/future.h"
#include "dev_server.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace osvara::test {

// A JSON value written as text.
inline QJsonValue js(const char *text)
{
    return QJsonDocument::fromJson("[" + QByteArray(text) + "]").array().at(0);
}

template <typename T> bool settles(const core::Future<T> &future, int timeoutMs = 10000)
{
    return waitFor([&] { return future.isFinished(); }, timeoutMs);
}

class GatewayServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        acceptedToken = signIn();
        ASSERT_FALSE(acceptedToken.isEmpty());
    }

    // Signs the test user in through the auth routes; the new access token.
    QString signIn()
    {
        const QJsonObject tokens =
            server.post(QStringLiteral("/__control/auth/session"),
                        QJsonObject{{QStringLiteral("email"), QStringLiteral("gateway@example.com")}});
        refreshToken = tokens.value(QStringLiteral("refreshToken")).toString();
        return tokens.value(QStringLiteral("accessToken")).toString();
    }
    // Renews the session with the refresh token; the new access token.
    QString refreshAccessToken()
    {
        const QJsonObject reply = server.post(QStringLiteral("/auth/refresh"),
                                              QJsonObject{{QStringLiteral("refreshToken"), refreshToken}});
        const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
        refreshToken = data.value(QStringLiteral("refreshToken")).toString();
        return data.value(QStringLiteral("accessToken")).toString();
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
    QString acceptedToken;
    QString refreshToken;
};

} // namespace osvara::test
