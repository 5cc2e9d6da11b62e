/*
 * Passes each sign-in call to the repository and reduces its outcome to an envelope, a success
 * without one, or a failure. All calls end in read, which is static, so the continuations need no
 * service object and can finish after it is gone.
 */
#include "auth/auth_network_service.h"

#include "core/network/handle_error.h"
#include "core/service/qentAuth/session_keys.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace osvara::auth {

AuthNetworkService::AuthNetworkService(std::shared_ptr<AuthNetworkRepository> repository)
    : _repository(std::move(repository)), _log(core::QentLogger::load(u"AuthService"_s))
{}

AuthCallResult AuthNetworkService::read(const core::HttpResult &result, const QString &operation,
                                        const QString &endpoint)
{
    if (!result) {
        // handleError can turn a failed request into an envelope, so a result that holds a value
        // does not prove that the request succeeded; the caller has to look inside the envelope.
        auto handled = core::QentAppException::handleError(result.error(), operation, endpoint);
        if (!handled)
            return core::unexpected(AuthCallFailure{handled.error(), {}});
        return std::optional<core::ServerResponse>(handled.value());
    }
    const core::HttpResponse &response = result.value();
    // Tested before the JSON check, so that a reply without a body counts as a success and not as
    // a format failure.
    if (response.body.isEmpty())
        return std::optional<core::ServerResponse>();
    // An array or a bare value is refused as well. Such failures leave appException unset and
    // carry only text.
    if (!response.data.isObject())
        return core::unexpected(
            AuthCallFailure{std::nullopt, u"FormatException: the reply is not a JSON object"_s});
    auto envelope = core::ServerResponse::fromJson(response.data.toObject());
    if (!envelope)
        return core::unexpected(AuthCallFailure{std::nullopt, envelope.error()});
    return std::optional<core::ServerResponse>(envelope.value());
}

core::Future<AuthCallResult> AuthNetworkService::requestEmailOtp(const QString &email)
{
    return _repository->requestEmailOtp(email).then(nullptr, [](const core::HttpResult &r) {
        return read(r, u"request_email_otp"_s, session::kEmailRequestPath);
    });
}

core::Future<AuthCallResult>
AuthNetworkService::verifyEmailOtp(const QString &email, const QString &otpSessionId, const QString &code)
{
    return _repository->verifyEmailOtp(email, otpSessionId, code)
        .then(nullptr, [](const core::HttpResult &r) {
            return read(r, u"verify_email_otp"_s, session::kEmailVerifyPath);
        });
}

core::Future<AuthCallResult> AuthNetworkService::authenticate(const session::SocialAuthCredential &credential)
{
    _log.info(u"  ::::====>  Social auth "_s + credential.provider);
    // The continuation gets its own copy of the logger instead of this, so a reply may arrive
    // after the service is destroyed.
    const core::QentLogger log = _log;
    return _repository->authenticate(credential).then(nullptr, [log](const core::HttpResult &r) {
        // This branch only logs; the failure itself is still turned into a result by read below.
        if (!r) {
            // The status only: a reply body can carry tokens, which never reach a log line.
            log.info(u" Error message ::::=====> "_s + r.error().message);
            log.info(u" status message ::::=====> "_s +
                     (r.error().response ? QString::number(r.error().response->statusCode) : u"none"_s));
        }
        // Unlike the email calls, this one names no operation or endpoint for handleError.
        return read(r, {}, {});
    });
}

} // namespace osvara::auth
