/*
 * Checks how a route name and its argument become a PageRoute: page name, QML source, properties,
 * surface flag and collaborators. The fixture keeps plain state (signed in, shell shown, one
 * pending intent) that lambdas in RouteHooks read and write, and table() builds a fresh
 * RouteGenerator over those hooks. A test sets that state or replaces hooks first, asks for a
 * route, then looks at the returned value and at any intent the table dispatched. The same name
 * can give different results through generateRoute, the root navigator's entry, and
 * generateDesktopContentRoute, the entry for content inside a destination. A last test drives
 * QentNavigationService with no navigator attached.
 */
#include "core/navigation/navigator_key.h"
#include "core/routes/qent_navigation_service.h"
#include "core/routes/route_generator.h"
#include "core/routes/route_keys.h"

#include <gtest/gtest.h>

using namespace osvara::core;
using namespace Qt::StringLiterals;

namespace {

// The hook lambdas capture this, so a change to signedIn, shellShown or pending is seen at the
// next lookup. A hook that is replaced outright is picked up by the next table() call.
class RouteTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These four hooks are set for each test here; a test that needs a controller or a page
        // factory adds that hook itself before it asks for a route.
        RouteHooks &h = hooks;
        h.isLoggedIn = [this] { return signedIn; };
        h.shellOnScreen = [this] { return shellShown; };
        h.hasPendingIntent = [this] { return pending.has_value(); };
        // A dispatch overwrites pending, so the last intent wins, and hasPendingIntent then
        // answers true for the rest of the test.
        h.dispatchIntent = [this](const ShellIntent &i) { pending = i; };
    }
    // The table over the hooks as they are now.
    RouteGenerator table() const { return RouteGenerator(hooks); }
    RouteHooks hooks;
    bool signedIn = false;
    bool shellShown = false;
    // Starts empty, so a value found later shows that the table dispatched, unless the test put
    // one there itself.
    std::optional<ShellIntent> pending;
};

struct PageCase {
    const char *name;
    const char *page;
    bool inSurface;
};

// Runs nine names through both entry points, eighteen lookups, and expects the same answer from
// both. No controller hook is set, so the runtime, devices and notification routes carry routeName
// here.
TEST_F(RouteTableTest, PlainPagesAndSurfaces)
{
    const PageCase cases[] = {
        {"/", "SplashScreenPage", false},
        {"/onboarding", "OnboardingScreen", false},
        {"/onboarding/setup", "OnboardingSetupScreen", false},
        {"/email-auth", "EmailAuthPage", false},
        {"/integrations", "IntegrationPage", true},
        {"/files", "FilesPage", false},
        {"/runtime", "AdvancedRuntimePage", true},
        {"/devices-sessions", "DeviceSessionsPage", true},
        {"/notification-settings", "NotificationSettingsPage", true},
    };
    for (const PageCase &c : cases) {
        // Names the row in a failure message, since the same assertions run for each route.
        SCOPED_TRACE(c.name);
        for (bool desktop : {false, true}) {
            // An argument is passed so that the isValid() check below has something to lose: the
            // route must come back with an invalid QVariant.
            const RouteSettings s{QString::fromUtf8(c.name), u"ignored"_s};
            const PageRoute r = desktop ? table().generateDesktopContentRoute(s) : table().generateRoute(s);
            EXPECT_EQ(r.page, QString::fromUtf8(c.page));
            EXPECT_EQ(r.inSurface, c.inSurface);
            EXPECT_EQ(r.settings.name, QString::fromUtf8(c.name));
            EXPECT_FALSE(r.settings.arguments.isValid()); // the name only
            // The integrations and files pages take no properties; the others name their route.
            const QString route = QString::fromUtf8(c.name);
            if (route != routes::integrations && route != routes::files)
                EXPECT_EQ(r.properties.value(u"routeName"_s).toString(), QString::fromUtf8(c.name));
            else
                EXPECT_TRUE(r.properties.isEmpty());
        }
    }
}

