#pragma once
// OsvaraNotificationPreferences: the user's notification categories. Read leniently: the four
// opt-out categories are on unless the value is exactly false, promotions only when exactly true.
#include <QJsonObject>

namespace osvara::notifications {

struct OsvaraNotificationPreferences {
    bool assistantResponses = true;
    bool schedulesAndActions = true;
    bool productUpdates = true;
    bool promotions = false;
    bool richPreviews = true;

    static OsvaraNotificationPreferences fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const OsvaraNotificationPreferences &) const = default;
};

} // namespace osvara::notifications
