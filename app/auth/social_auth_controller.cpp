/*
 * Signs in through a provider in three chained steps: fetch a credential, exchange it with the
 * backend, store the session. signIn sets the busy state before the first step and calls reset on
 * the way out, on failure before any toast is shown. The show methods turn each kind of failure
 * into a toast. Those that work from free text pass it through normalise and looksCancelled, which
 * separate a user's own cancel, shown as a hint, from an error.
 */
#include "auth/social_auth_controller.h"

#include "core/network/check_for_server_error.h"
#include "core/service/qentAuth/qent_auth.h"
#include "core/toast/qent_toast.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace osvara::auth {

using session::SignInFailure;

SocialAuthController::SocialAuthController(CredentialSource credentials,
                                           std::shared_ptr<AuthNetworkService> service, QObject *parent)
    : QObject(parent), _credentials(std::move(credentials)), _service(std::move(service)),
      _log(core::QentLogger::load(u"SocialAuthController"_s))
{}

void SocialAuthController::setState(SocialAuthUiState next)
{
    // An equal state emits nothing, so bindings do not run again without a change.
    if (next == _state)
        return;
    _state = std::move(next);
    emit stateChanged();
}

QString SocialAuthController::normalise(const QString &message)
{
    QString text = message;
    static const QRegularExpression exceptionPrefix(u"^Exception:\\s*"_s);
    static const QRegularExpression appPrefix(u"^QentAppException:\\s*"_s);
    // The order matters: "Exception: QentAppException: Bad reply" loses both prefixes and leaves
    // "Bad reply", while text with the two the other way round would keep "Exception:".
    text.remove(exceptionPrefix);
    text.remove(appPrefix);
    return text.trimmed();
}

// Accepts both spellings in upper or lower case; the word "cancel" alone does not count.
bool SocialAuthController::looksCancelled(const QString &text)
{
    const QString lower = text.toLower();
    return lower.contains(u"cancelled"_s) || lower.contains(u"canceled"_s);
}

QString SocialAuthController::googleMessage(const SignInFailure &f)
{
    if (f.code == u"canceled"_s)
        return u"Google sign-in cancelled"_s;
    if (f.code == u"interrupted"_s)
        return u"Google sign-in was interrupted. Please try again."_s;
    if (f.code == u"clientConfigurationError"_s || f.code == u"providerConfigurationError"_s)
        return u"Google sign-in is not configured correctly right now."_s;
    if (f.code == u"uiUnavailable"_s)
        return u"Google sign-in is not available on this device right now."_s;
    if (f.code == u"userMismatch"_s)
        return u"Please continue with the same Google account you selected."_s;
    // Codes not listed above are judged by their text: description "failed" and details "user
    // Canceled" join to "failed user Canceled", which counts as cancelled. The space keeps the
    // last word of one from running into the first of the other.
    const QString joined = f.description + u' ' + f.details;
    return looksCancelled(joined) ? u"Google sign-in cancelled"_s
                                  : u"Google sign-in could not be completed. Please try again."_s;
}

QString SocialAuthController::unexpectedMessage(const QString &text)
{
    QString normalised = normalise(text);
    // Must come before the word list below: "Sign-in cancelled" contains "sign-in" and would turn
    // into the general error, and the caller could no longer show it as a hint.
    if (looksCancelled(normalised))
        return normalised;
    if (normalised.isEmpty())
        return u"Unable to complete sign-in right now."_s;
    // Text about the inner workings of sign-in is replaced: "No identity token" becomes the
    // general sentence, while "Network down" is shown as it stands.
    const QString lower = normalised.toLower();
    for (const char *word : {"sign in", "sign-in", "authorization", "identity token", "id token"})
        if (lower.contains(QLatin1String(word)))
            return u"Sign-in could not be completed. Please try again."_s;
    return normalised;
}

void SocialAuthController::showAppException(const core::QentAppException &exception)
{
    _log.error(u"Social auth failed with app exception: "_s + exception.toString());
    // Unlike unexpected text, an app exception's message is shown as written apart from its
    // prefixes; the word list is not applied.
    const QString message = normalise(exception.toString());
    if (looksCancelled(message))
        core::QentToast::showHint(u"Sign-in cancelled"_s);
    else
        core::QentToast::showError(message);
}

void SocialAuthController::showUnexpected(const QString &text)
{
    _log.error(u"Social auth failed unexpectedly: "_s + text);
    const QString message = unexpectedMessage(text);
    // unexpectedMessage passes cancel text through unchanged, which is what lets this second check
    // recognise it.
    if (looksCancelled(message))
        core::QentToast::showHint(u"Sign-in cancelled"_s);
    else
        core::QentToast::showError(message);
}

