/*
 * Signs a user in through the system browser and returns a SocialAuthCredential or a
 * SignInFailure. Both flows start a loopback listener, build an authorisation address around its
 * port, and let runBrowserStep() wait for the redirect with the matching state. Google's redirect
 * brings a code that is then exchanged for tokens over the network; Apple's brings the identity
 * token itself, which is checked against the nonce sent out. The configuration is shared by both
 * flows and is read from the build on first use unless setConfig() came earlier.
 */
#include "core/service/socialAuth/third_party_sign_in_service.h"

#include "core/config/env.h"
#include "core/http/url_policy.h"
#include "core/service/socialAuth/loopback_redirect_listener.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace osvara::session {
namespace {

// Each path is used twice by its listener: it forms the redirect address sent to the provider, and
// it is the path whose requests are accepted.
inline const QString kGoogleCallbackPath = u"/oauth2/callback"_s;
inline const QString kAppleCallbackPath = u"/oauth2/apple"_s;

// Returns random bytes as unpadded base64url text, which needs no escaping in an address: 24 bytes
// give 32 characters, 48 give 64. The generator fills whole 32-bit words, so the byte count must
// be a multiple of 4; otherwise the last bytes would stay uninitialised.
QString randomUrlSafe(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), bytes / 4);
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

SignInFailure googleFailure(const QString &code, const QString &description = {}, const QString &details = {})
{
    return {SignInFailure::Kind::google, code, description, details, {}};
}

// Apple's text goes into the last field; the two fields that Google failures use for description
// and details stay empty.
SignInFailure appleFailure(const QString &code, const QString &message = {})
{
    return {SignInFailure::Kind::apple, code, {}, {}, message};
}

using Parameters = QHash<QString, QString>;
using RedirectResult = core::Expected<Parameters, SignInFailure>;

// Opens the authorisation page and waits for the redirect that carries the expected state.
core::Future<RedirectResult> runBrowserStep(QObject *owner, SystemBrowser &browser,
                                            LoopbackRedirectListener *listener, QUrl authorizeUrl,
                                            const QString &state, int timeoutMs,
                                            const SignInFailure &unavailable, const SignInFailure &timedOut)
{
    // Settled by whichever comes first: a matching redirect, the timeout, or a browser that does
    // not open. The handlers hold copies of the promise, because they run after this function has
    // returned.
    core::Promise<RedirectResult> promise;
    // Owned by the listener, so it goes away together with it.
    auto *timer = new QTimer(listener);
    timer->setSingleShot(true);
    // The single way out of the wait. The first outcome wins and later ones are dropped. The port
    // is closed before the promise resolves, and the listener is removed with deleteLater()
    // because this can run inside one of its own signals.
    auto settle = [promise, listener](RedirectResult r) {
        if (promise.isSettled())
            return;
        listener->close();
        listener->deleteLater();
        promise.resolve(std::move(r));
    };
    QObject::connect(timer, &QTimer::timeout, listener,
                     [settle, timedOut] { settle(core::unexpected(timedOut)); });
    QObject::connect(listener, &LoopbackRedirectListener::redirected, listener,
                     [settle, state](const Parameters &parameters) {
                         // A request with a missing or foreign state does not end the wait: the
                         // listener stays open for the real redirect, and the timer keeps running.
                         if (parameters.value(u"state"_s) != state)
                             return; // not the answer to this request
                         settle(parameters);
                     });
    Q_UNUSED(owner);
    // With no browser there will be no redirect, so the failure is reported at once instead of
    // after the timeout.
    if (!browser.openUrl(authorizeUrl)) {
        settle(core::unexpected(unavailable));
        return promise.future();
    }
    timer->start(timeoutMs);
    return promise.future();
}

} // namespace

SignInConfig SignInConfig::fromBuild()
{
    return forHost(core::Constant::host(), core::Env::isDevelopmentBuild());
}

