#include "app/scheduled_run_wiring.h"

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

using core::locator;
using scheduled::ScheduledRunNotificationCoordinator;

namespace {

// The notification coordinator's answers; it is built at its first use, after the host's channels.
class NotificationCoordinatorGate : public scheduled::ScheduledRunNotificationGate {
public:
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
    static notifications::NotificationCoordinator &coordinator()
    {
        return locator().get<notifications::NotificationCoordinator>();
    }
};

} // namespace

void registerScheduledRuns(core::ServiceLocator &l)
{
    auto gate = std::make_shared<NotificationCoordinatorGate>();
    scheduled::ScheduledRunNotificationPorts ports;
    ports.notifications = gate.get();
    ports.onSocketEvent = [](const QString &event, std::function<void(const QJsonValue &)> handler) {
        auto &socket = locator().get<session::ClientSocketService>();
        socket.onSocketEvent(event, &socket, u"scheduledRunNotifications"_s, std::move(handler));
    };
    ports.showTaskResult = [](const QString &message, std::function<void()> onView) {
        core::QentToast::showTaskResult(message, std::move(onView));
    };
    ports.navigatorExists = [] { return locator().get<core::NavigatorKey>().navigator() != nullptr; };
    ports.pushNamed = [](const QString &route, const QVariant &argument) {
        (void)locator().get<core::QentNavigationService>().toWithParameters(route, argument);
    };
    auto *coordinator = new ScheduledRunNotificationCoordinator(std::move(ports));
    l.registerSingleton(std::shared_ptr<ScheduledRunNotificationCoordinator>(
        coordinator, [gate](ScheduledRunNotificationCoordinator *c) { delete c; }));
}

void observeRoutesForScheduledRuns(core::RouteObservers &observers)
{
    core::RouteObservers::Observer o;
    o.didPush = [](const core::RouteSettings &r) {
        locator().get<ScheduledRunNotificationCoordinator>().didPush(r);
    };
    o.didPop = [](const core::RouteSettings &r) {
        locator().get<ScheduledRunNotificationCoordinator>().didPop(r);
    };
    o.didReplace = [](const core::RouteSettings &r) {
        locator().get<ScheduledRunNotificationCoordinator>().didReplace(r);
    };
    observers.addObserver(std::move(o));
}

void bindScheduledRuns()
{
    if (locator().isRegistered<ScheduledRunNotificationCoordinator>())
        locator().get<ScheduledRunNotificationCoordinator>().bind();
}

} // namespace osvara::app
