// Google and Apple sign-in: the whole browser flow on loopback against the stand-in provider and
// backend, the replies that sign nobody in, and the one toast of each failure.
#include "auth/social_auth_controller.h"
#include "auth_test_env.h"
#include "core/service/socialAuth/third_party_sign_in_service.h"
#include "core/toast/snackbar_controller.h"
#include "core/toast/snackbar_queue.h"
#include "dev_server_suite.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara;
using auth::SocialAuthController;
using session::CredentialResult;
using session::SignInFailure;

namespace {

// Plays the user's browser: follows the provider's redirect to the loopback listener, and submits
// Apple's posted form.
class ScriptedBrowser : public session::SystemBrowser {
public:
    // Reports success at once and does its work later, as the replies come in. A GET follows
    // redirects by itself, so a provider that redirects to the listener needs nothing more; a page
    // with a form is read and posted in a second step.
    bool openUrl(const QUrl &url) override
    {
        opened = url;
        if (!firstVisit.isEmpty()) {
            // Another page reaches the redirect address first, then the user goes on to the provider.
            QUrl visit = QUrl(QUrlQuery(url).queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded));
            visit.setQuery(firstVisit);
            // Cleared before the request, so that the nested openUrl call takes the normal path
            // and does not make the early visit again.
            firstVisit.clear();
            QNetworkReply *early = _network.get(QNetworkRequest(visit));
            // The provider is visited only after the early request has finished, which guarantees
            // that the listener sees the foreign redirect first.
            QObject::connect(early, &QNetworkReply::finished, early, [this, early, url] {
                early->deleteLater();
                openUrl(url);
            });
            return true;
        }
        QUrl target = url;
        // An optional that holds an empty string still counts as set and sends an empty nonce;
        // only an unset one leaves the client's own in place.
        if (nonce) {
            QUrlQuery q(target);
            // addQueryItem appends and does not replace, so without this removal the address would
            // carry two nonces.
            q.removeAllQueryItems(u"nonce"_s);
            q.addQueryItem(u"nonce"_s, *nonce);
            target.setQuery(q);
        }
        QNetworkReply *reply = _network.get(QNetworkRequest(target));
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            reply->deleteLater();
            const QByteArray page = reply->readAll();
            static const QRegularExpression form(u"<form method=\"post\" action=\"([^\"]+)\">"_s);
            const auto m = form.match(QString::fromUtf8(page));
            // No form means that the redirect already brought the answer to the listener, or that
            // there is nothing to submit.
            if (!m.hasMatch())
                return;
            QUrlQuery fields;
            static const QRegularExpression input(u"name=\"([^\"]+)\" value=\"([^\"]*)\""_s);
            for (auto it = input.globalMatch(QString::fromUtf8(page)); it.hasNext();) {
                const auto f = it.next();
                QString value = f.captured(2);
                // The ampersand is decoded last. Done first, it would turn &amp;quot; into &quot;,
                // and the next step would make a quotation mark of what was meant as plain text.
                value.replace(u"&quot;"_s, u"\""_s)
                    .replace(u"&#39;"_s, u"'"_s)
                    .replace(u"&lt;"_s, u"<"_s)
                    .replace(u"&gt;"_s, u">"_s)
                    .replace(u"&amp;"_s, u"&"_s);
                // Encoded by hand because QUrlQuery leaves a plus sign as it is, and a form reader
                // takes that for a space. As %2B it arrives unchanged.
                fields.addQueryItem(f.captured(1), QString::fromLatin1(QUrl::toPercentEncoding(value)));
            }
            // The action is an HTML attribute too, so its ampersands are decoded before it is used
            // as an address.
            QNetworkRequest post(QUrl(m.captured(1).replace(u"&amp;"_s, u"&"_s)));
            post.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
            QNetworkReply *posted = _network.post(post, fields.query(QUrl::FullyEncoded).toUtf8());
            QObject::connect(posted, &QNetworkReply::finished, posted, &QObject::deleteLater);
        });
        return true;
    }
    QUrl opened;
    std::optional<QString> nonce; // the provider is asked with this nonce in place of the client's
    QUrlQuery firstVisit;         // a request to the redirect address before the provider's

private:
    QNetworkAccessManager _network;
};

