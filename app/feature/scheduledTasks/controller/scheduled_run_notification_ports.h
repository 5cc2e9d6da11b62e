#pragma once
// What the run notifications need of the application: the realtime event, the notification
// coordinator's de-duplication, permission and visibility answers, the banner and the root
// navigator. The application adapts its services to these.
#include "core/routes/route_generator.h"

#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <functional>

namespace osvara::scheduled {

class ScheduledRunNotificationGate {
public:
    virtual ~ScheduledRunNotificationGate() = default;
    // True when the key was not claimed before; a blank key is never claimed.
    virtual bool claimSemanticKey(const QString &key) = 0;
    virtual bool canPresentNotificationType(const QString &type) const = 0;
    // "inline" or "banner".
    virtual void recordTransactionalSurface(const QString &eventKey, const QString &kind) = 0;
    virtual bool isViewingConversation(const QString &conversationId) const = 0;
};

struct ScheduledRunNotificationPorts {
    // Registers the handler of a realtime event, for good.
    std::function<void(const QString &event, std::function<void(const QJsonValue &)> handler)> onSocketEvent;
    ScheduledRunNotificationGate *notifications = nullptr; // outlives the coordinator
    // The task-result banner: its text and what tapping "View" does.
    std::function<void(const QString &message, std::function<void()> onView)> showTaskResult;
    // Whether the root navigator exists, and a push of a named route on it.
    std::function<bool()> navigatorExists;
    std::function<void(const QString &route, const QVariant &argument)> pushNamed;
};

} // namespace osvara::scheduled