// The whole URLs are spelled out, so moving either QML file or its module folder has to be matched
// in the table.
TEST_F(RouteTableTest, TheIntegrationsAndFilesRoutesOpenTheirPages)
{
    EXPECT_EQ(table().generateRoute({routes::integrations, {}}).source,
              QUrl(u"qrc:/qt/qml/Osvara/Integrations/IntegrationPage.qml"_s));
    EXPECT_EQ(table().generateRoute({routes::files, {}}).source,
              QUrl(u"qrc:/qt/qml/Osvara/Files/FilesPage.qml"_s));
}

// The lower-case "/chatpage" is refused just like "/nowhere" and the empty name, and the error
// page receives the requested name unchanged.
TEST_F(RouteTableTest, UnknownAndCaseDifferentNamesShowTheErrorScreen)
{
    for (const QString &name : {u"/chatpage"_s, u"/nowhere"_s, u""_s}) {
        const PageRoute r = table().generateRoute({name, {}});
        EXPECT_EQ(r.page, u"RouteErrorScreen"_s);
        EXPECT_EQ(r.properties.value(u"routeName"_s).toString(), name);
    }
}

TEST_F(RouteTableTest, ArgumentsThatDoNotFitShowTheErrorScreen)
{
    // Known routes with arguments of the wrong shape: a pack id of blanks, a string where a map is
    // needed, an absent value, an empty prompt id, a verify map holding only the email. The
    // account row has neither an argument nor the isAccountRouteArgs hook.
    const std::pair<QString, QVariant> cases[] = {
        {routes::serviceDetail, QVariantMap{{u"packId"_s, u"   "_s}}},
        {routes::serviceDetail, u"pack-1"_s},
        {routes::scheduledTaskDetails, QVariant()},
        {routes::creatorPromptDetail, u""_s},
        {routes::creatorPromptDetail, QVariant()},
        {routes::emailAuthVerify, QVariantMap{{u"email"_s, u"a@b.c"_s}}},
        {routes::account, QVariant()},
    };
    for (const auto &[name, arg] : cases) {
        SCOPED_TRACE(name.toStdString());
        const PageRoute r = table().generateRoute({name, arg});
        EXPECT_EQ(r.page, u"RouteErrorScreen"_s);
        // The refused argument does not travel on: even the row that supplied "pack-1" gets an
        // invalid QVariant back.
        EXPECT_FALSE(r.settings.arguments.isValid());
    }
}

// Signed out and with no shell there is nowhere to show a chat, so the conversation is kept in the
// dispatched intent while the splash page opens.
TEST_F(RouteTableTest, ChatPageWhileSignedOutOpensSplashAndLeavesAWorkIntent)
{
    const QVariantMap args{{u"conversationId"_s, u"c-1"_s}};
    const PageRoute r = table().generateRoute({routes::chatPage, args});
    EXPECT_EQ(r.page, u"SplashScreenPage"_s);
    // ASSERT stops the test here, because the next lines dereference the optional.
    ASSERT_TRUE(pending.has_value());
    EXPECT_EQ(pending->destination, ShellDestination::Work);
    EXPECT_EQ(pending->chatArgs, std::optional<QVariantMap>(args));
    EXPECT_EQ(r.settings.arguments, QVariant(args)); // the request's own settings
}

// signedIn is still false, so the shell on screen decides the outcome before the sign-in state
// does: the result is the bridge, not the splash page. The table itself dispatches nothing in this
// case.
TEST_F(RouteTableTest, ChatPageWithAShellOnScreenIsATransparentBridge)
{
    shellShown = true;
    const PageRoute r = table().generateRoute({routes::chatPage, QVariantMap{{u"conversationId"_s, u"c"_s}}});
    EXPECT_FALSE(r.opaque);
    EXPECT_EQ(r.page, u"_ShellIntentBridge"_s);
    EXPECT_FALSE(pending.has_value());
}

// The shell is on screen here as well, yet home does not bridge as the chat route does: it returns
// a new MainShellPage with replaceRoot set.
TEST_F(RouteTableTest, HomeWhileSignedInBuildsANewShellWithoutDispatching)
{
    signedIn = true;
    shellShown = true;
    const PageRoute r = table().generateRoute({routes::home, {}});
    EXPECT_EQ(r.page, u"MainShellPage"_s);
    EXPECT_TRUE(r.replaceRoot);
    EXPECT_FALSE(pending.has_value());
}

