// A signed-in destination opens the chat page, which the root hands the user scope's controller;
// routes outside the workspace keep their placeholder, and without a user scope nothing is built.
#include "app/osvara_state.h"
#include "auth/auth_scope.h"
#include "core/http/http_client.h"
#include "core/routes/route_generator.h"
#include "core/service/qentAuth/qent_auth.h"
#include "feature/chat/controller/chat_user_scope.h"
#include "qml_test.h"
#include "session_env.h"

#include <QQuickItem>

using namespace Qt::StringLiterals;
using namespace osvara;

namespace {

// Fixture that puts the QML root on a real session, a sign-in scope and a chat scope, with builds
// counting how often the chat controller's factory runs. Tests cache a user first, then call
// loadRoot, then navigate, because the root reads the session as it starts.
class SignedInChatRoute : public test::QmlTest {
protected:
    void SetUp() override
    {
        // The base fixture comes up first, so the log expectation and the objects below are set on
        // a ready QML test.
        QmlTest::SetUp();
        // The chat page asks an address where nothing listens; its failed first fetches are logged.
        expectLogLine(u"Error fetching conversation"_s);
        env = std::make_unique<test::SessionEnv>();
        // The route table reads the signed-in user, as the application wires it.
        savedHooks = core::RouteGenerator::hooks();
        // The hooks are shared by the whole process, so the copy is taken before this line changes
        // them and TearDown puts it back. Without that, later tests would keep asking this session
        // whether someone is signed in.
        core::RouteGenerator::hooks().isLoggedIn = [] { return session::QentAuth::isLoggeIn(); };
        // No repository is given, since these tests use only the scope's navigator and send no
        // sign-in request.
        authScope = std::make_unique<auth::AuthScope>(std::make_shared<auth::AuthNetworkService>(nullptr));
        client = std::make_shared<core::HttpClient>();
        client->setBaseUrl(u"http://127.0.0.1:9"_s);
        service = std::make_unique<chat::MessageNetworkService>(
            core::QentLogger::load(u"MessageService"_s),
            std::make_shared<chat::MessageNetworkRepository>(client));
        // The factory runs only when the scope needs a controller, so builds stays 0 until then.
        // It hands out plain pointers to service and socket, which therefore have to outlive the
        // controller.
        scope = std::make_unique<chat::ChatUserScope>([this] {
            ++builds;
            chat::ChatController::Services s;
            s.messages = service.get();
            s.socket = &socket;
            s.token = [] { return std::optional<QString>(); };
            // With no token to offer, a refresh resolves at once with nothing, so no test waits on
            // a token request. The user id below matches the one the tests cache.
            s.refreshToken = [] { return core::Future<std::optional<QString>>::ready(std::nullopt); };
            s.deviceId = [] { return std::optional<QString>(); };
            s.userId = [] { return u"user-1"_s; };
            return std::make_shared<chat::ChatController>(s);
        });
    }
    // The QML side goes first because the page points at the scope's controller. Then the scopes
    // go, then the session they read, and the route hooks are restored last.
    void TearDown() override
    {
        QmlTest::TearDown();
        scope.reset();
        authScope.reset();
        env.reset();
        core::RouteGenerator::hooks() = savedHooks;
    }
    // Passing false leaves chatScope out of the initial properties altogether, so the root starts
    // with its own default. The root gets plain pointers, and the fixture keeps ownership of what
    // they point to.
    QQuickItem *loadRoot(bool withChat = true)
    {
        QVariantMap properties{{u"appState"_s, QVariant::fromValue(&state)},
                               {u"authScope"_s, QVariant::fromValue(authScope.get())}};
        if (withChat)
            properties.insert(u"chatScope"_s, QVariant::fromValue(scope.get()));
        return load("import Osvara\nOsvara {}", properties);
    }
    // Looks the navigator up afresh on each call, so it follows page changes. It needs a loaded
    // root, and may return null while no page is current, which is why callers check it.
    QQuickItem *current()
    {
        return find<QQuickItem>(u"navigator"_s)->property("currentItem").value<QQuickItem *>();
    }

