#include "app/inject_dependency.h"

#include "app/app_builders.h"
#include "app/notification_wiring.h"
#include "app/scheduled_run_wiring.h"
#include "core/events/qent_event.h"
#include "core/locator/service_locator.h"
#include "core/navigation/navigator_key.h"
#include "core/routes/qent_navigation_service.h"
#include "core/routes/route_generator.h"
#include "core/routes/shell_intent_controller.h"
#include "core/secure/secure_storage.h"

namespace osvara::app {

using namespace osvara::core;

void injectDependency()
{
    ServiceLocator &l = locator();
    // What the route table reads of the areas, filled by their builders and given to it at the end.
    RouteHooks routes;
    buildPlatform(l);
    const auto deviceInfo = buildSession(l);
    buildAuth(l, routes);
    buildLogout(l);
    buildChatClients(l);
    buildProfile(l, routes);
    // The notifications: REST client and coordinator.
    httpConfig();
    registerNotifications(l, deviceInfo);
    buildScheduled(l, routes);
    buildChat(l, deviceInfo);
    buildOnboarding(l, deviceInfo);
    buildStore(l, routes);
    buildJourney(l);
    buildShell(l);
    // A shell on screen is steered through the process's shell intents.
    ShellIntentController::instance().installRouteHooks(routes);
    auto routeTable = std::make_shared<RouteGenerator>(std::move(routes));
    l.registerSingleton(routeTable);
    l.registerSingleton(std::make_shared<QentNavigationService>(l.get<NavigatorKey>(), routeTable));

    // The events and their listeners; the cache sync reads the keychain when one is registered.
    QentEventBus::instance().registerDefaults(l.isRegistered<SecureStorage>() ? l.getShared<SecureStorage>()
                                                                              : nullptr);
    // Scheduled runs that end are heard from the start, before the first frame.
    bindScheduledRuns();
}

} // namespace osvara::app
