/*
 * Maps a route name and its argument to a PageRoute: which page to load, with which properties,
 * controller and collaborators. Both public generators go through table(), which checks the
 * argument and answers an unknown name or a refused argument with the error route. Names that
 * belong to the main shell go on to shellRoute(), which either hands an intent to the shell on
 * screen or describes a new one. Optional hooks supply application state and controllers, and each
 * is tested before it is called. Building a route can have effects: shellRoute() may dispatch an
 * intent and some branches create controllers.
 */
#include "core/routes/route_generator.h"

#include "core/routes/route_keys.h"

#include <QObject>

using namespace Qt::StringLiterals;

namespace osvara::core {
namespace {

// A missing key yields an invalid variant, so it fails the type check just as a number does. "  a1
// " gives "a1"; a text of blanks gives nothing.
std::optional<QString> nonBlankText(const QVariantMap &map, const QString &key)
{
    const QVariant v = map.value(key);
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = v.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<QVariantMap> defaultChatRouteArgs(const QVariant &argument)
{
    if (argument.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = argument.toMap();
    if (!nonBlankText(map, u"conversationId"_s))
        return std::nullopt;
    // The id is only checked here: the map goes back as it came, so an id with outer blanks keeps
    // them.
    return map;
}

// Unlike the chat arguments, the id comes back trimmed: a packId of " p1 " gives "p1".
std::optional<QString> defaultServiceDetailPackId(const QVariant &argument)
{
    if (argument.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return nonBlankText(argument.toMap(), u"packId"_s);
}

std::optional<QVariantMap> defaultScheduledTaskDetails(const QVariant &argument)
{
    if (argument.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = argument.toMap();
    const auto taskId = nonBlankText(map, u"taskId"_s);
    if (!taskId)
        return std::nullopt;
    QVariantMap out = map;
    // Overwrites the id with its trimmed form in the copy; the other entries, such as task and
    // runId, stay as given.
    out.insert(u"taskId"_s, *taskId);
    return out;
}

// QentNavigationService::push() compares a route's source with this URL to tell a placeholder from
// a real page, and then passes only the route name as a property.
QUrl RouteGenerator::placeholderSource()
{
    return QUrl(u"qrc:/qt/qml/Osvara/RoutePlaceholderPage.qml"_s);
}

QUrl RouteGenerator::shellPageSource()
{
    return QUrl(u"qrc:/qt/qml/Osvara/Home/MainShellPage.qml"_s);
}

QUrl RouteGenerator::emailAuthPageSource()
{
    return QUrl(u"qrc:/qt/qml/Osvara/Auth/EmailAuthPage.qml"_s);
}

QUrl RouteGenerator::welcomeScreenSource()
{
    return QUrl(u"qrc:/qt/qml/Osvara/Onboarding/OnboardingScreen.qml"_s);
}

QUrl RouteGenerator::setupScreenSource()
{
    return QUrl(u"qrc:/qt/qml/Osvara/Onboarding/OnboardingSetupScreen.qml"_s);
}

QUrl RouteGenerator::accountPageSource()
{
    return QUrl(u"qrc:/qt/qml/Osvara/Profile/AccountPage.qml"_s);
}

// The page is a bare file name without its ending: "DeviceSessionsPage" gives the URL ending in
// Profile/DeviceSessionsPage.qml.
QUrl RouteGenerator::profilePageSource(const QString &page)
{
    return QUrl(u"qrc:/qt/qml/Osvara/Profile/"_s + page + u".qml"_s);
}

QUrl RouteGenerator::contactSupportPageSource()
{
    return QUrl(u"qrc:/qt/qml/Osvara/Profile/ContactSupportPage.qml"_s);
}

// Keeps the name for the screen to show but drops the argument that was refused.
PageRoute RouteGenerator::errorRoute(const QString &name)
{
    PageRoute r;
    r.settings = RouteSettings{name, {}};
    r.page = u"RouteErrorScreen"_s;
    r.source = QUrl(u"qrc:/qt/qml/Osvara/Shared/RouteErrorScreen.qml"_s);
    r.properties = {{u"routeName"_s, name}};
    return r;
}

// Starts every route built here on the placeholder; a caller with a real page to show sets the
// source afterwards. A caller that then assigns the properties anew also loses the routeName added
// here.
PageRoute RouteGenerator::page(const RouteSettings &carried, const QString &pageName, bool inSurface,
                               QVariantMap properties)
{
    PageRoute r;
    r.settings = carried;
    r.page = pageName;
    r.source = placeholderSource();
    // The placeholder names the route it stands for.
    properties.insert(u"routeName"_s, carried.name);
    r.properties = std::move(properties);
    r.inSurface = inSurface;
    return r;
}

// For pages that need neither hook nor argument: the real source is set at once and no routeName
// property is added.
PageRoute RouteGenerator::view(const RouteSettings &carried, const QString &pageName, const QUrl &source,
                               bool inSurface)
{
    PageRoute r;
    r.settings = carried;
    r.page = pageName;
    r.source = source;
    r.inSurface = inSurface;
    return r;
}

QUrl RouteGenerator::serviceDetailPageSource()
{
    return QUrl(u"qrc:/qt/qml/Osvara/Store/ServiceDetailPage.qml"_s);
}

QUrl RouteGenerator::creatorPromptDetailPageSource()
{
    return QUrl(u"qrc:/qt/qml/Osvara/Store/CreatorPromptDetailPage.qml"_s);
}

QUrl RouteGenerator::readingSurfaceSource()
{
    return QUrl(u"qrc:/qt/qml/Osvara/Shared/DesktopReadingSurface.qml"_s);
}

PageRoute RouteGenerator::generateRoute(const RouteSettings &settings) const
{
    return table(settings, false);
}

PageRoute RouteGenerator::generateDesktopContentRoute(const RouteSettings &settings) const
{
    return table(settings, true);
}

// Three outcomes: a bridge to the shell on screen, a new shell page for a signed-in user, or the
// splash placeholder for a signed-out one. A missing hook counts as false, so without isLoggedIn
// the user is taken as signed out.
PageRoute RouteGenerator::shellRoute(const RouteSettings &settings, const ShellIntent &intent,
                                     bool replaceRoot) const
{
    const RouteHooks &h = _hooks;
    const bool shellShown = h.shellOnScreen && h.shellOnScreen();
    if (!replaceRoot && shellShown) {
        // A transparent bridge that hands the intent to the shell on screen and pops itself.
        PageRoute bridge;
        bridge.settings = settings;
        bridge.page = u"_ShellIntentBridge"_s;
        bridge.opaque = false;
        // The intent is not dispatched here; QentNavigationService::push() does that when it meets
        // a route that has an intent and is not opaque.
        bridge.shellIntent = intent;
        return bridge;
    }
    // Past the bridge, this holds just when no shell is on screen. A shell that is being replaced
    // gets no dispatch, as its successor receives the intent through its starting properties.
    if (!replaceRoot || !shellShown) {
        // A bare Discover intent must not overwrite a pending one that asks for something
        // specific; any other intent takes its place.
        const bool keepPending = h.hasPendingIntent && h.hasPendingIntent() && intent.isBareDiscover();
        if (!keepPending && h.dispatchIntent)
            h.dispatchIntent(intent);
    }
    const bool signedIn = h.isLoggedIn && h.isLoggedIn();
    // The new shell starts on the intent's destination and conversation.
    QVariantMap starting{{u"initialIndex"_s, int(intent.destination)}};
    if (intent.chatArgs)
        starting.insert(u"initialChatArgs"_s, *intent.chatArgs);
    PageRoute r = page(settings, signedIn ? u"MainShellPage"_s : u"SplashScreenPage"_s, false, starting);
    r.shellIntent = intent;
    r.replaceRoot = replaceRoot;
    if (signedIn) {
        r.source = shellPageSource();
        // Marks the page as one only the root view can open in full; pushed through
        // QentNavigationService it shows as the placeholder.
        r.collaborators = RouteCollaborators::shell;
    }
    return r;
}

// The desktop flag matters for three names: service detail, scheduled task details and creator
// prompt detail. With it they become pages of their own; without it the first two always go
// through the shell, the third only while one is on screen.
PageRoute RouteGenerator::table(const RouteSettings &settings, bool desktop) const
{
    const RouteHooks &h = _hooks;
    const QString &name = settings.name;
    const QVariant &arg = settings.arguments;
    // For pages that take no argument, so that a stray one does not travel on in the route's
    // settings.
    const RouteSettings nameOnly{name, {}};

    if (name == routes::root)
        return page(nameOnly, u"SplashScreenPage"_s);
    if (name == routes::onboarding) {
        // A signed-out user starts at the welcome screen.
        PageRoute r = page(nameOnly, u"OnboardingScreen"_s);
        r.source = welcomeScreenSource();
        // The collaborators keep QentNavigationService from opening the real page without them;
        // the same holds for the sign-in and setup pages below.
        r.collaborators = RouteCollaborators::welcome;
        return r;
    }
    if (name == routes::emailAuth) {
        PageRoute r = page(nameOnly, u"EmailAuthPage"_s);
        r.source = emailAuthPageSource();
        r.collaborators = RouteCollaborators::signIn;
        return r;
    }
    if (name == routes::onboardingSetup) {
        PageRoute r = page(nameOnly, u"OnboardingSetupScreen"_s);
        r.source = setupScreenSource();
        r.collaborators = RouteCollaborators::onboardingSetup;
        return r;
    }
    if (name == routes::emailAuthVerify) {
        // Without the checking hook no argument can be accepted, so the route ends at the error
        // screen.
        if (!h.isEmailOtpRouteArgs || !h.isEmailOtpRouteArgs(arg))
            return errorRoute(name);
        return page(settings, u"EmailOtpPage"_s, false, {{u"args"_s, arg}});
    }
    if (name == routes::chatPage) {
        ShellIntent intent{ShellDestination::Work, {}, {}, {}};
        // No argument, or one the default check refuses, still opens Work, just without a
        // conversation; this route has no error case.
        if (arg.isValid())
            intent.chatArgs = (h.chatRouteArgs ? h.chatRouteArgs : defaultChatRouteArgs)(arg);
        return shellRoute(settings, intent);
    }
    if (name == routes::services)
        return shellRoute(settings, ShellIntent{});
    if (name == routes::serviceDetail) {
        const auto packId = (h.serviceDetailPackId ? h.serviceDetailPackId : defaultServiceDetailPackId)(arg);
        if (!packId)
            return errorRoute(name);
        // Within the shell the pack opens under Discover, so only the id travels in the intent.
        if (!desktop)
            return shellRoute(settings, ShellIntent{ShellDestination::Discover, {}, {}, packId});
        if (auto controller = h.serviceDetailPage ? h.serviceDetailPage(*packId) : nullptr) {
            PageRoute r = page(settings, u"ServiceDetailPage"_s, false);
            r.source = serviceDetailPageSource();
            r.properties = {{u"packId"_s, *packId}};
            // Stored as a factory: push() calls it when the page is really pushed, so building the
            // route creates no controller.
            r.controller = std::move(controller);
            return r;
        }
        // Without a controller the page stays a placeholder that carries the pack id.
        return page(settings, u"ServiceDetailPage"_s, true, {{u"packId"_s, *packId}});
    }
    if (name == routes::scheduledTasks)
        return shellRoute(settings, ShellIntent{ShellDestination::Scheduled, {}, {}, {}});
    if (name == routes::scheduledTaskDetails) {
        const auto details =
            (h.scheduledTaskDetails ? h.scheduledTaskDetails : defaultScheduledTaskDetails)(arg);
        if (!details)
            return errorRoute(name);
        const QString taskId = details->value(u"taskId"_s).toString();
        if (!desktop) {
            ShellIntent intent{ShellDestination::Scheduled, {}, taskId, {}};
            // A blank run id is left out of the intent, so "  " means the task without a
            // particular run.
            const QString runId = details->value(u"runId"_s).toString().trimmed();
            if (!runId.isEmpty())
                intent.scheduledRunId = runId;
            return shellRoute(settings, intent);
        }
        // The settings carry just the task id in place of the whole map; the page gets the task
        // and run as properties.
        PageRoute r = page(RouteSettings{name, taskId}, u"ScheduledTaskDetailsPage"_s, true,
                           {{u"taskId"_s, taskId},
                            {u"task"_s, details->value(u"task"_s)},
                            {u"runId"_s, details->value(u"runId"_s)}});
        if (h.scheduledTaskDetailsController) {
            r.source = QUrl(u"qrc:/qt/qml/Osvara/ScheduledTasks/ScheduledTaskDetailsPage.qml"_s);
            // This controller is made while the route is built, not at the push as for the service
            // page, so each call that generates the route makes one.
            r.properties.insert(u"controller"_s,
                                QVariant::fromValue(h.scheduledTaskDetailsController(*details)));
        }
        return r;
    }
    if (name == routes::integrations)
        return view(nameOnly, u"IntegrationPage"_s,
                    QUrl(u"qrc:/qt/qml/Osvara/Integrations/IntegrationPage.qml"_s), true);
    if (name == routes::files)
        return view(nameOnly, u"FilesPage"_s, QUrl(u"qrc:/qt/qml/Osvara/Files/FilesPage.qml"_s), false);
    if (name == routes::runtime) {
        PageRoute r = page(nameOnly, u"AdvancedRuntimePage"_s, true);
        if (h.runtimeController) {
            r.source = profilePageSource(u"AdvancedRuntimePage"_s);
            // Replaces the whole map, as the real page has no use for the placeholder's routeName.
            r.properties = {{u"controller"_s, QVariant::fromValue(h.runtimeController())}};
        }
        return r;
    }
    if (name == routes::devicesSessions) {
        PageRoute r = page(nameOnly, u"DeviceSessionsPage"_s, true, {{u"embedded"_s, false}});
        if (h.deviceSessionsController) {
            r.source = profilePageSource(u"DeviceSessionsPage"_s);
            // The assignment drops what page() was given, so embedded has to be repeated beside
            // the controller; notification settings below do the same.
            r.properties = {{u"embedded"_s, false},
                            {u"controller"_s, QVariant::fromValue(h.deviceSessionsController())}};
        }
        return r;
    }
    if (name == routes::notificationSettings) {
        PageRoute r = page(nameOnly, u"NotificationSettingsPage"_s, true, {{u"embedded"_s, false}});
        if (h.notificationSettingsController) {
            r.source = profilePageSource(u"NotificationSettingsPage"_s);
            r.properties = {{u"embedded"_s, false},
                            {u"controller"_s, QVariant::fromValue(h.notificationSettingsController())}};
        }
        return r;
    }
    if (name == routes::contactSupport) {
        PageRoute r = page(nameOnly, u"ContactSupportPage"_s, true);
        // Needs no controller, so the real page is set whatever hooks are present.
        r.source = contactSupportPageSource();
        r.properties = {{u"embedded"_s, false}};
        return r;
    }
    if (name == routes::account) {
        // Without a profile controller this route is an error rather than a placeholder, unlike
        // the settings pages above.
        if (!h.isAccountRouteArgs || !h.isAccountRouteArgs(arg) || !h.profileController)
            return errorRoute(name);
        PageRoute r = page(settings, u"AccountPage"_s, true);
        r.source = accountPageSource();
        r.properties = {{u"args"_s, arg},
                        {u"embedded"_s, false},
                        {u"loggingOut"_s, false},
                        {u"controller"_s, QVariant::fromValue(h.profileController())}};
        return r;
    }
    // Asks to replace the root, so a shell already on screen gets a successor instead of a bridge.
    if (name == routes::home)
        return shellRoute(settings, ShellIntent{}, true);
    if (name == routes::creatorPromptDetail) {
        // The argument itself is the id unless the hook unpacks it: with no hook, the text "p7"
        // gives id "p7" and an invalid item.
        QVariant promptId = arg;
        QVariant item;
        if (h.creatorSkillDetail) {
            if (auto skill = h.creatorSkillDetail(arg)) {
                promptId = skill->first;
                item = skill->second;
            }
        }
        // The id is used as given (not trimmed); it must be a non-empty text.
        if (promptId.typeId() != QMetaType::QString || promptId.toString().isEmpty())
            return errorRoute(name);
        // On the root navigator with a shell on screen the skill opens inside Discover.
        if (!desktop && h.shellOnScreen && h.shellOnScreen()) {
            ShellIntent intent{ShellDestination::Discover, {}, {}, {}};
            // Carries the argument as it was given, not the id and item taken from it above.
            intent.creatorSkill = arg;
            return shellRoute(settings, intent);
        }
        PageRoute r = page(settings, u"CreatorPromptDetailPage"_s, false,
                           {{u"promptId"_s, promptId.toString()}, {u"item"_s, item}});
        if (auto controller =
                h.creatorPromptDetailPage ? h.creatorPromptDetailPage(promptId.toString(), item) : nullptr) {
            r.source = creatorPromptDetailPageSource();
            // With a controller the item goes to its factory alone, and the page's properties keep
            // only the id.
            r.properties = {{u"promptId"_s, promptId.toString()}};
            r.controller = std::move(controller);
        }
        return r;
    }
    return errorRoute(name);
}

} // namespace osvara::core