// Offers two kinds of controller: realController runs the whole browser flow, while fakeController
// starts from a finished credential result and so tests only what follows it. The sign-in service
// and the toast queue are singletons, so SetUp and TearDown put them in a known state around each
// test.
class SocialAuthControllerTest : public test::DevServerSuite<> {
protected:
    void SetUp() override
    {
        DevServerSuite::SetUp();
        server->post(u"/__control/oauth/account"_s); // the provider's default account
        // Zero refusals: a test that wants the provider to deny consent raises the count itself.
        server->post(u"/__control/oauth/deny"_s, {{u"times"_s, 0}});
        stack = std::make_unique<test::AuthStack>(server->url());
        // The overlay is attached before any controller exists, and TearDown detaches the same
        // object, since the queue outlives the fixture.
        queue().attachOverlay(&overlay);
        browser = std::make_shared<ScriptedBrowser>();
        auto &service = session::ThirdPartySignInService::instance();
        session::SignInConfig config;
        config.googleClientId = u"desktop-client"_s;
        config.appleEnabled = true;
        config.appleServiceId = u"app.osvara.web"_s;
        // All three provider addresses are built on the local server, so no test in this fixture
        // needs the real providers.
        const QString base = server->url().toString();
        config.googleAuthorizeUrl = QUrl(base + u"/oauth/google/authorize"_s);
        config.googleTokenUrl = QUrl(base + u"/oauth/google/token"_s);
        config.appleAuthorizeUrl = QUrl(base + u"/oauth/apple/authorize"_s);
        // Written anew for each test, so the changed configuration of the Apple-unavailable test
        // does not carry over to the next one.
        service.setConfig(config);
        service.setBrowser(browser);
    }
    void TearDown() override
    {
        // The queue is emptied while its overlay is still attached, and before the stack goes
        // away.
        queue().reset();
        queue().detachOverlay(&overlay);
        stack.reset();
    }
    static core::SnackbarQueue &queue() { return core::SnackbarQueue::instance(); }
    // Gives an empty text when no toast is up, so a comparison fails cleanly instead of reading
    // through a null pointer.
    QString toast() { return queue().current() ? queue().current()->view().messageText.text : QString(); }
    QString toastTitle() { return queue().current() ? queue().current()->view().titleText.text : QString(); }

    std::unique_ptr<SocialAuthController> realController()
    {
        return std::make_unique<SocialAuthController>(
            [](const QString &provider) {
                auto &s = session::ThirdPartySignInService::instance();
                // Anything other than "apple" is sent to Google.
                return provider == u"apple"_s ? s.signInWithApple() : s.signInWithGoogle();
            },
            stack->service);
    }
    std::unique_ptr<SocialAuthController> fakeController(CredentialResult result)
    {
        // The result is captured by value and handed out as a ready future, so no browser or
        // listener takes part.
        return std::make_unique<SocialAuthController>(
            [result](const QString &) { return core::Future<CredentialResult>::ready(result); },
            stack->service);
    }
    static session::SocialAuthCredential credential()
    {
        // Only the provider and the token are filled in. The backend refuses this token, so a test
        // that needs another answer scripts it first.
        return {u"google"_s, u"id-token"_s, {}, {}, {}, {}, {}};
    }

    std::unique_ptr<test::AuthStack> stack;
    std::shared_ptr<ScriptedBrowser> browser;
    QObject overlay;
};

TEST_F(SocialAuthControllerTest, GoogleBrowserFlowWithPkceSignsIn)
{
    server->post(u"/__control/oauth/account"_s, {{u"email"_s, u"ada.lovelace@example.com"_s}});
    auto controller = realController();
    // The future is kept and not settled yet, because the busy state can only be seen while the
    // sign-in is under way.
    auto pending = controller->signIn(u"google"_s);
    EXPECT_TRUE(controller->state().isBusy);
    EXPECT_EQ(controller->state().provider, u"google"_s);
    const auto reply = test::settle(pending);
    ASSERT_TRUE(reply.has_value()) << qPrintable(toast());
    const QUrlQuery asked(browser->opened);
    EXPECT_EQ(asked.queryItemValue(u"code_challenge_method"_s), u"S256"_s);
    // Only the front of the address is compared, as the port of the loopback listener follows it.
    EXPECT_TRUE(asked.queryItemValue(u"redirect_uri"_s).startsWith(u"http://127.0.0.1:"_s));
    EXPECT_EQ(reply->user->email, u"ada.lovelace@example.com"_s);
    EXPECT_TRUE(session::QentAuth::isLoggeIn());
    EXPECT_TRUE(session::QentAuth::token().has_value());
    // Comparing with a default state checks all of it at once: the busy flag is off and the
    // provider is cleared.
    EXPECT_EQ(controller->state(), auth::SocialAuthUiState{});
}