// One router: the table names the view and what the root hands it, for every way in.
struct ViewCase {
    // Becomes part of the generated test name, so it must be unique and made of letters and
    // digits.
    const char *name;
    QString route;
    // Copied into the fixture before the lookup. shellShown stays false for these rows, so a
    // signed-in home or chat route builds a shell instead of a bridge.
    bool signedIn;
    QUrl source;
    RouteCollaborators collaborators;
};

// RouteTableTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class RouteViews : public RouteTableTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(RouteViews, TheTableNamesTheViewAndItsCollaborators)
{
    signedIn = GetParam().signedIn;
    const PageRoute r = table().generateRoute({GetParam().route, {}});
    EXPECT_EQ(r.source, GetParam().source);
    EXPECT_EQ(r.collaborators, GetParam().collaborators);
}

// Home and chatPage change with the sign-in state: the shell source with shell collaborators when
// signed in, placeholderSource() with none when signed out. Onboarding gives the same view either
// way.
INSTANTIATE_TEST_SUITE_P(
    Cases, RouteViews,
    ::testing::Values(
        ViewCase{"home", routes::home, true, RouteGenerator::shellPageSource(), RouteCollaborators::shell},
        ViewCase{"chatPage", routes::chatPage, true, RouteGenerator::shellPageSource(),
                 RouteCollaborators::shell},
        ViewCase{"homeSignedOut", routes::home, false, RouteGenerator::placeholderSource(),
                 RouteCollaborators::none},
        ViewCase{"chatPageSignedOut", routes::chatPage, false, RouteGenerator::placeholderSource(),
                 RouteCollaborators::none},
        ViewCase{"emailAuth", routes::emailAuth, false, RouteGenerator::emailAuthPageSource(),
                 RouteCollaborators::signIn},
        ViewCase{"onboarding", routes::onboarding, true, RouteGenerator::welcomeScreenSource(),
                 RouteCollaborators::welcome},
        ViewCase{"onboardingSignedOut", routes::onboarding, false, RouteGenerator::welcomeScreenSource(),
                 RouteCollaborators::welcome},
        ViewCase{"setup", routes::onboardingSetup, true, RouteGenerator::setupScreenSource(),
                 RouteCollaborators::onboardingSetup},
        ViewCase{"unknown", u"/nowhere"_s, true, QUrl(u"qrc:/qt/qml/Osvara/Shared/RouteErrorScreen.qml"_s),
                 RouteCollaborators::none}),
    [](const auto &p) { return std::string(p.param.name); });

TEST_F(RouteTableTest, WhereTheSplashTheSignInAndTheLogoutEndNoPlaceholderStands)
{
    // The splash's three targets, the welcome screen's and the code page's two, and the logout's.
    for (const QString &route :
         {routes::onboarding, routes::onboardingSetup, routes::home, routes::emailAuth}) {
        SCOPED_TRACE(route.toStdString());
        // Onboarding and email sign-in are asked for signed out, setup and home signed in. The
        // flag matters for home: signed out it would give placeholderSource(), as the
        // homeSignedOut row expects, and fail the check below.
        signedIn = route != routes::onboarding && route != routes::emailAuth;
        const PageRoute r = table().generateRoute({route, {}});
        EXPECT_NE(r.source, RouteGenerator::placeholderSource());
        EXPECT_NE(r.collaborators, RouteCollaborators::none);
    }
}

// A services route names no pack or task, so it must not overwrite a waiting intent; otherwise the
// task t-1 would be lost.
TEST_F(RouteTableTest, ServicesKeepsAPendingIntent)
{
    pending = ShellIntent{ShellDestination::Scheduled, {}, u"t-1"_s, {}};
    // Only the effect on pending is checked, so the returned route is dropped.
    table().generateRoute({routes::services, {}});
    EXPECT_EQ(pending->destination, ShellDestination::Scheduled);
}

