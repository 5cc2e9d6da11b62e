/*
 * Runs e-mail code sign-in as two asynchronous calls that share one state. requestCode turns the
 * backend's reply into a challenge; verifyCode sends that challenge's session id with the typed
 * code and stores the session through QentAuth. Both set the busy flag before calling the service
 * and end either in fail, with a message, or in an empty state. Their continuations hold the
 * controller by QPointer, because a reply may arrive after it is gone.
 */
#include "auth/email_auth_controller.h"

#include "core/service/qentAuth/qent_auth.h"
#include "core/service/qentAuth/refresh_token_response.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace osvara::auth {
namespace {

// Reads a JSON date with or without milliseconds. A value that is missing, not a string or not a
// date gives none, so the caller can treat the three alike.
std::optional<QDateTime> isoDate(const QJsonValue &v)
{
    if (!v.isString())
        return std::nullopt;
    const QDateTime d = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    if (d.isValid())
        return d;
    const QDateTime plain = QDateTime::fromString(v.toString(), Qt::ISODate);
    return plain.isValid() ? std::optional<QDateTime>(plain) : std::nullopt;
}

// Text made only of spaces counts as blank; other text comes back untrimmed.
QString blankOr(const QString &text, const QString &fallback)
{
    return text.trimmed().isEmpty() ? fallback : text;
}

} // namespace

EmailAuthController::EmailAuthController(std::shared_ptr<AuthNetworkService> service, QObject *parent)
    : QObject(parent), _service(std::move(service)), _log(core::QentLogger::load(u"EmailAuthController"_s))
{}

void EmailAuthController::setState(EmailAuthUiState next)
{
    // An equal state is dropped, so bindings are re-read only after a real change.
    if (next == _state)
        return;
    _state = std::move(next);
    emit stateChanged();
}

// Builds a fresh state, so the end of busy and the message arrive in a single stateChanged.
void EmailAuthController::fail(const QString &message)
{
    EmailAuthUiState next;
    next.isBusy = false;
    next.errorMessage = message;
    setState(next);
}

void EmailAuthController::clearError()
{
    if (_state.hasError())
        setState(_state.copyWith());
}

core::Future<std::optional<EmailOtpChallenge>> EmailAuthController::requestCode(const QString &email)
{
    using R = std::optional<EmailOtpChallenge>;
    // This refusal gives the same none as a failure but leaves the state alone, so the running
    // call keeps its flag.
    if (_state.isBusy)
        return core::Future<R>::ready(std::nullopt);
    setState(_state.copyWith(true));
    QPointer<EmailAuthController> self(this);
    return _service->requestEmailOtp(email).then(nullptr, [self](const AuthCallResult &result) -> R {
        if (!self)
            return std::nullopt;
        if (!result) {
            const AuthCallFailure &f = result.error();
            if (f.appException) {
                self->fail(f.appException->toString());
            } else {
                // The technical reason goes to the log; the state gets a general sentence.
                self->_log.error(u"Email OTP request failed unexpectedly: "_s + f.unexpected);
                self->fail(u"We could not send a code. Check your connection and try again."_s);
            }
            return std::nullopt;
        }
        const std::optional<core::ServerResponse> &envelope = result.value();
        if (!envelope || !envelope->isSuccess()) {
            self->fail(envelope ? blankOr(envelope->message(), u"We could not send a code. Try again."_s)
                                : u"We could not send a code. Try again."_s);
            return std::nullopt;
        }
        const QJsonObject raw = envelope->json();
        // The fields may sit under data or at the top: {"data":{"otpSessionId":"a1"}} and
        // {"otpSessionId":"a1"} both give a1.
        const QJsonObject reply = raw.value(u"data"_s).isObject() ? raw.value(u"data"_s).toObject() : raw;
        const QString sessionId = session::jsonText(reply.value(u"otpSessionId"_s)).trimmed();
        const auto expiresAt = isoDate(reply.value(u"expiresAt"_s));
        const auto resendAt = isoDate(reply.value(u"resendAvailableAt"_s));
        // expiresAt must be present and readable, though the challenge carries only the session id
        // and the resend time.
        if (sessionId.isEmpty() || !expiresAt || !resendAt) {
            self->fail(u"The sign-in code response was incomplete. Try again."_s);
            return std::nullopt;
        }
        // Busy ends before the challenge is handed on, so its receiver may start another call at
        // once.
        self->setState(EmailAuthUiState{});
        return EmailOtpChallenge{sessionId, *resendAt};
    });
}

core::Future<std::optional<SocialAuthResponse>>
EmailAuthController::verifyCode(const QString &code, const QString &email, const QString &otpSessionId)
{
    using R = std::optional<SocialAuthResponse>;
    if (_state.isBusy)
        return core::Future<R>::ready(std::nullopt);
    setState(_state.copyWith(true));
    QPointer<EmailAuthController> self(this);
    // It dereferences self, so it may run only after the continuation has checked that the
    // controller still exists.
    auto unexpected = [self](const QString &why) {
        self->_log.error(u"Email OTP verification failed unexpectedly: "_s + why);
        self->fail(u"We could not verify the code. Check your connection and try again."_s);
    };
    return _service->verifyEmailOtp(email, otpSessionId, code)
        .then(nullptr, [self, unexpected](const AuthCallResult &result) {
            if (!self)
                return core::Future<R>::ready(std::nullopt);
            if (!result) {
                const AuthCallFailure &f = result.error();
                if (f.appException)
                    self->fail(f.appException->toString());
                else
                    unexpected(f.unexpected);
                return core::Future<R>::ready(std::nullopt);
            }
            const std::optional<core::ServerResponse> &envelope = result.value();
            if (!envelope || !envelope->isSuccess()) {
                self->fail(envelope ? blankOr(envelope->message(), u"That code could not be verified."_s)
                                    : u"That code could not be verified."_s);
                return core::Future<R>::ready(std::nullopt);
            }
            const auto parsed = SocialAuthResponse::fromJson(envelope->json());
            if (!parsed) {
                unexpected(parsed.error());
                return core::Future<R>::ready(std::nullopt);
            }
            const SocialAuthResponse &reply = parsed.value();
            // A session needs both a user and an access token, so login is not reached without
            // them; the refresh token is passed on unchecked.
            if (!reply.user || !reply.accessToken) {
                self->fail(u"The sign-in response was incomplete. Try again."_s);
                return core::Future<R>::ready(std::nullopt);
            }
            // login can throw before it has a future to return. The handler then calls fail and
            // returns a default-made future, which must not be chained.
            core::Future<core::Done> stored = [&] {
                try {
                    return session::QentAuth::login(reply.user->toJson(), reply.refreshToken,
                                                    reply.accessToken);
                } catch (const std::exception &e) {
                    unexpected(QString::fromUtf8(e.what()));
                    return core::Future<core::Done>();
                }
            }();
            // fail has cleared the busy flag if login threw, so the flag tells that case from a
            // login still under way.
            if (!self->_state.isBusy) // the login failed at once
                return core::Future<R>::ready(std::nullopt);
            return stored.then(nullptr, [self, reply](const core::Done &) -> R {
                // Tracking comes before the self check, so a stored login is counted even if the
                // controller has gone. A reply without isNewUser counts as login, not sign_up.
                const auto &track = session::QentAuth::analyticsHooks().track;
                if (track)
                    track(reply.isNewUser.value_or(false) ? u"sign_up"_s : u"login"_s,
                          {{u"auth_provider"_s, u"email"_s}}, false);
                if (self)
                    self->setState(EmailAuthUiState{});
                return reply;
            });
        });
}

} // namespace osvara::auth