    app::OsvaraState state{{}};
    core::RouteHooks savedHooks;
    std::unique_ptr<test::SessionEnv> env;
    std::unique_ptr<auth::AuthScope> authScope;
    std::shared_ptr<core::HttpClient> client;
    std::unique_ptr<chat::MessageNetworkService> service;
    session::ClientSocketService socket;
    std::unique_ptr<chat::ChatUserScope> scope;
    int builds = 0;
};

// The route is both the destination handed to the navigator and the routeName expected on a
// placeholder; chat says which of the two pages should appear.
struct RouteCase {
    const char *name;
    QString route;
    bool chat;
};

class SignedInChatRoutes : public SignedInChatRoute, public ::testing::WithParamInterface<RouteCase> {};

// The chat page, or the placeholder naming the route.
bool showsChat(QQuickItem *page)
{
    // A null page counts as not showing the chat, so this can be polled during a page change.
    return page && page->objectName() == u"chatPage"_s;
}

TEST_P(SignedInChatRoutes, TheWorkspaceRoutesShowTheChatPage)
{
    // The user is not onboarded, so the start leads to the setup placeholder and not to the chat.
    // That keeps builds at 0 until the test navigates; an onboarded user would open the chat page
    // by themselves.
    test::SessionEnv::cacheUser({{u"id"_s, u"user-1"_s}, {u"onboardingCompleted"_s, false}});
    ASSERT_TRUE(loadRoot());
    EXPECT_EQ(builds, 0); // nothing is built before a signed-in page appears
    authScope->navigator()->clearAllTo(GetParam().route);
    // Either outcome ends the wait, so a wrong page fails in the checks below with a clear message
    // and not as a timeout.
    ASSERT_TRUE(test::waitFor([&] {
        return showsChat(current()) || (current() && current()->property("routeName") == GetParam().route);
    }));
    // Runs what is still queued, so that a second build or a late QML warning shows up in the
    // checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(showsChat(current()), GetParam().chat);
    EXPECT_EQ(builds, GetParam().chat ? 1 : 0);
    if (GetParam().chat) { // the page runs on the user scope's controller
        // Compares addresses: a second controller with equal state would fail here.
        EXPECT_EQ(current()->property("controller").value<QObject *>(), scope->current());
    }
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, SignedInChatRoutes,
                         ::testing::Values(RouteCase{"home", u"/home"_s, true},
                                           RouteCase{"chatPage", u"/ChatPage"_s, true},
                                           RouteCase{"setup", u"/onboarding/setup"_s, false}),
                         [](const auto &p) { return std::string(p.param.name); });

// The onboarded flag goes into the cached user, and route is where the root should then go without
// being told.
struct StartCase {
    const char *name;
    bool onboarded;
    QString route;
    bool chat;
};

class SignedInStarts : public SignedInChatRoute, public ::testing::WithParamInterface<StartCase> {};

// A start with a cached user leaves the initial route for the user's own page, with nothing under it.
TEST_P(SignedInStarts, ACachedUserStartsOnItsPage)
{
    test::SessionEnv::cacheUser({{u"id"_s, u"user-1"_s}, {u"onboardingCompleted"_s, GetParam().onboarded}});
    ASSERT_TRUE(loadRoot());
    // Nothing calls clearAllTo here, so a page change can only come from the root's own start.
    ASSERT_TRUE(test::waitFor([&] {
        return showsChat(current()) || (current() && current()->property("routeName") == GetParam().route);
    }));
    // A depth of 1 shows that the initial route was replaced; had the page been pushed on top of
    // it, the depth would be 2.
    EXPECT_EQ(find<QQuickItem>(u"navigator"_s)->property("depth").toInt(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(showsChat(current()), GetParam().chat);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, SignedInStarts,
                         ::testing::Values(StartCase{"onboarded", true, u"/home"_s, true},
                                           StartCase{"notOnboarded", false, u"/onboarding/setup"_s, false}),
                         [](const auto &p) { return std::string(p.param.name); });

TEST_F(SignedInChatRoute, WithoutAUserScopeTheHomeRouteKeepsItsPlaceholder)
{
    // The user is signed in and onboarded, which opens the chat in the other tests, so the missing
    // chat scope alone explains the placeholder.
    test::SessionEnv::cacheUser({{u"id"_s, u"user-1"_s}, {u"onboardingCompleted"_s, true}});
    ASSERT_TRUE(loadRoot(false));
    authScope->navigator()->clearAllTo(u"/home"_s);
    ASSERT_TRUE(test::waitFor([&] { return current() && current()->property("routeName") == u"/home"_s; }));
    EXPECT_FALSE(showsChat(current()));
    EXPECT_NE(findVisual(current(), u"routeName"_s), nullptr);
}

// Signed out, the workspace routes are the table's splash, named by the placeholder.
TEST_F(SignedInChatRoute, SignedOutTheHomeRouteBuildsNothing)
{
    // No user is cached, but the chat scope is passed in. The login hook is thus what keeps the
    // factory from running.
    ASSERT_TRUE(loadRoot());
    authScope->navigator()->clearAllTo(u"/home"_s);
    ASSERT_TRUE(test::waitFor([&] { return current() && current()->property("routeName") == u"/home"_s; }));
    EXPECT_FALSE(showsChat(current()));
    EXPECT_EQ(builds, 0);
}

} // namespace
