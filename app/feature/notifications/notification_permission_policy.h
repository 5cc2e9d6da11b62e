#pragma once
// NotificationPermissionPolicy: one user's record of the automatic permission offers: which were
// shown, whether they are off for good, the visit count (a visit ends after 30 minutes in the
// background), the visit of the last reservation and of the slow-response dismissal, and when the
// application went to the background. Immutable: every change answers a new policy.
#include "core/async/expected.h"
#include "feature/notifications/notification_access_state.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace osvara::notifications {

struct NotificationPermissionPolicy {
    static constexpr int version = 2;
    static constexpr qint64 newVisitAfterMs = 1'800'000;

    bool onboardingShown = false;
    bool scheduleShown = false;
    bool suppressed = false;
    qint64 visit = 0;
    qint64 blockedVisit = -1;
    qint64 inlineDismissedVisit = -1;
    std::optional<qint64> backgroundAt; // milliseconds since the epoch; none while in front

    bool operator==(const NotificationPermissionPolicy &) const = default;

    // Starting points: no record; an older record of another value or a failed update; an
    // unreadable record; offers closed.
    static NotificationPermissionPolicy fresh();
    static NotificationPermissionPolicy plain();
    static NotificationPermissionPolicy firstOfferDeferred();
    static NotificationPermissionPolicy closed();

    QJsonObject toJson() const;
    // The stored form: the JSON text with its keys in field order, "version" first.
    QString toJsonText() const;
    // Strict: anything but the current form is "Invalid notification permission policy".
    static core::Expected<NotificationPermissionPolicy, QString> fromJson(const QJsonObject &json);
    // From the older journey value and the older global prompt flag.
    static NotificationPermissionPolicy migrate(const std::optional<QString> &journey, bool promptShown);

    NotificationPermissionPolicy pause(qint64 nowMs) const;
    NotificationPermissionPolicy resume(qint64 nowMs) const;
    NotificationPermissionPolicy reserve(NotificationPermissionMoment moment) const;
    // Whether an automatic offer for the moment is still allowed in this visit.
    bool isEligible(NotificationPermissionMoment moment) const;
};

} // namespace osvara::notifications
