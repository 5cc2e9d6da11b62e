#pragma once
// NotificationOpenRequest: what opening one notification needs, read once from a push payload or
// made by the coordinator for a realtime banner; where it leads is resolveNotificationOpen's
// (notification_rules.h).
#include <QString>
#include <QVariantMap>
#include <optional>

namespace osvara::notifications {

struct NotificationOpenRequest {
    // The destination, as the payload gives them (untrimmed; the rules trim what they compare).
    QString type;           // "assistant_completed", "action_required", "promotion", ...
    QString route;          // "/ChatPage", "/scheduled-task-details", a campaign's page, ...
    QString conversationId; // the chat route's conversation
    QString taskId;         // a scheduled task
    QString runId;          // and its run
    QString blockerKind;    // "input_required": the chat opens with the run's reply context
    QString url;            // a web address (https on an allowed host only)
    // The user the notification is for; an open queued for anyone else is dropped.
    QString recipientUserId;
    // The notification to acknowledge as opened before the queued open goes through; empty: none
    // (a realtime banner's open, or one acknowledged already). Never read from a payload.
    QString ackOpenedId;

    bool operator==(const NotificationOpenRequest &) const = default;
};

// The open request of a push payload: each field is the same-named key's value as text
// (payloadString: a number with up to 17 significant digits), untrimmed; an absent or null key
// gives an empty field; other keys are ignored and ackOpenedId stays empty. Pure.
NotificationOpenRequest openRequestFromPayload(const QVariantMap &payload);

// Whether the request is for the user (the signed-in user's trimmed id; none: signed out, never
// theirs): the trimmed recipient equals it. Pure.
bool openRequestBelongsTo(const NotificationOpenRequest &request, const std::optional<QString> &userId);

} // namespace osvara::notifications
