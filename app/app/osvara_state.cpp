/*
 * Serves the root view with the startup notice, route lookup, page controllers and update checks,
 * leaving the work itself to optional hooks. Construction runs the start hook, attachNavigator()
 * pushes the root route, and both the first frame and each return to the active state ask for an
 * update check. Two flags keep checks and prompts from overlapping. dispose() takes effect once,
 * by call or from the destructor; after it the page factories return null and application state
 * changes are ignored.
 */
#include "app/osvara_state.h"

#include "core/locator/service_locator.h"
#include "core/navigation/navigator_key.h"
#include "core/platform/app_lifecycle.h"
#include "core/routes/qent_navigation_service.h"
#include "core/routes/route_keys.h"

#include <QGuiApplication>
#include <QTimer>

namespace osvara::app {

using namespace osvara::core;

OsvaraState::OsvaraState(OsvaraStateHooks hooks, QObject *parent) : QObject(parent), _hooks(std::move(hooks))
{
    // A default route table stands in, so attachNavigator() and route() can use it without a null
    // check.
    if (!_hooks.routes)
        _hooks.routes = std::make_shared<RouteGenerator>();
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &OsvaraState::applicationStateChanged);
    if (_hooks.start)
        _hooks.start();
}

OsvaraState::~OsvaraState()
{
    dispose();
}

void OsvaraState::setStartupNotice(const QString &notice)
{
    if (notice == _startupNotice)
        return;
    _startupNotice = notice;
    emit startupNoticeChanged();
}

void OsvaraState::attachNavigator(QQuickItem *navigator)
{
    if (locator().isRegistered<NavigatorKey>())
        locator().get<NavigatorKey>().attach(navigator);
    // The initial route, resolved by the route table.
    NavigatorKey key;
    // A key of its own, used just for this push, so that the root route is shown even when no key
    // is registered.
    key.attach(navigator);
    QentNavigationService(key, _hooks.routes)
        .push(_hooks.routes->generateRoute(RouteSettings{routes::root, {}}), true);
}

RouteView OsvaraState::route(const QString &name) const
{
    // More than a lookup: it announces the route and runs the page's controller factory, so call
    // it once for each page about to be pushed.
    const PageRoute r = _hooks.routes->generateRoute(RouteSettings{name, {}});
    // The root view pushes this page next.
    if (locator().isRegistered<NavigatorKey>())
        if (RouteObservers *observers = locator().get<NavigatorKey>().observers())
            observers->announce(r.settings);
    RouteView view;
    view.source = r.source;
    view.properties = r.properties;
    if (r.controller)
        view.properties.insert(QStringLiteral("controller"), QVariant::fromValue(r.controller()));
    // These compare one value, so at most one flag is true; with other collaborators all four are
    // false.
    view.signIn = r.collaborators == RouteCollaborators::signIn;
    view.shell = r.collaborators == RouteCollaborators::shell;
    view.welcome = r.collaborators == RouteCollaborators::welcome;
    view.onboardingSetup = r.collaborators == RouteCollaborators::onboardingSetup;
    return view;
}

onboarding::SplashScreenController *OsvaraState::newSplash()
{
    if (!_hooks.newSplash || _disposed)
        return nullptr;
    // One splash controller at a time: the old one is stopped now but deleted from the event loop,
    // since it or its view may still be on the call stack.
    if (_splash) {
        _splash->stop();
        _splash->deleteLater();
    }
    _splash = _hooks.newSplash(this);
    return _splash;
}

onboarding::OnboardingScreenControllerBase *OsvaraState::newWelcome()
{
    if (!_hooks.newWelcome || _disposed)
        return nullptr;
    if (_welcome) {
        _welcome->dispose();
        _welcome->deleteLater();
    }
    _welcome = _hooks.newWelcome(this);
    return _welcome;
}

