#include "app/inject_dependency.h"

#include "app/app_builders.h"
#include "app/notification_wiring.h"
#include "core/events/qent_event.h"
#include "core/locator/service_locator.h"
#include "core/navigation/navigator_key.h"
#include "core/routes/qent_navigation_service.h"
#include "core/routes/route_generator.h"
#include "core/routes/shell_intent_controller.h"
#include "core/secure/secure_storage.h"
#include "feature/scheduledTasks/controller/scheduled_run_notification_coordinator.h"

namespace osvara::app {

using namespace osvara::core;

void injectDependency()
{
    ServiceLocator &l = locator();
    // What the route table reads of the areas, filled by their builders and given to it at the end;
    // the navigation service over it is reached through this until then.
    RouteHooks routes;
    const LateNavigation navigation;
    Areas areas;
    areas.platform = buildPlatform(l, navigation);
    areas.session = buildSession(l, areas.platform);
    areas.auth = buildAuth(l, routes);
    areas.chat = buildChatClients(l, areas.session);
    // The notifications: REST client and coordinator.
    httpConfig(l);
    areas.notifications = registerNotifications(l, areas.platform, areas.session);
    areas.profile = buildProfile(l, areas.session, areas.chat, areas.notifications, routes);
    areas.journey = buildJourney(l, areas.session, areas.profile);
    areas.store = buildStore(l, areas.platform, areas.session, routes);
    areas.scheduled = buildScheduled(l, areas, routes);
    const Chat chatArea = buildChat(l, areas);
    buildStorePages(areas, chatArea, routes);
    const Onboarding onboarding = buildOnboarding(l, areas);
    buildShell(l, areas, chatArea);
    buildLogout(areas, chatArea);
    // A shell on screen is steered through the process's shell intents.
    ShellIntentController::instance().installRouteHooks(routes);
    auto routeTable = std::make_shared<RouteGenerator>(std::move(routes));
    l.registerSingleton(routeTable);
    auto service = std::make_shared<QentNavigationService>(*areas.platform.navigatorKey, routeTable);
    l.registerSingleton(service);
    navigation.fill(routeTable, service);

    // The events and their listeners; the cache sync reads the keychain when one is registered.
    QentEventBus::instance().registerDefaults(l.isRegistered<SecureStorage>() ? l.getShared<SecureStorage>()
                                                                              : nullptr);
    // Scheduled runs that end are heard from the start, before the first frame.
    areas.scheduled.runs->bind();
    l.registerSingleton(std::make_shared<Built>(Built{areas, chatArea, onboarding}));
}

} // namespace osvara::app
