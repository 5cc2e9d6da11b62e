#pragma once
// ScheduledRunNotificationCoordinator: hears every scheduled run that ends, tells the views that
// asked (the tasks page, the chat page), and shows at most one banner per run that leads to the
// task, or to its conversation when the run waits for the user's answer. Nothing shows when a push
// already claimed the run, when the user already looks at its task or conversation, or when
// notifications are not allowed. It follows the root navigator to know the top route.
// One for the application, bound once at start. UI thread only.
#include "feature/chat/controller/page/scheduled_run_notifications.h"
#include "feature/scheduledTasks/controller/scheduled_run_notification_ports.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <optional>

namespace osvara::scheduled {

class ScheduledRunNotificationCoordinator : public chat::ScheduledRunNotifications {
public:
    // The most runs remembered as considered for a banner.
    static constexpr int maxSurfacedRuns = 100;

    explicit ScheduledRunNotificationCoordinator(ScheduledRunNotificationPorts ports);

    // Registers the handler of "scheduled:run.terminal" once; later calls do nothing.
    void bind();
    bool isBound() const { return _bound; }

    std::function<void()> addTerminalListener(std::function<void()> callback) override;

    // The root navigator's observation.
    void didPush(const core::RouteSettings &route);
    void didPop(const core::RouteSettings &routeNowOnTop);
    void didReplace(const core::RouteSettings &route);

    // A terminal run's payload, as the socket delivers it.
    void onTerminalRun(const QJsonValue &payload);

    bool hasSurfaced(const QString &runId) const { return _surfaced.contains(runId); }

private:
    void captureRoute(const core::RouteSettings &route);
    bool isAlreadyVisible(const QJsonObject &payload) const;
    void view(const QJsonObject &payload, const QString &runId, const QString &taskName);

    ScheduledRunNotificationPorts _ports;
    bool _bound = false;
    std::optional<QString> _routeName;
    QVariant _routeArguments;
    QList<QString> _surfacedOrder;
    QSet<QString> _surfaced;
    std::map<quint64, std::function<void()>> _listeners; // in the order added
    quint64 _nextListener = 0;
};

} // namespace osvara::scheduled