// The kind decides which fields are read: code, description and details for Google, code and
// message for Apple, and the message alone for a plain failure.
void SocialAuthController::showFailure(const SignInFailure &f)
{
    switch (f.kind) {
    case SignInFailure::Kind::google: {
        _log.error(u"Google sign-in failed: code="_s + f.code + u" description="_s + f.description +
                   u" details="_s + f.details);
        const QString message = googleMessage(f);
        if (f.code == u"canceled"_s)
            core::QentToast::showHint(message);
        else
            core::QentToast::showError(message);
        return;
    }
    case SignInFailure::Kind::apple: {
        // Returns before the log call, so a user's cancel is not recorded as an error.
        if (f.code == u"canceled"_s) {
            core::QentToast::showHint(u"Apple sign-in cancelled"_s);
            return;
        }
        _log.error(u"Apple sign-in failed: code="_s + f.code + u" message="_s + f.message);
        // This wording stays for a code that none of the branches below matches.
        QString message = u"Apple sign-in could not be completed."_s;
        if (f.code == u"failed"_s)
            message = u"Apple sign-in failed. Please try again."_s;
        else if (f.code == u"invalidResponse"_s)
            message = u"Apple sign-in returned an invalid response."_s;
        else if (f.code == u"notHandled"_s)
            message = u"Apple sign-in is not available right now."_s;
        else if (f.code == u"notInteractive"_s)
            message = u"Apple sign-in needs a visible interactive session."_s;
        core::QentToast::showError(message);
        return;
    }
    case SignInFailure::Kind::plain:
        // The prefix reaches only the log, since unexpectedMessage strips it again before the
        // toast.
        showUnexpected(u"Exception: "_s + f.message);
        return;
    }
}

core::Future<std::optional<SocialAuthResponse>> SocialAuthController::signIn(const QString &provider)
{
    using R = std::optional<SocialAuthResponse>;
    if (_state.isBusy)
        return core::Future<R>::ready(std::nullopt);
    // Set before the credential is requested, so a second call during the provider's own dialog is
    // refused by the check above.
    setState({true, provider});
    QPointer<SocialAuthController> self(this);
    // The chain holds its own reference to the service, so the exchange can still run after the
    // controller has gone.
    const auto service = _service;
    // The state keeps the provider as passed, but the credential source receives only "apple" or
    // "google"; any other name becomes "google".
    return _credentials(provider == u"apple"_s ? u"apple"_s : u"google"_s)
        .then(nullptr, [self, service](const session::CredentialResult &credential) {
            if (!credential) {
                // Without the controller the failure is dropped silently, with neither log nor
                // toast.
                if (self) {
                    self->reset();
                    self->showFailure(credential.error());
                }
                return core::Future<R>::ready(std::nullopt);
            }
            return service->authenticate(credential.value())
                .then(nullptr, [self](const AuthCallResult &result) {
                    // The backend has answered by now, but with the controller gone the answer is
                    // discarded and no session is stored.
                    if (!self)
                        return core::Future<R>::ready(std::nullopt);
                    if (!result) {
                        self->reset();
                        if (result.error().appException)
                            self->showAppException(*result.error().appException);
                        else
                            self->showUnexpected(result.error().unexpected);
                        return core::Future<R>::ready(std::nullopt);
                    }
                    // A reply flagged here never reaches the parser, and this branch adds no
                    // message of its own.
                    if (core::CheckForServerError::errorOccured(result.value())) {
                        self->reset();
                        return core::Future<R>::ready(std::nullopt);
                    }
                    const auto parsed = SocialAuthResponse::fromJson(result.value()->json());
                    if (!parsed) {
                        self->reset();
                        self->showUnexpected(parsed.error());
                        return core::Future<R>::ready(std::nullopt);
                    }
                    // An e-mail or an id is enough to identify the user, so either may be absent,
                    // but not both. The refresh token is handed to login unchecked.
                    const SocialAuthResponse &reply = parsed.value();
                    // A user without a session token signs nobody in: the next request would fail.
                    if (!reply.user || (!reply.user->email && !reply.user->id) || !reply.accessToken) {
                        self->reset();
                        core::QentToast::showError(u"Invalid auth response from server"_s);
                        return core::Future<R>::ready(std::nullopt);
                    }
                    return session::QentAuth::login(reply.user->toJson(), reply.refreshToken,
                                                    reply.accessToken)
                        .then(nullptr, [self, reply](const core::Done &) -> R {
                            // Login has finished by this point, so the caller gets the reply even
                            // if the controller has gone; only the reset is skipped.
                            if (self)
                                self->reset();
                            return reply;
                        });
                });
        });
}

} // namespace osvara::auth
