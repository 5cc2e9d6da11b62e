// The signed-in routes open the shell page, which the root hands a controller from the shell
// scope; routes outside the shell keep their placeholder, and without a shell scope nothing is built.
#include "app/osvara_state.h"
#include "auth/auth_scope.h"
#include "core/routes/route_generator.h"
#include "core/routes/shell_intent_controller.h"
#include "core/service/qentAuth/qent_auth.h"
#include "fake_chat_controller.h"
#include "feature/home/controller/shell_scope.h"
#include "qml_test.h"
#include "session_env.h"
#include "splash_test_hooks.h"

#include <QQuickItem>

using namespace Qt::StringLiterals;
using namespace osvara;

namespace {

class ShellRoute : public test::QmlTest {
protected:
    void SetUp() override
    {
        QmlTest::SetUp();
        // The session environment comes first, so it is in place before the scopes are made, and
        // it goes last in TearDown.
        env = std::make_unique<test::SessionEnv>();
        authScope = std::make_unique<auth::AuthScope>(std::make_shared<auth::AuthNetworkService>(nullptr));
        // Stands in for the application's shell builder. It records the arguments of each build,
        // so a test can tell both whether the shell was built and for which tab.
        scope = std::make_unique<home::ShellScope>(
            [this](int index, const std::optional<QVariantMap> &chatArgs, QObject *parent) {
                ++builds;
                lastIndex = index;
                lastChatArgs = chatArgs;
                home::MainShellController::Services s;
                s.intents = &intents;
                s.chat = &chat;
                return new home::MainShellController(std::move(s), index, chatArgs, parent);
            });
    }
    void TearDown() override
    {
        // The view goes first, because its items hold plain pointers to both scopes. The scopes
        // follow in the reverse order of SetUp.
        QmlTest::TearDown();
        scope.reset();
        authScope.reset();
        env.reset();
    }
    QQuickItem *loadRoot(bool withShell = true)
    {
        QVariantMap properties{{u"appState"_s, QVariant::fromValue(&state)},
                               {u"authScope"_s, QVariant::fromValue(authScope.get())}};
        // Leaving the property out, instead of passing null, gives the root view its own default
        // for a missing shell scope.
        if (withShell)
            properties.insert(u"shellScope"_s, QVariant::fromValue(scope.get()));
        return load("import Osvara\nOsvara {}", properties);
    }
    QQuickItem *current()
    {
        return find<QQuickItem>(u"navigator"_s)->property("currentItem").value<QQuickItem *>();
    }
    bool showsShell() { return current() && current()->objectName() == u"mainShellPage"_s; }

    // The root view's hooks with a route table over the signed-in test and these shell intents.
    app::OsvaraStateHooks routed(app::OsvaraStateHooks hooks)
    {
        core::RouteHooks routes;
        routes.isLoggedIn = [] { return session::QentAuth::isLoggeIn(); };
        // The intents add their hooks before the table is moved into the generator; after the move
        // a change to this local would not reach it.
        intents.installRouteHooks(routes);
        hooks.routes = std::make_shared<core::RouteGenerator>(std::move(routes));
        return hooks;
    }