TEST_F(SocialAuthControllerTest, AppleWebFlowSignsInWhereEnabled)
{
    auto controller = realController();
    const auto reply = test::settle(controller->signIn(u"apple"_s));
    ASSERT_TRUE(reply.has_value()) << qPrintable(toast());
    EXPECT_EQ(reply->user->name, u"Apple User"_s);
    // One sign-in leads to one exchange with the backend.
    EXPECT_EQ(test::countRequests(*server, u"/auth/apple"_s), 1);
}

TEST_F(SocialAuthControllerTest, AppleIsAskedWithTheNoncesHashAndItsTokenMustCarryIt)
{
    auto &service = session::ThirdPartySignInService::instance();
    const auto signedIn = test::settle(service.signInWithApple());
    ASSERT_TRUE(signedIn.hasValue()) << qPrintable(signedIn.error().message);
    const QString sent = QUrlQuery(browser->opened).queryItemValue(u"nonce"_s);
    // Sixty-four lowercase hex digits are the written form of a SHA-256 digest, so what is sent
    // has the shape of a hash.
    EXPECT_TRUE(QRegularExpression(u"^[0-9a-f]{64}$"_s).match(sent).hasMatch()) << qPrintable(sent);
    // The nonce is read back from the identity token's claims and must equal the one in the
    // address, which ties the token to this request.
    EXPECT_EQ(session::ThirdPartySignInService::identityClaims(signedIn.value().idToken).value(u"nonce"_s),
              sent);
    // A second sign-in asks with a fresh nonce.
    ASSERT_TRUE(test::settle(service.signInWithApple()).hasValue());
    EXPECT_NE(QUrlQuery(browser->opened).queryItemValue(u"nonce"_s), sent);

    // A token issued for another request (another nonce, or none) signs nobody in.
    for (const QString &other : {sent, QString()}) {
        // The swap happens between client and provider: the client still expects its own nonce,
        // while the provider issues a token for this one. The first round uses the nonce of an
        // earlier sign-in, the second an empty one.
        browser->nonce = other;
        const auto refused = test::settle(service.signInWithApple());
        ASSERT_FALSE(refused.hasValue());
        // The sign-in fails as an invalid response and not as a cancellation, so it is told apart
        // from a user who backed out.
        EXPECT_EQ(refused.error().kind, SignInFailure::Kind::apple);
        EXPECT_EQ(refused.error().code, u"invalidResponse"_s);
    }
}

TEST_F(SocialAuthControllerTest, ARedirectWithAnotherStateIsIgnored)
{
    server->post(u"/__control/oauth/account"_s, {{u"email"_s, u"ada.lovelace@example.com"_s}});
    QUrlQuery forged;
    forged.addQueryItem(u"code"_s, u"forged-code"_s);
    forged.addQueryItem(u"state"_s, u"another-state"_s);
    // Sent to the listener before the provider is opened. The listener has to go on waiting after
    // it, or the sign-in below could not succeed.
    browser->firstVisit = forged;
    const auto result = test::settle(session::ThirdPartySignInService::instance().signInWithGoogle());
    ASSERT_TRUE(result.hasValue()) << qPrintable(result.error().description);
    EXPECT_EQ(result.value().email, std::optional<QString>(u"ada.lovelace@example.com"_s));
    // Success alone would not show that the foreign code was ignored, so the bodies of all logged
    // requests are searched for it.
    for (const auto &r : server->get(u"/__control/requests"_s).value(u"requests"_s).toArray())
        EXPECT_FALSE(r.toObject().value(u"body"_s).toString().contains(u"forged-code"_s));
}

TEST_F(SocialAuthControllerTest, AppleUnavailableShowsTheGenericText)
{
    session::SignInConfig config;
    config.appleEnabled = false;
    // Replaces the whole configuration that SetUp made, not just the Apple switch.
    session::ThirdPartySignInService::instance().setConfig(config);
    auto controller = realController();
    EXPECT_FALSE(test::settle(controller->signIn(u"apple"_s)).has_value());
    // The user gets the general text; nothing on the screen says that Apple sign-in is switched
    // off.
    EXPECT_EQ(toast(), u"Sign-in could not be completed. Please try again."_s);
    EXPECT_EQ(toastTitle(), u"Error"_s);
}

