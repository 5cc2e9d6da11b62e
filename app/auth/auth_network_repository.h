#pragma once
// The four sign-in endpoints over the shared HTTP client: paths, verbs and JSON bodies.
#include "core/async/future.h"
#include "core/http/http_types.h"
#include "core/service/socialAuth/social_auth_credential.h"

namespace osvara::core {
class HttpClient;
}

namespace osvara::auth {

class AuthNetworkRepository {
public:
    explicit AuthNetworkRepository(core::HttpClient &client) : _client(client) {}
    virtual ~AuthNetworkRepository() = default;

    // POST "/auth/email/request" {"email"}.
    virtual core::Future<core::HttpResult> requestEmailOtp(const QString &email);
    // POST "/auth/email/verify" {"email", "otpSessionId", "code"}.
    virtual core::Future<core::HttpResult> verifyEmailOtp(const QString &email, const QString &otpSessionId,
                                                          const QString &code);
    // POST "/auth/apple" when the provider is exactly "apple", else "/auth/google".
    virtual core::Future<core::HttpResult> authenticate(const session::SocialAuthCredential &credential);

    static QString authenticatePath(const session::SocialAuthCredential &credential);

private:
    core::Future<core::HttpResult> postJson(const QString &path, const QByteArray &body);
    core::HttpClient &_client;
};

} // namespace osvara::auth