SignInConfig SignInConfig::forHost(const QString &hostAddress, bool developmentBuild)
{
    SignInConfig c;
    c.googleClientId = core::Env::googleOAuthClientId();
    c.googleServerClientId = core::Env::googleServerClientId();
    c.appleEnabled = core::Env::appleSignInEnabled();
    c.appleServiceId = core::Env::appleServiceId();
    const QUrl host(hostAddress);
    // Both conditions are needed: a release build keeps the public provider addresses even when
    // its host is a loopback one, and so does a development build with a remote host.
    if (developmentBuild && core::isLoopbackHost(host.host())) {
        // The stand-in backend on this machine plays the identity providers too.
        QString base = hostAddress;
        while (base.endsWith(u'/'))
            base.chop(1);
        c.googleAuthorizeUrl = QUrl(base + u"/oauth/google/authorize"_s);
        c.googleTokenUrl = QUrl(base + u"/oauth/google/token"_s);
        c.appleAuthorizeUrl = QUrl(base + u"/oauth/apple/authorize"_s);
    } else {
        c.googleAuthorizeUrl = QUrl(u"https://accounts.google.com/o/oauth2/v2/auth"_s);
        c.googleTokenUrl = QUrl(u"https://oauth2.googleapis.com/token"_s);
        c.appleAuthorizeUrl = QUrl(u"https://appleid.apple.com/auth/authorize"_s);
    }
    return c;
}

ThirdPartySignInService &ThirdPartySignInService::instance()
{
    // Allocated and not deleted, so no destructor runs during static teardown, when other Qt
    // objects may already be gone.
    static ThirdPartySignInService *service = new ThirdPartySignInService; // lives for the process
    return *service;
}

ThirdPartySignInService::ThirdPartySignInService()
    : _log(core::QentLogger::load(u"ThirdPartySignInService"_s)), _browser(std::make_shared<DesktopBrowser>())
{}

// Clears the initialised mark as well, so that the next Google sign-in checks the client ID of the
// new configuration. Setting a configuration here also keeps the build's own from being loaded
// later.
void ThirdPartySignInService::setConfig(SignInConfig config)
{
    _config = std::move(config);
    _configured = true;
    _googleInitialized = false;
}

// Must not be null: both flows dereference it when they open the authorisation page.
void ThirdPartySignInService::setBrowser(std::shared_ptr<SystemBrowser> browser)
{
    _browser = std::move(browser);
}