TEST_F(SocialAuthControllerTest, RefusedConsentIsACancellationHint)
{
    // One refusal is enough for the single attempt below.
    server->post(u"/__control/oauth/deny"_s, {{u"times"_s, 1}});
    auto controller = realController();
    EXPECT_FALSE(test::settle(controller->signIn(u"google"_s)).has_value());
    EXPECT_EQ(toast(), u"Google sign-in cancelled"_s);
    // The title is "Notice" and not "Error", because the user made this choice.
    EXPECT_EQ(toastTitle(), u"Notice"_s);
    EXPECT_FALSE(session::QentAuth::isLoggeIn());
}

TEST_F(SocialAuthControllerTest, UserWithoutAccessTokenSignsNobodyIn)
{
    // The scripted reply has status 200 and a user with a refresh token. The request itself thus
    // succeeds, and only the absent access token can make the sign-in fail.
    server->post(u"/__control/fail"_s,
                 {{u"path"_s, u"/auth/google"_s},
                  {u"status"_s, 200},
                  {u"body"_s, QJsonObject{{u"statusCode"_s, 200},
                                          {u"data"_s, QJsonObject{{u"user"_s, QJsonObject{{u"id"_s, u"u"_s}}},
                                                                  {u"refreshToken"_s, u"r"_s}}}}}});
    auto controller = fakeController(credential());
    EXPECT_FALSE(test::settle(controller->signIn(u"google"_s)).has_value());
    EXPECT_EQ(toast(), u"Invalid auth response from server"_s);
    EXPECT_FALSE(session::QentAuth::isLoggeIn());
    // The refresh token did arrive, but nothing of the reply was kept.
    EXPECT_TRUE(stack->env.keychain->values().isEmpty());
}

TEST_F(SocialAuthControllerTest, UserWithoutEmailOrIdIsInvalid)
{
    // Here the user stands beside statusCode and not under data. It has a name but neither id nor
    // email, so the access token next to it does not help.
    server->post(u"/__control/fail"_s, {{u"path"_s, u"/auth/google"_s},
                                        {u"status"_s, 200},
                                        {u"body"_s, QJsonObject{{u"statusCode"_s, 200},
                                                                {u"user"_s, QJsonObject{{u"name"_s, u"n"_s}}},
                                                                {u"accessToken"_s, u"a"_s}}}});
    auto controller = fakeController(credential());
    EXPECT_FALSE(test::settle(controller->signIn(u"google"_s)).has_value());
    EXPECT_EQ(toast(), u"Invalid auth response from server"_s);
}

TEST_F(SocialAuthControllerTest, RefusedIdentityTokenShowsTheServersMessage)
{
    auto controller = fakeController(credential()); // a token the provider never issued
    // The fake ignores the name passed in and returns a credential for google; the one request
    // counted below goes to /auth/google.
    EXPECT_FALSE(test::settle(controller->signIn(u"other"_s)).has_value());
    EXPECT_EQ(toast(), u"Invalid Google identity token"_s);
    EXPECT_EQ(test::countRequests(*server, u"/auth/google"_s), 1);
    // A refused identity token must not be treated like an expired session, which would call for a
    // refresh.
    EXPECT_EQ(test::countRequests(*server, u"/auth/refresh"_s), 0);
}

// One row of the table below: what the sign-in service reports, and the toast text and title the
// user should see for it.
struct FailureCase {
    const char *name;
    SignInFailure failure;
    const char *message;
    const char *title;
};

