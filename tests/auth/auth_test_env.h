/*
 * Gives sign-in tests a complete client side for a backend address of their choice, and a way to
 * count the requests which that backend received.
 */
#pragma once
// The sign-in stack over a private stand-in backend: a client with the three interceptors, the
// REST service, and the session world of SessionEnv.
#include "auth/auth_network_repository.h"
#include "auth/auth_network_service.h"
#include "core/http/http_client.h"
#include "core/interceptor/bearer_token_interceptor.h"
#include "core/interceptor/content_type_interceptor.h"
#include "core/interceptor/user_agent_interceptor.h"
#include "core/service/qentAuth/session_keys.h"
#include "dev_server.h"
#include "session_env.h"

#include <QJsonArray>

namespace osvara::test {

struct AuthStack {
    explicit AuthStack(const QUrl &base)
    {
        client.setBaseUrl(base.toString());
        // The same order as in the application's own client, where the request logger comes before
        // these three.
        client.addInterceptor(std::make_shared<session::ContentTypeInterceptor>());
        client.addInterceptor(std::make_shared<session::BearerTokenInterceptor>());
        client.addInterceptor(std::make_shared<session::UserAgentInterceptor>());
        repository = std::make_shared<auth::AuthNetworkRepository>(client);
        service = std::make_shared<auth::AuthNetworkService>(repository);
    }
    // Declared first, so the session exists before the client is made and is destroyed after the
    // other members.
    SessionEnv env;
    core::HttpClient client;
    std::shared_ptr<auth::AuthNetworkRepository> repository;
    std::shared_ptr<auth::AuthNetworkService> service;
};

// Reads the server's own request log and adds 1 for each entry whose path matches exactly. A reply
// without a request list counts as 0.
inline int countRequests(DevServer &server, const QString &path)
{
    int n = 0;
    for (const auto &r :
         server.get(QStringLiteral("/__control/requests")).value(QStringLiteral("requests")).toArray())
        n += r.toObject().value(QStringLiteral("path")).toString() == path;
    return n;
}

} // namespace osvara::test
