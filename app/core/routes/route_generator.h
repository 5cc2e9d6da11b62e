#pragma once
// RouteGenerator: turns a route request (a name and an optional argument) into the page to push.
// Names inside the signed-in shell become a shell intent; a missing or unfitting argument gives
// the error screen. Routes without a screen show a page naming the route.
#include "core/routes/shell_destination.h"

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <utility>

namespace osvara::core {

struct RouteSettings {
    QString name;
    QVariant arguments;
};

struct ShellIntent {
    ShellDestination destination = ShellDestination::Discover;
    std::optional<QVariantMap> chatArgs;
    std::optional<QString> scheduledTaskId;
    std::optional<QString> servicePackId;
    std::optional<QString> scheduledRunId{}; // the run to open on the task's page
    // The creator skill to open inside Discover: the route's argument (its id, and its record).
    std::optional<QVariant> creatorSkill{};
    bool isBareDiscover() const
    {
        return destination == ShellDestination::Discover && !chatArgs && !scheduledTaskId && !servicePackId &&
               !creatorSkill;
    }
};

// What the root view hands a page besides its properties.
enum class RouteCollaborators {
    none,
    signIn,          // the sign-in controller and navigator
    shell,           // the signed-in shell's controller
    welcome,         // the welcome screen's controller
    onboardingSetup, // the conversational setup screen's controller
};

struct PageRoute {
    RouteSettings settings; // what the route carries for the navigation observers
    QString page;           // the page class shown, e.g. "SplashScreenPage" or "RouteErrorScreen"
    QUrl source;            // the view to push
    QVariantMap properties; // its initial properties
    // Makes the page's "controller" (owned by the page) when the route is pushed; never for a
    // route only asked for.
    std::function<QObject *()> controller;
    bool inSurface = false; // wrapped in the desktop reading surface
    bool opaque = true;
    bool replaceRoot = false;
    std::optional<ShellIntent> shellIntent;
    RouteCollaborators collaborators = RouteCollaborators::none;
};

// What the table reads from other areas at the moment of a request; each has a safe default.
struct RouteHooks {
    std::function<bool()> isLoggedIn;
    // Whether a shell is on screen (the shell intent controller has a listener).
    std::function<bool()> shellOnScreen;
    std::function<bool()> hasPendingIntent;
    std::function<void(const ShellIntent &)> dispatchIntent;
    // Argument readers; absent when the argument does not fit.
    std::function<std::optional<QVariantMap>(const QVariant &)> chatRouteArgs;
    std::function<std::optional<QString>(const QVariant &)> serviceDetailPackId;
    std::function<std::optional<QVariantMap>(const QVariant &)>
        scheduledTaskDetails; // "taskId", "task", "runId"
    std::function<bool(const QVariant &)> isEmailOtpRouteArgs;
    std::function<bool(const QVariant &)> isAccountRouteArgs;
    // The profile controller that the account page watches.
    std::function<QObject *()> profileController;
    // The controllers of the runtime, devices and notification settings pages; absent: the
    // route's placeholder.
    std::function<QObject *()> runtimeController;
    std::function<QObject *()> deviceSessionsController;
    std::function<QObject *()> notificationSettingsController;
    // The controller of a task's details page for its route's "taskId", "task" and "runId"
    // (owned by the page); absent: the route's placeholder.
    std::function<QObject *(const QVariantMap &details)> scheduledTaskDetailsController;
    // A CreatorSkillDetailRouteArgs argument: its prompt id and item.
    std::function<std::optional<std::pair<QVariant, QVariant>>(const QVariant &)> creatorSkillDetail;
    // What makes the controller of an agent's page (its view owns it); none leaves the route's
    // placeholder.
    std::function<std::function<QObject *()>(const QString &packId)> serviceDetailPage;
    // What makes the controller of a creator skill's page (its view owns it), with the record the
    // opener had.
    std::function<std::function<QObject *()>(const QString &promptId, const QVariant &item)>
        creatorPromptDetailPage;
};

// The route table over the hooks it is given when the application boots.
class RouteGenerator {
public:
    explicit RouteGenerator(RouteHooks hooks = {}) : _hooks(std::move(hooks)) {}

    const RouteHooks &hooks() const { return _hooks; }

    // The root navigator's factory.
    PageRoute generateRoute(const RouteSettings &settings) const;
    // The factory of the shell's nested navigators (desktop detail pages).
    PageRoute generateDesktopContentRoute(const RouteSettings &settings) const;

    static PageRoute errorRoute(const QString &name);
    // The page naming a route that has no screen.
    static QUrl placeholderSource();
    // The signed-in shell's page.
    static QUrl shellPageSource();
    static QUrl emailAuthPageSource();
    static QUrl welcomeScreenSource();
    static QUrl setupScreenSource();
    static QUrl accountPageSource();
    static QUrl contactSupportPageSource();
    // A page of the profile module by its name.
    static QUrl profilePageSource(const QString &page);
    // The desktop reading surface that wraps a page whose route asks for it.
    static QUrl readingSurfaceSource();
    static QUrl serviceDetailPageSource();
    static QUrl creatorPromptDetailPageSource();

private:
    PageRoute table(const RouteSettings &settings, bool desktop) const;
    PageRoute shellRoute(const RouteSettings &settings, const ShellIntent &intent,
                         bool replaceRoot = false) const;
    static PageRoute page(const RouteSettings &carried, const QString &pageName, bool inSurface = false,
                          QVariantMap properties = {});
    // A page with a view of its own and no properties.
    static PageRoute view(const RouteSettings &carried, const QString &pageName, const QUrl &source,
                          bool inSurface);

    RouteHooks _hooks;
};

// Default argument readers (maps with non-blank ids).
std::optional<QVariantMap> defaultChatRouteArgs(const QVariant &argument);
std::optional<QString> defaultServiceDetailPackId(const QVariant &argument);
std::optional<QVariantMap> defaultScheduledTaskDetails(const QVariant &argument);

} // namespace osvara::core