TEST_F(SocialAuthControllerTest, EachFailureShowsOneToast)
{
    using K = SignInFailure::Kind;
    // The rows show how the toast is chosen. A failure with the code canceled gets a "Notice"; an
    // unknownError whose description speaks of cancelling gets the same text but stays an "Error".
    // Plain failures have no code and are judged by their wording: one about a cancelled operation
    // is a "Notice", one about an id token is replaced by the general text, and "disk full" is
    // shown as it is.
    const std::vector<FailureCase> cases = {
        {"google cancelled", {K::google, u"canceled"_s, {}, {}, {}}, "Google sign-in cancelled", "Notice"},
        {"google unknown says cancelled",
         {K::google, u"unknownError"_s, u"The user canceled"_s, {}, {}},
         "Google sign-in cancelled",
         "Error"},
        {"google unknown",
         {K::google, u"unknownError"_s, u"boom"_s, {}, {}},
         "Google sign-in could not be completed. Please try again.",
         "Error"},
        {"google interrupted",
         {K::google, u"interrupted"_s, {}, {}, {}},
         "Google sign-in was interrupted. Please try again.",
         "Error"},
        {"apple cancelled", {K::apple, u"canceled"_s, {}, {}, {}}, "Apple sign-in cancelled", "Notice"},
        {"apple not interactive",
         {K::apple, u"notInteractive"_s, {}, {}, {}},
         "Apple sign-in needs a visible interactive session.",
         "Error"},
        {"plain cancelled", SignInFailure::plainFailure(u"The operation was canceled"_s), "Sign-in cancelled",
         "Notice"},
        {"plain about tokens", SignInFailure::plainFailure(u"Google did not return an id token."_s),
         "Sign-in could not be completed. Please try again.", "Error"},
        {"plain other", SignInFailure::plainFailure(u"disk full"_s), "disk full", "Error"},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new controller for each row, so no state is carried from one failure to the next.
        auto controller = fakeController(core::unexpected(c.failure));
        // Always called with google, even for the Apple rows: their toasts speak of Apple, so the
        // text follows the failure's kind and not the button pressed.
        EXPECT_FALSE(test::settle(controller->signIn(u"google"_s)).has_value());
        EXPECT_EQ(toast(), QString::fromUtf8(c.message));
        EXPECT_EQ(toastTitle(), QString::fromUtf8(c.title));
        EXPECT_FALSE(controller->state().isBusy);
        // Clears the toast before the next row; otherwise current() could still return this one.
        queue().reset();
    }
}

TEST_F(SocialAuthControllerTest, SecondSignInWhileBusyReturnsNoneSilently)
{
    // Never resolved, so the first sign-in stays busy for the whole test.
    core::Promise<CredentialResult> never;
    SocialAuthController controller([never](const QString &) { return never.future(); }, stack->service);
    (void)controller.signIn(u"google"_s);
    auto second = controller.signIn(u"apple"_s);
    // The second call must be finished on return. If it waited for the first, it would never end
    // here.
    ASSERT_TRUE(second.isFinished());
    EXPECT_FALSE(second.result().has_value());
    // The running sign-in keeps its provider; the refused call left no trace in the state.
    EXPECT_EQ(controller.state().provider, u"google"_s);
    EXPECT_EQ(queue().current(), nullptr);
}

// forHost picks the provider addresses from two facts, the host and whether this is a development
// build. The local ones need both a loopback host and a development build.
TEST(SignInConfigTest, TheStandInProvidersServeOnlyADevelopmentBuildOnThisComputer)
{
    const QString local = u"http://127.0.0.1:48917"_s;
    const auto standIn = session::SignInConfig::forHost(local, true);
    EXPECT_EQ(standIn.googleAuthorizeUrl, QUrl(local + u"/oauth/google/authorize"_s));
    EXPECT_EQ(standIn.googleTokenUrl, QUrl(local + u"/oauth/google/token"_s));
    EXPECT_EQ(standIn.appleAuthorizeUrl, QUrl(local + u"/oauth/apple/authorize"_s));
    // Each of these pairs breaks at least one of the two conditions: a local host in a release
    // build, a remote host in a development build, and a remote host in a release build. All of
    // them get the public addresses.
    for (const auto &[host, development] :
         {std::pair{local, false}, std::pair{u"https://api.example"_s, true},
          std::pair{u"https://api.example"_s, false}}) {
        SCOPED_TRACE(qPrintable(host));
        const auto real = session::SignInConfig::forHost(host, development);
        EXPECT_EQ(real.googleAuthorizeUrl, QUrl(u"https://accounts.google.com/o/oauth2/v2/auth"_s));
        EXPECT_EQ(real.googleTokenUrl, QUrl(u"https://oauth2.googleapis.com/token"_s));
        EXPECT_EQ(real.appleAuthorizeUrl, QUrl(u"https://appleid.apple.com/auth/authorize"_s));
    }
}

} // namespace