// A detail name takes two paths: generateDesktopContentRoute returns the page with the ids in its
// properties, while generateRoute puts the ids into a dispatched intent.
TEST_F(RouteTableTest, DetailRoutesDependOnTheDesktopFlag)
{
    const QVariantMap pack{{u"packId"_s, u"p-1"_s}};
    const PageRoute desk = table().generateDesktopContentRoute({routes::serviceDetail, pack});
    EXPECT_EQ(desk.page, u"ServiceDetailPage"_s);
    EXPECT_TRUE(desk.inSurface);
    EXPECT_EQ(desk.properties.value(u"packId"_s).toString(), u"p-1"_s);
    table().generateRoute({routes::serviceDetail, pack});
    ASSERT_TRUE(pending.has_value());
    EXPECT_EQ(pending->servicePackId, std::optional<QString>(u"p-1"_s));

    const QVariantMap task{{u"taskId"_s, u"t-9"_s}, {u"runId"_s, u"r-2"_s}};
    table().generateRoute({routes::scheduledTaskDetails, task});
    EXPECT_EQ(pending->destination, ShellDestination::Scheduled);
    EXPECT_EQ(pending->scheduledTaskId, std::optional<QString>(u"t-9"_s));
    // The run of a banner, a notification or a report travels with the task.
    EXPECT_EQ(pending->scheduledRunId, std::optional<QString>(u"r-2"_s));
    // This dispatch replaces the whole intent, so r-2 from the previous one must be gone and not
    // stick to a task opened without a run.
    table().generateRoute({routes::scheduledTaskDetails, QVariantMap{{u"taskId"_s, u"t-9"_s}}});
    EXPECT_FALSE(pending->scheduledRunId);
    const PageRoute taskPage = table().generateDesktopContentRoute({routes::scheduledTaskDetails, task});
    // The map is split: its taskId becomes the plain string argument "t-9", and its runId "r-2"
    // goes into the properties.
    EXPECT_EQ(taskPage.settings.arguments.toString(), u"t-9"_s);
    EXPECT_EQ(taskPage.properties.value(u"runId"_s).toString(), u"r-2"_s);
}

// Support needs no controller. Account needs both an argument that isAccountRouteArgs accepts and
// a profileController hook; lacking either one gives the error page.
TEST_F(RouteTableTest, TheProfilePagesOpenTheirOwnViews)
{
    const PageRoute support = table().generateRoute({routes::contactSupport, u"ignored"_s});
    EXPECT_EQ(support.page, u"ContactSupportPage"_s);
    EXPECT_EQ(support.source, RouteGenerator::contactSupportPageSource());
    EXPECT_TRUE(support.inSurface);
    // Compared as a whole map, so any extra property, routeName included, fails the test.
    EXPECT_EQ(support.properties, (QVariantMap{{u"embedded"_s, false}}));
    EXPECT_EQ(support.collaborators, RouteCollaborators::none);

    QObject controller;
    RouteHooks &h = hooks;
    // Accepts the string "args" alone. The last check passes "other" and is refused although the
    // controller is wired by then.
    h.isAccountRouteArgs = [](const QVariant &v) { return v.toString() == u"args"_s; };
    // The argument is already acceptable here, so the error page comes from the absent
    // profileController.
    const PageRoute unwired = table().generateRoute({routes::account, u"args"_s});
    EXPECT_EQ(unwired.page, u"RouteErrorScreen"_s); // no controller to watch
    h.profileController = [&] { return &controller; };
    const PageRoute account = table().generateRoute({routes::account, u"args"_s});
    EXPECT_EQ(account.page, u"AccountPage"_s);
    EXPECT_EQ(account.source, RouteGenerator::accountPageSource());
    EXPECT_TRUE(account.inSurface);
    EXPECT_EQ(account.properties.value(u"args"_s).toString(), u"args"_s);
    EXPECT_EQ(account.properties.value(u"embedded"_s), QVariant(false));
    EXPECT_EQ(account.properties.value(u"loggingOut"_s), QVariant(false));
    // The controller travels as a QObject pointer inside a QVariant; comparing addresses shows
    // that it is the hook's own object.
    EXPECT_EQ(account.properties.value(u"controller"_s).value<QObject *>(), &controller);
    EXPECT_FALSE(account.properties.contains(u"routeName"_s));
    EXPECT_EQ(table().generateRoute({routes::account, u"other"_s}).page, u"RouteErrorScreen"_s);
}

