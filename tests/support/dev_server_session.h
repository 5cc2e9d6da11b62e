#pragma once
// Signing a user of the stand-in backend in as a sign-in does: the backend's session for the address,
// then its user and tokens into the session.
#include "core/http/http_client.h"
#include "core/interceptor/bearer_token_interceptor.h"
#include "core/service/qentAuth/qent_auth.h"
#include "dev_server.h"
#include "wait.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace osvara::test {

enum class StoredTokens { both, refreshOnly };

// The backend's reply: the user, "accessToken" and "refreshToken".
inline QJsonObject signIn(DevServer &server, const QString &email, StoredTokens stored = StoredTokens::both)
{
    const QJsonObject s =
        server.post(QStringLiteral("/__control/auth/session"), {{QStringLiteral("email"), email}});
    const QString access = s.value(QStringLiteral("accessToken")).toString();
    EXPECT_FALSE(access.isEmpty()) << "the stand-in backend gave no session for " << email.toStdString();
    (void)await(session::QentAuth::login(
        s.value(QStringLiteral("user")).toObject(), s.value(QStringLiteral("refreshToken")).toString(),
        stored == StoredTokens::both ? std::optional<QString>(access) : std::nullopt));
    return s;
}

// Points the client at the backend; its requests carry the session's token, renewed as the app renews it.
inline void connectWithSession(core::HttpClient &client, const DevServer &server)
{
    client.setBaseUrl(server.url().toString());
    client.addInterceptor(std::make_shared<session::BearerTokenInterceptor>());
}

} // namespace osvara::test
