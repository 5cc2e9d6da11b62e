#pragma once
// Google and Apple sign-in: gets the provider's credential, exchanges it with the backend for a
// session, stores it, and tells the user in one toast what went wrong. One sign-in at a time.
#include "auth/auth_network_service.h"
#include "auth/social_auth_response.h"
#include "core/logging/qent_logger.h"
#include "core/service/socialAuth/third_party_sign_in_service.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace osvara::auth {

struct SocialAuthUiState {
    Q_GADGET
    QML_VALUE_TYPE(socialAuthUiState)
    Q_PROPERTY(bool isBusy MEMBER isBusy)
    Q_PROPERTY(QString provider MEMBER provider)
public:
    bool isBusy = false;
    QString provider; // "google" or "apple" while a sign-in runs; empty otherwise
    bool operator==(const SocialAuthUiState &) const = default;
};

// How the controller gets a credential (the sign-in service in the app, a fake in tests).
using CredentialSource = std::function<core::Future<session::CredentialResult>(const QString &provider)>;

class SocialAuthController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the application scope")
    Q_PROPERTY(osvara::auth::SocialAuthUiState state READ state NOTIFY stateChanged FINAL)
public:
    SocialAuthController(CredentialSource credentials, std::shared_ptr<AuthNetworkService> service,
                         QObject *parent = nullptr);

    const SocialAuthUiState &state() const { return _state; }
    // The signed-in reply, or none (the user has been told why, unless a sign-in was running).
    core::Future<std::optional<SocialAuthResponse>> signIn(const QString &provider);
    Q_INVOKABLE void signInWith(const QString &provider) { (void)signIn(provider); }

    // The texts shown for a failure (exposed for tests).
    static QString normalise(const QString &message);
    static bool looksCancelled(const QString &text);
    static QString googleMessage(const session::SignInFailure &failure);
    static QString unexpectedMessage(const QString &text);

signals:
    void stateChanged();

private:
    void setState(SocialAuthUiState next);
    void reset() { setState({}); }
    void showFailure(const session::SignInFailure &failure);
    void showAppException(const core::QentAppException &exception);
    void showUnexpected(const QString &text);

    CredentialSource _credentials;
    std::shared_ptr<AuthNetworkService> _service;
    core::QentLogger _log;
    SocialAuthUiState _state;
};

} // namespace osvara::auth