onboarding::OnboardingSetupScreenControllerBase *OsvaraState::newSetupScreen()
{
    if (!_hooks.newSetupScreen || _disposed)
        return nullptr;
    if (_setupScreen) {
        _setupScreen->dispose();
        _setupScreen->deleteLater();
    }
    _setupScreen = _hooks.newSetupScreen(this);
    return _setupScreen;
}

void OsvaraState::showFinishingPage(onboarding::OnboardingFinishingController *controller)
{
    // Showing the same controller again must not delete it. Null drops the current page and emits
    // nothing.
    if (_finishing && _finishing != controller)
        _finishing->deleteLater();
    _finishing = controller;
    if (controller && !_disposed)
        emit finishingPageRequested(controller);
}

void OsvaraState::firstFrameShown()
{
    if (_hooks.afterFirstFrame)
        _hooks.afterFirstFrame();
    checkForUpdate();
}

void OsvaraState::installNotifications()
{
    // Once the event loop turns, after the build that asked for it.
    QTimer::singleShot(0, this, [this] {
        if (_hooks.installNotifications && !_disposed)
            _hooks.installNotifications();
    });
}

void OsvaraState::markAppReady()
{
    if (_hooks.markAppReady && !_disposed)
        _hooks.markAppReady();
}

void OsvaraState::applicationStateChanged(Qt::ApplicationState state)
{
    if (_disposed)
        return;
    // The process-wide lifecycle follows the root view (the chat catches up on a resume).
    AppLifecycle::instance().report(state);
    if (_hooks.lifecycleChanged)
        _hooks.lifecycleChanged(state);
    // Leaving the foreground is only reported; the refreshes below belong to a return to it.
    if (state != Qt::ApplicationActive)
        return;
    checkForUpdate();
    if (_hooks.syncPushRegistration)
        _hooks.syncPushRegistration();
    // Without an isLoggedIn hook the user counts as signed out, and the catalog is left alone.
    if (_hooks.isLoggedIn && _hooks.isLoggedIn() && _hooks.refreshAgentCatalog)
        _hooks.refreshAgentCatalog();
}

Future<Done> OsvaraState::checkForUpdate()
{
    // A call during a running check or an open prompt gets a finished future at once, not the
    // running one.
    if (_isCheckingForUpdate || _isPresentingUpdate || !_hooks.updateAvailable)
        return Future<Done>::ready(Done{});
    _isCheckingForUpdate = true;
    if (_hooks.setUpdateCheckFlag)
        _hooks.setUpdateCheckFlag(true);
    Promise<Done> done;
    _hooks.updateAvailable().onFinished(this, [this, done](const std::optional<UpdateOffer> &offer) {
        // An optional offer is presented once per signature: after one signed "a", a second check
        // that finds "a" ends here, while a forced offer "a" goes on.
        if (!offer || _disposed || (!offer->forced && _lastUpdateSignature == offer->signature)) {
            endCheck();
            done.resolve(Done{});
            return;
        }
        // Forced offers are not remembered, so they do not silence a later optional one.
        if (!offer->forced)
            _lastUpdateSignature = offer->signature;
        _isPresentingUpdate = true;
        if (!_hooks.presentUpdate) {
            endCheck();
            done.resolve(Done{});
            return;
        }
        // Both flags stay set until the prompt is finished, so coming back to the application
        // meanwhile opens no second prompt.
        _hooks.presentUpdate(*offer).onFinished(this, [this, done](const Done &) {
            endCheck();
            done.resolve(Done{});
        });
    });
    return done.future();
}

// Each of the three endings in checkForUpdate() comes through here; an ending without it would
// leave the flags set and turn every later check away.
void OsvaraState::endCheck()
{
    _isPresentingUpdate = false;
    _isCheckingForUpdate = false;
    if (_hooks.setUpdateCheckFlag)
        _hooks.setUpdateCheckFlag(false);
}

void OsvaraState::dispose()
{
    if (_disposed)
        return;
    // Set before the hook runs, so a dispose() call from inside the hook returns at once.
    _disposed = true;
    if (_hooks.dispose)
        _hooks.dispose();
}

} // namespace osvara::app
