#pragma once
// The sign-in REST service: logs, and turns transport failures into the server's envelope or the
// application's exception. A reply that is not an envelope is an unexpected failure.
#include "auth/auth_network_repository.h"
#include "core/exception/qent_app_exception.h"
#include "core/logging/qent_logger.h"
#include "core/network/server_response.h"

#include <memory>
#include <optional>

namespace osvara::auth {

// Why a sign-in call produced no envelope: the application's exception, or anything else.
struct AuthCallFailure {
    std::optional<core::QentAppException> appException;
    QString unexpected; // used when appException is absent
};

// The envelope, none for a reply without a body, or the failure.
using AuthCallResult = core::Expected<std::optional<core::ServerResponse>, AuthCallFailure>;

class AuthNetworkService {
public:
    explicit AuthNetworkService(std::shared_ptr<AuthNetworkRepository> repository);
    virtual ~AuthNetworkService() = default;

    virtual core::Future<AuthCallResult> requestEmailOtp(const QString &email);
    virtual core::Future<AuthCallResult> verifyEmailOtp(const QString &email, const QString &otpSessionId,
                                                        const QString &code);
    virtual core::Future<AuthCallResult> authenticate(const session::SocialAuthCredential &credential);

    // The envelope of a finished call (exposed for tests).
    static AuthCallResult read(const core::HttpResult &result, const QString &operation,
                               const QString &endpoint);

private:
    std::shared_ptr<AuthNetworkRepository> _repository;
    core::QentLogger _log;
};

} // namespace osvara::auth
