#pragma once
// The notifications' pure rules: reading replies and payloads, semantic keys, the presentation
// test, banner previews, where an opened notification leads and when it is already on screen.
#include "core/routes/route_generator.h"
#include "feature/notifications/notification_access_state.h"
#include "feature/notifications/notification_open_request.h"
#include "feature/notifications/notification_state_page.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <optional>

namespace osvara::notifications {

// The five payload types, in the order of their table.
const QStringList &notificationTypes();
// The pages a campaign may open by name.
const QStringList &campaignRoutes();

// A reply's payload: steps into "data" while it is an object; a non-object gives an empty object.
QJsonObject unwrapReply(const QJsonValue &reply);
// One page of "/users/notifications/state": only the object items, the next cursor as text.
NotificationStatePage readStatePage(const QJsonValue &reply);

// A push payload's values as trimmed or untrimmed strings (absent: empty).
QString payloadString(const QVariantMap &payload, const QString &key);
bool isValidNotificationPayload(const QVariantMap &payload);
// The key shared by a push and a realtime event about one answer, request, run or campaign.
QString semanticKey(const QVariantMap &payload);

// Whether a notification of the type may be shown on the access state.
bool canPresentNotificationType(const NotificationAccessState &access, const QString &type);
bool suppressForegroundForVisibleDestination(bool viewing, const QString &type);

// A banner's body made from message text: Markdown images, web addresses and marks removed,
// white space collapsed, at most 180 characters.
QString sanitizeRealtimePreview(const QString &value);

// A realtime event's innermost payload object (through "payload", else "data").
QJsonObject mapPayload(const QJsonValue &event);
bool isEligibleAssistantTimelinePayload(const QJsonObject &payload);

std::optional<QString> resolveNotificationCampaignRoute(const QString &route);

// Where an open request leads: "/ChatPage" with a conversation to Work (with the run's reply
// context for an input-required run), the scheduled task pages to Scheduled, a campaign to its
// page (nowhere when it is on top already), else an https address on an allowed host.
struct NotificationOpenTarget {
    enum class Kind { nothing, intent, pushRoute, openUrl };
    Kind kind = Kind::nothing;
    core::ShellIntent intent;
    QString routeName;
    QUrl url;
};
NotificationOpenTarget resolveNotificationOpen(const NotificationOpenRequest &request,
                                               const std::optional<QString> &currentRouteName,
                                               const QStringList &allowedWebHosts);

// The web hosts a notification may open: the service's web host, bare and with "www.".
QStringList allowedWebHostsFor(const QString &webHost);

// Whether the payload's destination is what the top route shows; isViewing answers for a
// conversation.
bool alreadyViewing(const QVariantMap &payload, const std::optional<QString> &routeName,
                    const QVariant &routeArguments, const std::function<bool(const QString &)> &isViewing);

} // namespace osvara::notifications
