// One agent's detail against the stand-in backend on the real clock (waits on conditions): an
// enable followed to ready with one reload, a cancelled setup, a failing download's friendly
// text, and a Google Workspace connection finalised by the store, once with the browser leg run
// against the OAuth stand-in.
#include "core/async/qt_scheduler.h"
#include "core/service/socialAuth/third_party_sign_in_service.h"
#include "dev_server_suite.h"
#include "feature/store/controller/service_detail_registry.h"
#include "feature/store/model/service_detail_presentation.h"
#include "fixed_bearer_interceptor.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;
using osvara::test::await;
using osvara::test::waitFor;

namespace {

// A browser that opens the authorisation page and follows its redirect to the loopback listener,
// as a user's browser does once consent is given.
class RedirectFollowingBrowser : public session::SystemBrowser {
public:
    // Records the address and fetches it, then passes the redirect target on with a second request
    // from the finished handler. It returns true before either reply arrives, so the caller has to
    // keep the event loop running for the loopback listener to be reached.
    bool openUrl(const QUrl &url) override
    {
        opened.append(url);
        QNetworkRequest request(url);
        // Qt 6 follows redirects on its own by default. The manual policy keeps the first reply at
        // the authorisation page, so its Location header can be read and stored before the
        // listener is contacted.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *page = network.get(request);
        // The manager is the context object, so Qt drops this connection once the manager is
        // destroyed and the handler cannot run afterwards on the captured browser.
        QObject::connect(page, &QNetworkReply::finished, &network, [this, page] {
            page->deleteLater();
            const QUrl target = page->header(QNetworkRequest::LocationHeader).toUrl();
            // A reply without a Location header gives an invalid QUrl. The leg ends there, with
            // nothing added to the redirects and no call to the listener.
            if (!target.isValid())
                return;
            redirects.append(target);
            QNetworkReply *landing = network.get(QNetworkRequest(target));
            // The listener's answer is not looked at. Requesting the target is what delivers the
            // code, so the reply only needs to be freed.
            QObject::connect(landing, &QNetworkReply::finished, landing, &QObject::deleteLater);
        });
        return true;
    }
    QNetworkAccessManager network;
    QList<QUrl> opened;
    // Holds the Location targets that were valid, in order of arrival, so a test can compare the
    // code in them with the one the server later received.
    QList<QUrl> redirects;
};

class ServiceDetailDevServer : public test::DevServerSuite<> {
protected:
    // The base class runs first because the lines after it talk to the server. The store is reset
    // before each test, so replies scripted or packs enabled by an earlier test do not carry over.
    void SetUp() override
    {
        DevServerSuite::SetUp();
        server->post(u"/__control/store/reset"_s);
        const QJsonObject session =
            server->post(u"/__control/auth/session"_s, {{u"email"_s, u"detail@example.com"_s}});
        // The service was built with this same client as a member initialiser, before the server
        // address was available here. Both hold it through a shared pointer, so setting the
        // address and token now also affects the service's requests.
        client->setBaseUrl(server->url().toString());
        client->addInterceptor(
            std::make_shared<test::FixedBearerInterceptor>(session.value(u"accessToken"_s).toString()));
        ServiceDetailController::Services s;
        s.service = &service;
        s.scheduler = &scheduler;
        // Replaces the Google consent step: it notes the scopes it was asked for and answers at
        // once with a fixed credential, so no browser is involved. It captures the fixture, so the
        // registry holding it must not outlive the fixture.
        s.authorizeGoogleWorkspace = [this](const QStringList &scopes) {
            askedScopes = scopes;
            session::SocialAuthCredential credential;
            credential.provider = u"google-workspace"_s;
            credential.idToken = u"id"_s;
            credential.accessToken = u"access"_s;
            credential.authorizationCode = u"server-code"_s;
            return core::Future<std::optional<session::SocialAuthCredential>>::ready(credential);
        };
        registry = std::make_unique<ServiceDetailRegistry>(s);
    }
    void TearDown() override
    {
        // The registry was given raw pointers to the service and scheduler and a callback into
        // this fixture, so it goes first, before the base class tears down its own part.
        registry.reset();
        DevServerSuite::TearDown();
    }

