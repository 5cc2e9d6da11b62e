/*
 * Connects the scheduled runs' coordinator to the rest of the application through a struct of
 * ports, so the coordinator itself needs no knowledge of the socket, the toasts or the navigator.
 * Events come in through the socket port and the route observer; results go out through the banner
 * and the navigation port. The gate, the ports, the coordinator and its observer are made in that
 * order, as each needs the one before it.
 */
#include "app/scheduled_run_wiring.h"

#include "app/late_navigation.h"
#include "core/locator/service_locator.h"
#include "core/navigation/navigator_key.h"
#include "core/navigation/route_observers.h"
#include "core/routes/qent_navigation_service.h"
#include "core/socketio/client_socket_service.h"
#include "core/toast/qent_toast.h"
#include "feature/notifications/notification_coordinator.h"
#include "feature/scheduledTasks/controller/scheduled_run_notification_coordinator.h"

using namespace Qt::StringLiterals;

namespace osvara::app {

using scheduled::ScheduledRunNotificationCoordinator;

namespace {

// The notification coordinator's answers; it is built at its first use, after the host's channels.
class NotificationCoordinatorGate : public scheduled::ScheduledRunNotificationGate {
public:
    // Storing the lazy holder does not build the notification coordinator; that happens when one
    // of the methods below first asks it something.
    explicit NotificationCoordinatorGate(core::Lazy<notifications::NotificationCoordinator> coordinator)
        : _coordinator(std::move(coordinator))
    {}
    bool claimSemanticKey(const QString &key) override { return coordinator().claimSemanticKey(key); }
    bool canPresentNotificationType(const QString &type) const override
    {
        return coordinator().canPresentNotificationType(type);
    }
    void recordTransactionalSurface(const QString &eventKey, const QString &kind) override
    {
        coordinator().recordTransactionalSurface(eventKey, kind);
    }
    bool isViewingConversation(const QString &conversationId) const override
    {
        return coordinator().isViewingConversation(conversationId);
    }

private:
    notifications::NotificationCoordinator &coordinator() const { return _coordinator->get(); }

    core::Lazy<notifications::NotificationCoordinator> _coordinator;
};

// Forwards pushes, pops and replacements to the coordinator for as long as it exists. Once it is
// gone the lock gives null and route changes are ignored, so the observer never has to be removed.
void observeRoutesForScheduledRuns(core::RouteObservers &observers,
                                   const std::shared_ptr<ScheduledRunNotificationCoordinator> &runs)
{
    // The observers outlive the runs' coordinator in the locator's order; they hold it weakly.
    const std::weak_ptr<ScheduledRunNotificationCoordinator> held = runs;
    core::RouteObservers::Observer o;
    o.didPush = [held](const core::RouteSettings &r) {
        if (const auto c = held.lock())
            c->didPush(r);
    };
    o.didPop = [held](const core::RouteSettings &r) {
        if (const auto c = held.lock())
            c->didPop(r);
    };
    o.didReplace = [held](const core::RouteSettings &r) {
        if (const auto c = held.lock())
            c->didReplace(r);
    };
    observers.addObserver(std::move(o));
}

} // namespace

std::shared_ptr<ScheduledRunNotificationCoordinator> registerScheduledRuns(core::ServiceLocator &l,
                                                                           const Areas &areas)
{
    auto gate = std::make_shared<NotificationCoordinatorGate>(areas.notifications.coordinator);
    scheduled::ScheduledRunNotificationPorts ports;
    // A raw pointer: the ports do not keep the gate alive, the deleter below does.
    ports.notifications = gate.get();
    // The socket is looked up when the coordinator subscribes rather than here, so filling in the
    // port does not create the connection's service.
    ports.onSocketEvent = [socketLater = areas.session.socket](
                              const QString &event, std::function<void(const QJsonValue &)> handler) {
        auto &socket = socketLater->get();
        socket.onSocketEvent(event, &socket, u"scheduledRunNotifications"_s, std::move(handler));
    };
    ports.showTaskResult = [](const QString &message, std::function<void()> onView) {
        core::QentToast::showTaskResult(message, std::move(onView));
    };
    // Asked anew on each call, because the key can exist while no navigator is attached to it yet.
    ports.navigatorExists = [key = areas.platform.navigatorKey] { return key->navigator() != nullptr; };
    ports.pushNamed = [navigation = areas.platform.navigation](const QString &route,
                                                               const QVariant &argument) {
        (void)navigation.toWithParameters(route, argument);
    };
    auto *coordinator = new ScheduledRunNotificationCoordinator(std::move(ports));
    // The deleter captures the gate, so the gate is released only after the coordinator has been
    // deleted. With a plain shared pointer the gate would die at the end of this function and
    // leave the port dangling.
    auto runs = std::shared_ptr<ScheduledRunNotificationCoordinator>(
        coordinator, [gate](ScheduledRunNotificationCoordinator *c) { delete c; });
    l.registerSingleton(runs);
    // The root navigator's second observer, after the notifications' own.
    observeRoutesForScheduledRuns(*areas.platform.routeObservers, runs);
    return runs;
}

} // namespace osvara::app
