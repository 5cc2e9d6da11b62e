/*
 * Converts the preferences from and to JSON, falling back to each category's default when a value
 * is missing or has the wrong type. Both directions use the same five keys, so written preferences
 * read back equal.
 */
#include "feature/notifications/osvara_notification_preferences.h"

using namespace Qt::StringLiterals;

namespace osvara::notifications {

namespace {
// Null, 0 and the text "false" all count as on.
bool unlessFalse(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    return !(v.isBool() && !v.toBool());
}
} // namespace

OsvaraNotificationPreferences OsvaraNotificationPreferences::fromJson(const QJsonObject &json)
{
    OsvaraNotificationPreferences p;
    p.assistantResponses = unlessFalse(json, u"assistantResponses"_s);
    p.schedulesAndActions = unlessFalse(json, u"schedulesAndActions"_s);
    p.productUpdates = unlessFalse(json, u"productUpdates"_s);
    // The test is reversed for promotions: 1 or the text "true" leaves them off.
    const QJsonValue promotions = json.value(u"promotions"_s);
    p.promotions = promotions.isBool() && promotions.toBool();
    p.richPreviews = unlessFalse(json, u"richPreviews"_s);
    return p;
}

QJsonObject OsvaraNotificationPreferences::toJson() const
{
    return {{u"assistantResponses"_s, assistantResponses},
            {u"schedulesAndActions"_s, schedulesAndActions},
            {u"productUpdates"_s, productUpdates},
            {u"promotions"_s, promotions},
            {u"richPreviews"_s, richPreviews}};
}

} // namespace osvara::notifications