    // Counts the entries in the server's request log whose method and path both equal the
    // arguments exactly, which lets a test prove how often the client really called.
    int requests(const QString &method, const QString &path)
    {
        int n = 0;
        // The conditional binds more loosely than the comparisons and the &&, so each entry adds 1
        // when both fields match and 0 otherwise.
        for (const QJsonValue r : server->get(u"/__control/requests"_s).value(u"requests"_s).toArray())
            n += r.toObject().value(u"method"_s) == method && r.toObject().value(u"path"_s) == path ? 1 : 0;
        return n;
    }

    std::shared_ptr<core::HttpClient> client = std::make_shared<core::HttpClient>();
    // Built from the client, so it has to be declared after it: members are initialised in
    // declaration order.
    ServiceNetworkService service{std::make_shared<ServiceNetworkRepository>(client)};
    core::QtScheduler scheduler;
    QStringList askedScopes;
    // Declared last, so that even without the explicit reset it would be destroyed before the
    // service and scheduler it was given pointers to.
    std::unique_ptr<ServiceDetailRegistry> registry;
};

TEST_F(ServiceDetailDevServer, AnEnableIsFollowedToReadyWithOneReload)
{
    server->post(u"/__control/store"_s, {{u"stepMs"_s, 100}});
    const auto detail = registry->controller(u"acquired-travel"_s);
    // A padded id must yield the very same object, not an equal one. Two controllers for one pack
    // would each hold their own state.
    EXPECT_EQ(registry->controller(u" acquired-travel "_s).get(), detail.get());
    (void)await(detail->loadPack());
    ASSERT_TRUE(detail->state().pack);
    // With no operation passed, the label depends on the pack alone, so this checks that the pack
    // starts out disabled.
    EXPECT_EQ(ServiceDetailPresentation::resolve(std::nullopt, *detail->state().pack).actionLabel,
              u"Enable"_s);
    // This future completes when the operation has started, not when the pack is ready, which is
    // why a wait on the state follows.
    const ServiceActionResult started = await(detail->toggleEnable());
    EXPECT_TRUE(started.success);
    EXPECT_TRUE(started.operationStarted);
    // Both halves are needed: a cleared operation alone would not show that the pack was read
    // again, and the enabled flag shows that the reloaded pack is in the state.
    ASSERT_TRUE(
        waitFor([&] { return !detail->state().operation && detail->state().pack->enabled(); }, 20000));
    EXPECT_TRUE(detail->state().didMutate);
    // One request comes from loadPack and one from the reload after the operation became ready. A
    // third would mean that following the operation also refetches the pack.
    EXPECT_EQ(requests(u"GET"_s, u"/saas-store/packs/acquired-travel"_s), 2);
    EXPECT_EQ(ServiceDetailPresentation::resolve(std::nullopt, *detail->state().pack).actionLabel,
              u"Disable"_s);
}

TEST_F(ServiceDetailDevServer, ACancelledSetupShowsItsStatusAndAFailedDownloadItsCause)
{
    // A step of one minute keeps the operation unfinished while the test cancels it. With a short
    // step it could become ready first.
    server->post(u"/__control/store"_s, {{u"stepMs"_s, 60000}});
    auto detail = registry->controller(u"acquired-travel"_s);
    (void)await(detail->loadPack());
    ASSERT_TRUE(await(detail->toggleEnable()).operationStarted);
    ASSERT_TRUE(detail->state().operation);
    (void)await(detail->cancelOperation());
    // Unlike a completed enable, which clears the operation, a cancelled one stays in the state so
    // that its status text can be shown.
    ASSERT_TRUE(detail->state().operation);
    EXPECT_EQ(detail->state().operation->state(), u"cancelled"_s);
    EXPECT_EQ(ServiceDetailPresentation::resolve(detail->state().operation, *detail->state().pack).statusText,
              u"Setup cancelled"_s);

    // The script applies to the operation started next. The toggle also shows that a cancelled
    // operation left in the state does not block a new one.
    server->post(u"/__control/store"_s, {{u"stepMs"_s, 50}, {u"operationScript"_s, u"fail"_s}});
    ASSERT_TRUE(await(detail->toggleEnable()).operationStarted);
    // The predicate tests that an operation exists before reading its state, because it is
    // evaluated repeatedly while the state changes.
    ASSERT_TRUE(waitFor(
        [&] { return detail->state().operation && detail->state().operation->state() == u"failed"_s; },
        20000));
    const auto shown = ServiceDetailPresentation::resolve(detail->state().operation, *detail->state().pack);
    EXPECT_EQ(shown.actionLabel, u"Try again"_s);
    EXPECT_EQ(shown.detail, std::optional<QString>(
                                u"Agent delivery failed during layer pull: the connection was reset."_s));
    // This was the last handle to the controller. The registry must not keep it alive by itself,
    // so the id stops being live as soon as the handle is dropped.
    detail.reset();
    EXPECT_FALSE(registry->isLive(u"acquired-travel"_s));
}

TEST_F(ServiceDetailDevServer, AWorkspaceProviderIsConnectedThroughTheStore)
{
    const auto detail = registry->controller(u"workspace-mail"_s);
    (void)await(detail->loadPack());
    // Enabling a provider that needs consent does not connect it. The result carries the scopes to
    // ask for and is handed back to completeProviderAuth, which does the rest.
    const ServiceActionResult asked = await(detail->enableProvider(u"gdrive"_s));
    ASSERT_TRUE(asked.requiresAuth);
    // Asking for gdrive also requests the Gmail scope, which comes first. Comparing QStringLists
    // makes the order part of the expectation.
    EXPECT_EQ(asked.requestedScopes, (QStringList{u"https://www.googleapis.com/auth/gmail.readonly"_s,
                                                  u"https://www.googleapis.com/auth/drive.readonly"_s}));
    const ServiceActionResult done = await(detail->completeProviderAuth(asked));
    EXPECT_TRUE(done.success);
    EXPECT_EQ(done.message, std::optional<QString>(u"Google Workspace updated successfully."_s));
    // The scopes must reach the authoriser exactly as the store returned them, with none added,
    // lost or reordered.
    EXPECT_EQ(askedScopes, asked.requestedScopes);
    bool driveConnected = false;
    for (const ServiceProviderConnection &c : detail->state().pack->connectionStatus())
        driveConnected = driveConnected || (c.providerId() == u"gdrive"_s && c.status() == u"connected"_s);
    EXPECT_TRUE(driveConnected);

    // Consent still succeeds here and only the finalising reply changes, so the failure and its
    // message must come from how that reply is read.
    server->post(u"/__control/store"_s, {{u"finalizeReply"_s, u"reconnect"_s}});
    const ServiceActionResult again = await(detail->enableProvider(u"gdrive"_s));
    const ServiceActionResult expired = await(detail->completeProviderAuth(again));
    EXPECT_FALSE(expired.success);
    EXPECT_EQ(
        expired.message,
        std::optional<QString>(u"Google Workspace session expired. Please reconnect your Google account."_s));

    // Sync has its own scripted reply. A failed entry in it must make the whole result
    // unsuccessful and supply a message for the user.
    server->post(u"/__control/store"_s, {{u"syncReply"_s, u"failedEntry"_s}});
    const ServiceActionResult synced = await(detail->syncPack());
    EXPECT_FALSE(synced.success);
    EXPECT_EQ(synced.message, std::optional<QString>(u"Google Drive access expired."_s));
}

// The real sign-in service runs the browser leg: the stand-in grants the asked scopes to the code
// the loopback listener receives, the code is exchanged with its verifier and finalised as the
// server code.
TEST_F(ServiceDetailDevServer, TheWorkspaceBrowserLegGrantsTheAskedScopesThroughTheStandIn)
{
    // The test keeps its own shared handle, because it reads the recorded addresses after the
    // service has been given another browser.
    auto browser = std::make_shared<RedirectFollowingBrowser>();
    // The service is a process-wide singleton, so the browser and configuration set here would
    // remain in force for later tests unless they are put back.
    session::ThirdPartySignInService &signIn = session::ThirdPartySignInService::instance();
    session::SignInConfig config = session::SignInConfig::forHost(server->url().toString(), true);
    config.googleClientId = u"osvara-desktop-test"_s;
    // Longer than the 30 seconds the test waits for completion, so a stalled flow is reported by
    // the wait rather than by the flow's own timeout.
    config.flowTimeoutMs = 60000;
    signIn.setConfig(config);
    signIn.setBrowser(browser);
    // The authoriser is handed over when a registry is built, so the fixture's registry with its
    // fixed credential is replaced by one that uses the real service.
    registry.reset();
    ServiceDetailController::Services s;
    s.service = &service;
    s.scheduler = &scheduler;
    s.authorizeGoogleWorkspace = [&signIn](const QStringList &scopes) {
        return signIn.authorizeGoogleWorkspace(scopes).then(
            nullptr, [](const session::CredentialResult &r) -> std::optional<session::SocialAuthCredential> {
                // A failed sign-in becomes an empty optional, so the controller sees that no
                // credential came but not the reason.
                return r ? std::optional<session::SocialAuthCredential>(r.value()) : std::nullopt;
            });
    };
    registry = std::make_unique<ServiceDetailRegistry>(s);

    const auto detail = registry->controller(u"workspace-mail"_s);
    (void)await(detail->loadPack());
    const ServiceActionResult asked = await(detail->enableProvider(u"gdrive"_s));
    ASSERT_TRUE(asked.requiresAuth);
    const ServiceActionResult done = await(detail->completeProviderAuth(asked), 30000);
    // The singleton is restored before the checks below, because a failing ASSERT leaves the test
    // at once and would skip any later clean-up.
    signIn.setBrowser(std::make_shared<session::DesktopBrowser>());
    signIn.setConfig(session::SignInConfig::fromBuild());

    EXPECT_TRUE(done.success);
    EXPECT_EQ(done.message, std::optional<QString>(u"Google Workspace updated successfully."_s));
    ASSERT_EQ(browser->opened.size(), 1);
    const QUrlQuery query(browser->opened.first());
    // Full decoding turns %20 and %2F back into a space and a slash, so the split finds the
    // separators and each piece can be compared with a plain scope address.
    const QStringList scopes = query.queryItemValue(u"scope"_s, QUrl::FullyDecoded).split(u' ');
    // Checks containment rather than equality, so the sign-in service may ask for further scopes
    // of its own.
    for (const QString &scope : asked.requestedScopes)
        EXPECT_TRUE(scopes.contains(scope)) << scope.toStdString();
    // S256 means the page receives only a hash of the verifier. The verifier itself is sent later,
    // with the code exchange.
    EXPECT_EQ(query.queryItemValue(u"code_challenge_method"_s), u"S256"_s);
    // Offline access is what makes Google issue a refresh token, so the server can go on using the
    // account when the user is away.
    EXPECT_EQ(query.queryItemValue(u"access_type"_s), u"offline"_s);
    ASSERT_EQ(browser->redirects.size(), 1);
    EXPECT_EQ(browser->redirects.first().host(), u"127.0.0.1"_s);
    const QString code = QUrlQuery(browser->redirects.first()).queryItemValue(u"code"_s);
    EXPECT_FALSE(code.isEmpty());

    const QJsonObject finalized = server->get(u"/__control/store/finalized"_s);
    // The code in the browser's redirect must be the one that was finalised, which ties the
    // browser leg to the store request.
    EXPECT_EQ(finalized.value(u"serverAuthCode"_s).toString(), code);
    const QStringList granted = finalized.value(u"grantedScope"_s).toString().split(u' ');
    for (const QString &scope : asked.requestedScopes)
        EXPECT_TRUE(granted.contains(scope)) << scope.toStdString();
    bool driveConnected = false;
    for (const ServiceProviderConnection &c : detail->state().pack->connectionStatus())
        driveConnected = driveConnected || (c.providerId() == u"gdrive"_s && c.status() == u"connected"_s);
    EXPECT_TRUE(driveConnected);
}

} // namespace