// With their controller hooks set, these routes drop the routeName that PlainPagesAndSurfaces
// expects of them without hooks.
TEST_F(RouteTableTest, TheRuntimeDevicesAndNotificationRoutesHandTheirControllers)
{
    QObject runtime, devices, notifications;
    RouteHooks &h = hooks;
    h.runtimeController = [&] { return &runtime; };
    h.deviceSessionsController = [&] { return &devices; };
    h.notificationSettingsController = [&] { return &notifications; };
    const struct {
        QString name;
        QString page;
        QObject *controller;
        // Tells whether the route passes embedded at all; for the runtime route the key must be
        // absent, not merely false.
        bool embeddable;
    } cases[] = {{routes::runtime, u"AdvancedRuntimePage"_s, &runtime, false},
                 {routes::devicesSessions, u"DeviceSessionsPage"_s, &devices, true},
                 {routes::notificationSettings, u"NotificationSettingsPage"_s, &notifications, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const PageRoute r = table().generateRoute({c.name, u"ignored"_s});
        EXPECT_EQ(r.page, c.page);
        EXPECT_EQ(r.source, RouteGenerator::profilePageSource(c.page));
        // The URL is also built by hand, for example Profile/AdvancedRuntimePage.qml, so an error
        // in profilePageSource() cannot agree with itself.
        EXPECT_EQ(r.source, QUrl(u"qrc:/qt/qml/Osvara/Profile/"_s + c.page + u".qml"_s));
        EXPECT_TRUE(r.inSurface);
        EXPECT_EQ(r.properties.value(u"controller"_s).value<QObject *>(), c.controller);
        EXPECT_EQ(r.properties.contains(u"embedded"_s), c.embeddable);
        if (c.embeddable) {
            EXPECT_EQ(r.properties.value(u"embedded"_s), QVariant(false));
        }
        EXPECT_FALSE(r.properties.contains(u"routeName"_s));
    }
}

// Both spaces of " id " must survive, since the prompt id is passed on as given. A pack id differs
// in that blanks alone count as no id.
TEST_F(RouteTableTest, CreatorPromptIdIsNotTrimmed)
{
    const PageRoute r = table().generateRoute({routes::creatorPromptDetail, u" id "_s});
    EXPECT_EQ(r.page, u"CreatorPromptDetailPage"_s);
    EXPECT_EQ(r.properties.value(u"promptId"_s).toString(), u" id "_s);
}

// A skill opened on the root navigator while a shell is on screen goes into Discover with its
// whole argument; inside a destination, and with no shell, it is the page itself.
TEST_F(RouteTableTest, ASkillOnTheRootNavigatorWithAShellOnScreenOpensInsideDiscover)
{
    const QVariantMap skill{{u"id"_s, u"s-1"_s}};
    shellShown = true;
    const PageRoute bridged = table().generateRoute({routes::creatorPromptDetail, u"s-1"_s});
    EXPECT_FALSE(bridged.opaque);
    ASSERT_TRUE(bridged.shellIntent.has_value());
    EXPECT_EQ(bridged.shellIntent->destination, ShellDestination::Discover);
    EXPECT_EQ(bridged.shellIntent->creatorSkill, std::optional<QVariant>(QVariant(u"s-1"_s)));
    // A Discover intent that names a skill is not bare. The distinction matters because a bare one
    // leaves an already queued intent in place.
    EXPECT_FALSE(bridged.shellIntent->isBareDiscover());

    // shellShown is still true, so the entry point alone makes this the page itself.
    const PageRoute inside = table().generateDesktopContentRoute({routes::creatorPromptDetail, u"s-1"_s});
    EXPECT_EQ(inside.page, u"CreatorPromptDetailPage"_s);
    EXPECT_FALSE(inside.shellIntent.has_value());

    // A refused argument is the error page, shell or not.
    EXPECT_EQ(table().generateRoute({routes::creatorPromptDetail, u""_s}).page, u"RouteErrorScreen"_s);

    shellShown = false;
    signedIn = true;
    const PageRoute alone = table().generateRoute({routes::creatorPromptDetail, u"s-1"_s});
    EXPECT_EQ(alone.page, u"CreatorPromptDetailPage"_s);
    // pending is not reset within this test, so finding it empty also covers the calls above: none
    // of them dispatched.
    EXPECT_FALSE(pending.has_value());
}

// Asking for a store page's route makes nothing; its controller is made by the route's factory,
// once per call, when the page is pushed.
TEST_F(RouteTableTest, AStorePageRouteCarriesAFactoryAndMakesNoControllerWhenAskedFor)
{
    // Parent of the controllers made below, so they are deleted when the test ends.
    QObject owner;
    QStringList made;
    // The hook runs while the route is being built and only returns the inner function, which
    // makes the controller when called. packId is captured by value because the reference
    // parameter may be gone by then; owner and made outlive the call.
    hooks.serviceDetailPage = [&](const QString &packId) -> std::function<QObject *()> {
        return [&, packId] {
            made.append(u"pack:"_s + packId);
            return new QObject(&owner);
        };
    };
    // This hook also receives a QVariant, which it ignores; the id alone goes into the log.
    hooks.creatorPromptDetailPage = [&](const QString &promptId,
                                        const QVariant &) -> std::function<QObject *()> {
        return [&, promptId] {
            made.append(u"skill:"_s + promptId);
            return new QObject(&owner);
        };
    };
    const PageRoute pack =
        table().generateDesktopContentRoute({routes::serviceDetail, QVariantMap{{u"packId"_s, u"p"_s}}});
    const PageRoute skill = table().generateDesktopContentRoute({routes::creatorPromptDetail, u"s"_s});
    EXPECT_TRUE(made.isEmpty());
    // No controller exists yet, so the properties cannot hold one; the route's controller function
    // supplies it later.
    EXPECT_FALSE(pack.properties.contains(u"controller"_s));
    EXPECT_FALSE(skill.properties.contains(u"controller"_s));
    EXPECT_EQ(pack.source, RouteGenerator::serviceDetailPageSource());
    EXPECT_EQ(skill.source, RouteGenerator::creatorPromptDetailPageSource());
    ASSERT_TRUE(pack.controller);
    ASSERT_TRUE(skill.controller);
    // Calling the factories by hand makes one object each, so made goes from empty to "pack:p",
    // "skill:s".
    EXPECT_NE(pack.controller(), nullptr);
    EXPECT_NE(skill.controller(), nullptr);
    EXPECT_EQ(made, (QStringList{u"pack:p"_s, u"skill:s"_s}));

    // A hook that has no factory leaves the placeholder, with nothing to make.
    hooks.serviceDetailPage = [](const QString &) { return std::function<QObject *()>(); };
    const PageRoute placeholder =
        table().generateDesktopContentRoute({routes::serviceDetail, QVariantMap{{u"packId"_s, u"p"_s}}});
    // An empty std::function tests false and would throw if called, so code that pushes a page can
    // check it first.
    EXPECT_FALSE(placeholder.controller);
    EXPECT_EQ(placeholder.source, RouteGenerator::placeholderSource());
}

// The key has no navigator attached, so navigation calls return empty optionals and canPop() is
// false.
TEST(QentNavigationServiceTest, WithoutANavigatorNothingHappens)
{
    NavigatorKey key;
    QentNavigationService nav(key, std::make_shared<RouteGenerator>());
    EXPECT_FALSE(nav.to(u"/"_s).has_value());
    EXPECT_FALSE(nav.clearAllTo(u"/home"_s).has_value());
    EXPECT_FALSE(nav.canPop());
    // Returns nothing to check; the test passes if the call comes back without crashing.
    nav.back();
}

} // namespace
