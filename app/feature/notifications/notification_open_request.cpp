/*
 * Turns a push payload's loose map into a request and matches a request's recipient against the
 * signed-in user; neither function keeps state.
 */
#include "feature/notifications/notification_open_request.h"

#include "feature/notifications/notification_rules.h"

using namespace Qt::StringLiterals;

namespace osvara::notifications {

NotificationOpenRequest openRequestFromPayload(const QVariantMap &payload)
{
    NotificationOpenRequest request;
    request.type = payloadString(payload, u"type"_s);
    request.route = payloadString(payload, u"route"_s);
    request.conversationId = payloadString(payload, u"conversationId"_s);
    request.taskId = payloadString(payload, u"taskId"_s);
    request.runId = payloadString(payload, u"runId"_s);
    request.blockerKind = payloadString(payload, u"blockerKind"_s);
    request.url = payloadString(payload, u"url"_s);
    request.recipientUserId = payloadString(payload, u"recipientUserId"_s);
    return request;
}

bool openRequestBelongsTo(const NotificationOpenRequest &request, const std::optional<QString> &userId)
{
    // Only the recipient is trimmed here, so the caller must pass a trimmed id: recipient " 42 "
    // matches "42", but recipient "42" does not match " 42 ". Signed out, the check stops before
    // the id is read.
    return userId && request.recipientUserId.trimmed() == *userId;
}

} // namespace osvara::notifications
