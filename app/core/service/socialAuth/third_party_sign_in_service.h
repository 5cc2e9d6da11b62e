#pragma once
// Google and Apple sign-in on the desktop: the OAuth 2.0 authorization-code flow in the system
// browser with a loopback redirect (PKCE for Google; for Apple the SHA-256 of a fresh nonce, which
// its identity token must carry), packed into a SocialAuthCredential.
#include "core/async/expected.h"
#include "core/async/future.h"
#include "core/logging/qent_logger.h"
#include "core/service/socialAuth/social_auth_credential.h"
#include "core/service/socialAuth/system_browser.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <memory>

namespace osvara::session {

// A failed sign-in: a provider failure with its code, or a plain failure with a message.
struct SignInFailure {
    enum class Kind { plain, google, apple };
    Kind kind = Kind::plain;
    QString code; // google: unknownError, canceled, interrupted, clientConfigurationError,
                  // providerConfigurationError, uiUnavailable, userMismatch;
                  // apple: canceled, failed, invalidResponse, notHandled, notInteractive, unknown
    QString description;
    QString details;
    QString message;

    static SignInFailure plainFailure(const QString &message) { return {Kind::plain, {}, {}, {}, message}; }
};

struct SignInConfig {
    QString googleClientId;
    QString googleServerClientId;
    bool appleEnabled = false;
    QString appleServiceId;
    QUrl googleAuthorizeUrl;
    QUrl googleTokenUrl;
    QUrl appleAuthorizeUrl;
    int flowTimeoutMs = 180000;

    // The build settings for the service address; the stand-in provider only in a development
    // build whose backend is on this machine.
    static SignInConfig fromBuild();
    static SignInConfig forHost(const QString &host, bool developmentBuild);
};

using CredentialResult = core::Expected<SocialAuthCredential, SignInFailure>;

class ThirdPartySignInService : public QObject {
    Q_OBJECT
public:
    static ThirdPartySignInService &instance();

    void setConfig(SignInConfig config);
    void setBrowser(std::shared_ptr<SystemBrowser> browser);

    core::Future<CredentialResult> signInWithGoogle();
    // The same flow asking for the extra scopes too (a Google Workspace authorisation): the
    // credential's provider is "google-workspace" and its authorizationCode the server code the
    // browser returned, so that the backend can see which grant it finalises.
    core::Future<CredentialResult> authorizeGoogleWorkspace(const QStringList &scopes);
    core::Future<CredentialResult> signInWithApple();

    // The code verifier's challenge (S256) of PKCE: base64url of its SHA-256, without padding.
    static QString codeChallenge(const QString &verifier);
    // Claims of an identity token's payload, for names and address only; the backend verifies it.
    static QJsonObject identityClaims(const QString &idToken);

private:
    ThirdPartySignInService();
    std::optional<SignInFailure> initializeGoogle();
    core::Future<CredentialResult> googleFlow(const QStringList &extraScopes, bool workspace);

    core::QentLogger _log;
    SignInConfig _config;
    std::shared_ptr<SystemBrowser> _browser;
    bool _googleInitialized = false;
    bool _configured = false;
};

} // namespace osvara::session