    osvara::test::FakeScheduler clock;
    core::ShellIntentController intents;
    // The clock and the intents are declared above because this initializer uses them. The auth
    // scope is declared below and does not exist yet, so it is reached through a lambda that reads
    // the pointer only when a hook is called.
    app::OsvaraState state{routed(test::splashHooks(clock, [this] { return authScope.get(); }))};
    test::FakeChatController chat;
    std::unique_ptr<test::SessionEnv> env;
    std::unique_ptr<auth::AuthScope> authScope;
    std::unique_ptr<home::ShellScope> scope;
    int builds = 0;
    // Stays at -1 until the builder runs, so it cannot be mistaken for tab 0.
    int lastIndex = -1;
    std::optional<QVariantMap> lastChatArgs;
};

struct RouteCase {
    const char *name;
    QString route;
    bool shell;
    // Checked only when shell is true; a route outside the shell carries -1 as a filler.
    int index;
};

class ShellRoutes : public ShellRoute, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(ShellRoutes, TheShellRoutesShowTheShellPage)
{
    // The user is signed in but has not finished onboarding, so these routes must open on the
    // login alone.
    test::SessionEnv::cacheUser({{u"id"_s, u"user-1"_s}, {u"onboardingCompleted"_s, false}});
    ASSERT_TRUE(loadRoot());
    // Loading the root shows the splash first, so a shell built here would have come too early.
    EXPECT_EQ(builds, 0);
    authScope->navigator()->clearAllTo(GetParam().route);
    // Ends on the shell or on a placeholder with this route's name. A wrong outcome then fails at
    // the clear comparison below instead of running into the timeout.
    ASSERT_TRUE(test::waitFor(
        [&] { return showsShell() || (current() && current()->property("routeName") == GetParam().route); }));
    EXPECT_EQ(showsShell(), GetParam().shell);
    EXPECT_EQ(builds, GetParam().shell ? 1 : 0);
    if (GetParam().shell) {
        // For example, /scheduled-tasks must reach the builder as index 2, while /onboarding/setup
        // skips this block with builds at 0.
        EXPECT_EQ(lastIndex, GetParam().index);
        EXPECT_EQ(current()->property("controller").value<home::MainShellController *>()->chat(), &chat);
        ASSERT_TRUE(test::waitFor([&] { return intents.hasListener(); })); // attached after its first frame
    }
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// The name of each case becomes the end of the test's name, so it must be unique and contain only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ShellRoutes,
                         ::testing::Values(RouteCase{"home", u"/home"_s, true, 0},
                                           RouteCase{"chatPage", u"/ChatPage"_s, true, 1},
                                           RouteCase{"scheduled", u"/scheduled-tasks"_s, true, 2},
                                           RouteCase{"setup", u"/onboarding/setup"_s, false, -1}),
                         [](const auto &p) { return std::string(p.param.name); });

TEST_F(ShellRoute, ACachedOnboardedUserStartsOnTheShell)
{
    test::SessionEnv::cacheUser({{u"id"_s, u"user-1"_s}, {u"onboardingCompleted"_s, true}});
    ASSERT_TRUE(loadRoot());
    EXPECT_FALSE(showsShell());
    // The splash waits one second on the fake clock, so the shell cannot appear before this step
    // and the test needs no real delay.
    clock.advance(1000);
    ASSERT_TRUE(test::waitFor([&] { return showsShell(); }));
    // A depth of 1 means that the shell replaced the splash, so going back cannot return to it.
    EXPECT_EQ(find<QQuickItem>(u"navigator"_s)->property("depth").toInt(), 1);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(ShellRoute, WithoutAShellScopeTheHomeRouteKeepsItsPlaceholder)
{
    // The user is signed in and onboarded, so the missing shell scope is the only reason left for
    // the placeholder.
    test::SessionEnv::cacheUser({{u"id"_s, u"user-1"_s}, {u"onboardingCompleted"_s, true}});
    ASSERT_TRUE(loadRoot(false));
    authScope->navigator()->clearAllTo(u"/home"_s);
    ASSERT_TRUE(test::waitFor([&] { return current() && current()->property("routeName") == u"/home"_s; }));
    EXPECT_FALSE(showsShell());
    EXPECT_EQ(builds, 0);
}

TEST_F(ShellRoute, SignedOutTheHomeRouteBuildsNothing)
{
    // No user is cached here while the shell scope is present, the reverse of the test above: the
    // login check alone must keep the shell from being built.
    ASSERT_TRUE(loadRoot());
    authScope->navigator()->clearAllTo(u"/home"_s);
    ASSERT_TRUE(test::waitFor([&] { return current() && current()->property("routeName") == u"/home"_s; }));
    EXPECT_FALSE(showsShell());
    EXPECT_EQ(builds, 0);
}

} // namespace