// The S256 challenge of PKCE: the SHA-256 digest of the verifier's characters, as base64url
// without padding. The 32-byte digest becomes 43 characters.
QString ThirdPartySignInService::codeChallenge(const QString &verifier)
{
    const QByteArray digest = QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(
        digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Reads the middle one of the three dot-separated parts of a JWT, which holds the claims. A token
// with another number of parts, or a payload that is not a JSON object, gives an empty object, so
// callers see missing claims rather than an error.
QJsonObject ThirdPartySignInService::identityClaims(const QString &idToken)
{
    const QStringList parts = idToken.split(u'.');
    if (parts.size() != 3)
        return {};
    const QByteArray payload = QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding);
    return QJsonDocument::fromJson(payload).object();
}

// Returns nothing on success and the failure otherwise. A failure leaves the mark unset, so the
// next attempt checks again; after a success the check is skipped until setConfig() is called.
std::optional<SignInFailure> ThirdPartySignInService::initializeGoogle()
{
    if (!_configured)
        setConfig(SignInConfig::fromBuild());
    if (_googleInitialized)
        return std::nullopt;
    if (_config.googleClientId.trimmed().isEmpty())
        return SignInFailure::plainFailure(
            u"Google sign-in on this computer needs its own OAuth client ID."_s);
    _googleInitialized = true;
    return std::nullopt;
}

core::Future<CredentialResult> ThirdPartySignInService::signInWithGoogle()
{
    return googleFlow({}, false);
}

// Runs the same flow as the plain sign-in, with the given scopes added to the basic ones and the
// result marked "google-workspace".
core::Future<CredentialResult> ThirdPartySignInService::authorizeGoogleWorkspace(const QStringList &scopes)
{
    return googleFlow(scopes, true);
}

// Works in two steps: the browser brings back a code, then a form post trades it for tokens.
// Failures before the browser opens come back as futures that are already settled, so callers
// handle one kind of result.
core::Future<CredentialResult> ThirdPartySignInService::googleFlow(const QStringList &extraScopes,
                                                                   bool workspace)
{
    if (auto failed = initializeGoogle())
        return core::Future<CredentialResult>::ready(core::unexpected(*failed));
    auto *listener = new LoopbackRedirectListener(kGoogleCallbackPath, this);
    // Has to come before redirectUri() below, which needs the real port.
    if (!listener->listen()) {
        listener->deleteLater();
        return core::Future<CredentialResult>::ready(core::unexpected(
            googleFailure(u"uiUnavailable"_s, u"No loopback port for the sign-in redirect"_s)));
    }
    // Stays in this process until the token request; the authorisation address carries only its
    // hash.
    const QString verifier = randomUrlSafe(48);
    const QString state = randomUrlSafe(24);
    // Kept as one string because the token request must repeat exactly the address sent with the
    // authorisation request.
    const QString redirectUri = listener->redirectUri().toString();
    const QString clientId = _config.googleClientId.trimmed();
    QUrl authorize = _config.googleAuthorizeUrl;
    QUrlQuery query;
    query.addQueryItem(u"client_id"_s, clientId);
    query.addQueryItem(u"redirect_uri"_s, redirectUri);
    query.addQueryItem(u"response_type"_s, u"code"_s);
    QStringList scopes{u"openid"_s, u"email"_s, u"profile"_s};
    // Extra scopes are trimmed, and blank or repeated ones are dropped: " email " adds nothing, as
    // "email" is already in the list.
    for (const QString &scope : extraScopes)
        if (const QString trimmed = scope.trimmed(); !trimmed.isEmpty() && !scopes.contains(trimmed))
            scopes.append(trimmed);
    query.addQueryItem(u"scope"_s, scopes.join(u' '));
    if (workspace) {
        query.addQueryItem(u"access_type"_s, u"offline"_s);
        query.addQueryItem(u"include_granted_scopes"_s, u"true"_s);
    }
    query.addQueryItem(u"code_challenge"_s, codeChallenge(verifier));
    query.addQueryItem(u"code_challenge_method"_s, u"S256"_s);
    query.addQueryItem(u"state"_s, state);
    // Asks for the account chooser, even when the browser already has a signed-in account.
    query.addQueryItem(u"prompt"_s, u"select_account"_s);
    authorize.setQuery(query);

    // Copied now because the redirect comes much later, and setConfig() may have replaced the
    // configuration by then.
    const QUrl tokenUrl = _config.googleTokenUrl;
    // Becomes null if the service is destroyed while the browser is open; the continuation tests
    // it before using the service as a parent.
    QPointer<ThirdPartySignInService> self(this);
    return runBrowserStep(this, *_browser, listener, authorize, state, _config.flowTimeoutMs,
                          googleFailure(u"uiUnavailable"_s, u"No browser could be opened"_s),
                          googleFailure(u"interrupted"_s, u"The browser sign-in was not finished in time"_s))
        .then(nullptr, [self, tokenUrl, clientId, redirectUri, verifier,
                        workspace](const RedirectResult &redirect) {
            using R = CredentialResult;
            if (!redirect)
                return core::Future<R>::ready(core::unexpected(redirect.error()));
            const Parameters &p = redirect.value();
            // A refusal arrives as a normal redirect with an "error" parameter. "access_denied"
            // means the user declined and becomes "canceled"; other values become "unknownError",
            // with the provider's code as the description and its explanation as the details.
            if (p.contains(u"error"_s)) {
                const QString error = p.value(u"error"_s);
                if (error == u"access_denied"_s)
                    return core::Future<R>::ready(
                        core::unexpected(googleFailure(u"canceled"_s, u"The user cancelled the sign-in"_s)));
                return core::Future<R>::ready(core::unexpected(
                    googleFailure(u"unknownError"_s, error, p.value(u"error_description"_s))));
            }
            if (!self)
                return core::Future<R>::ready(core::unexpected(googleFailure(u"interrupted"_s)));
            // Exchange the code for tokens; the verifier proves this is the flow that asked.
            auto *network = new QNetworkAccessManager(self);
            QNetworkRequest request(tokenUrl);
            request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
            QUrlQuery form;
            form.addQueryItem(u"grant_type"_s, u"authorization_code"_s);
            form.addQueryItem(u"code"_s, p.value(u"code"_s));
            form.addQueryItem(u"redirect_uri"_s, redirectUri);
            form.addQueryItem(u"client_id"_s, clientId);
            form.addQueryItem(u"code_verifier"_s, verifier);
            core::Promise<R> exchanged;
            // Milliseconds. A transfer that stalls this long is aborted, which still emits
            // finished(), so the handler below reports it as a failure.
            request.setTransferTimeout(45000);
            QNetworkReply *reply = network->post(request, form.query(QUrl::FullyEncoded).toUtf8());
            const QString code = p.value(u"code"_s);
            QObject::connect(
                reply, &QNetworkReply::finished, network, [reply, network, exchanged, workspace, code] {
                    // Deleted later, not at once, because this handler runs inside a signal of the
                    // reply.
                    reply->deleteLater();
                    network->deleteLater();
                    // Read before the network error is looked at, since a token endpoint explains
                    // a refusal in JSON along with an HTTP error status. A 400 with
                    // {"error":"invalid_grant"} is therefore reported as "invalid_grant" by the
                    // second check; the general network text serves only when no JSON object came
                    // back.
                    const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
                    if (reply->error() != QNetworkReply::NoError && body.isEmpty()) {
                        exchanged.resolve(
                            core::unexpected(googleFailure(u"unknownError"_s, reply->errorString())));
                        return;
                    }
                    if (body.contains(u"error"_s)) {
                        exchanged.resolve(core::unexpected(
                            googleFailure(u"unknownError"_s, body.value(u"error"_s).toString(),
                                          body.value(u"error_description"_s).toString())));
                        return;
                    }
                    // A missing or non-string value reads as empty and ends in the failure below.
                    const QString idToken = body.value(u"id_token"_s).toString().trimmed();
                    if (idToken.isEmpty()) {
                        exchanged.resolve(core::unexpected(
                            SignInFailure::plainFailure(u"Google did not return an id token."_s)));
                        return;
                    }
                    const QJsonObject claims = identityClaims(idToken);
                    SocialAuthCredential credential;
                    credential.provider = workspace ? u"google-workspace"_s : u"google"_s;
                    if (workspace && !code.isEmpty())
                        credential.authorizationCode = code;
                    credential.idToken = idToken;
                    const QString access = body.value(u"access_token"_s).toString().trimmed();
                    if (!access.isEmpty())
                        credential.accessToken = access;
                    // Tested for its type so that an absent claim leaves the email unset instead
                    // of storing an empty string.
                    if (claims.value(u"email"_s).isString())
                        credential.email = claims.value(u"email"_s).toString();
                    const QString displayName = claims.value(u"name"_s).toString();
                    // An absent name is passed on as no value, which leaves both name fields
                    // unset.
                    const SplitName split =
                        splitName(displayName.isEmpty() ? std::nullopt : std::optional<QString>(displayName));
                    credential.firstName = split.first;
                    credential.lastName = split.last;
                    exchanged.resolve(credential);
                });
            return exchanged.future();
        });
}

// Needs no token request: the identity token comes in the redirect itself, posted as a form. Both
// the enabled switch and a service ID that is not blank are required before a listener is opened.
core::Future<CredentialResult> ThirdPartySignInService::signInWithApple()
{
    if (!_configured)
        setConfig(SignInConfig::fromBuild());
    const QString serviceId = _config.appleServiceId.trimmed();
    if (!_config.appleEnabled || serviceId.isEmpty())
        return core::Future<CredentialResult>::ready(core::unexpected(
            SignInFailure::plainFailure(u"Apple sign-in is not available on this device."_s)));
    auto *listener = new LoopbackRedirectListener(kAppleCallbackPath, this);
    if (!listener->listen()) {
        listener->deleteLater();
        return core::Future<CredentialResult>::ready(core::unexpected(appleFailure(u"notHandled"_s)));
    }
    const QString state = randomUrlSafe(24);
    // Apple copies the nonce into the identity token: it goes out hashed, and a token that does
    // not carry this hash was not issued for this sign-in.
    const QString nonceHash = QString::fromLatin1(
        QCryptographicHash::hash(randomUrlSafe(32).toLatin1(), QCryptographicHash::Sha256).toHex());
    QUrl authorize = _config.appleAuthorizeUrl;
    QUrlQuery query;
    query.addQueryItem(u"client_id"_s, serviceId);
    query.addQueryItem(u"redirect_uri"_s, listener->redirectUri().toString());
    // Asks for the code and the identity token together; the form_post mode below is why the
    // listener accepts POST as well as GET.
    query.addQueryItem(u"response_type"_s, u"code id_token"_s);
    query.addQueryItem(u"response_mode"_s, u"form_post"_s);
    query.addQueryItem(u"scope"_s, u"name email"_s);
    query.addQueryItem(u"state"_s, state);
    query.addQueryItem(u"nonce"_s, nonceHash);
    authorize.setQuery(query);
    // The continuation captures only the nonce hash and not the service, so it needs no check that
    // the service still exists. A timeout is reported as "canceled" here, where the Google flow
    // says "interrupted".
    return runBrowserStep(this, *_browser, listener, authorize, state, _config.flowTimeoutMs,
                          appleFailure(u"notInteractive"_s, u"No browser could be opened"_s),
                          appleFailure(u"canceled"_s, u"The browser sign-in was not finished in time"_s))
        .then(nullptr, [nonceHash](const RedirectResult &redirect) -> CredentialResult {
            if (!redirect)
                return core::unexpected(redirect.error());
            const Parameters &p = redirect.value();
            if (p.contains(u"error"_s)) {
                // Apple's own word for a user who backed out becomes "canceled"; the rest become
                // "failed". The original code is kept as the message in both cases.
                const QString error = p.value(u"error"_s);
                return core::unexpected(appleFailure(
                    error == u"user_cancelled_authorize"_s ? u"canceled"_s : u"failed"_s, error));
            }
            const QString idToken = p.value(u"id_token"_s).trimmed();
            if (idToken.isEmpty())
                return core::unexpected(
                    SignInFailure::plainFailure(u"Apple did not return an identity token."_s));
            // Claims that cannot be read give an empty nonce, which never equals the 64-character
            // hash, so such a token is refused as well.
            if (identityClaims(idToken).value(u"nonce"_s).toString() != nonceHash)
                return core::unexpected(appleFailure(
                    u"invalidResponse"_s, u"The identity token was not issued for this sign-in"_s));
            SocialAuthCredential credential;
            credential.provider = u"apple"_s;
            credential.idToken = idToken;
            if (!p.value(u"code"_s).isEmpty())
                credential.authorizationCode = p.value(u"code"_s);
            // Apple sends the name only on the first sign-in, as a JSON text.
            const QJsonObject user = QJsonDocument::fromJson(p.value(u"user"_s).toUtf8()).object();
            // Without a "user" parameter this is an empty object, and both names stay unset.
            const QJsonObject name = user.value(u"name"_s).toObject();
            // The address in the user text comes first; the token's email claim is the fallback
            // when that text has none, as on later sign-ins.
            const QString email =
                user.value(u"email"_s).toString(identityClaims(idToken).value(u"email"_s).toString());
            if (!email.isEmpty())
                credential.email = email;
            if (!name.value(u"firstName"_s).toString().isEmpty())
                credential.firstName = name.value(u"firstName"_s).toString();
            if (!name.value(u"lastName"_s).toString().isEmpty())
                credential.lastName = name.value(u"lastName"_s).toString();
            return credential;
        });
}

} // namespace osvara::session
