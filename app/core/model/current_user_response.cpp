/*
 * Reads and writes the envelope around a user record. The status and message are read strictly,
 * the user is delegated to CurrentUser, and a failure in any of these ends the reading with its
 * message.
 */
#include "core/model/current_user_response.h"

#include "core/model/json_fields.h"

using namespace Qt::StringLiterals;

namespace osvara::core {

Expected<CurrentUserResponse, QString> CurrentUserResponse::fromJson(const QJsonObject &json)
{
    CurrentUserResponse r;
    auto status = json::integer(json, u"statusCode"_s);
    if (!status)
        return unexpected(status.error());
    r.statusCode = *status;
    auto message = json::text(json, u"message"_s);
    if (!message)
        return unexpected(message.error());
    r.message = *message;
    // A missing or null "data" is no failure: the envelope is returned without a user, so callers
    // must test data before use.
    if (json::has(json, u"data"_s)) {
        const QJsonValue data = json.value(u"data"_s);
        if (!data.isObject())
            return unexpected(u"\"data\" is not an object"_s);
        auto user = CurrentUser::fromJson(data.toObject());
        if (!user)
            return unexpected(user.error());
        r.data = user.value();
    }
    const QJsonValue error = json.value(u"error"_s);
    // Kept as it came, whatever its kind. A missing key becomes null because an undefined value
    // put into a QJsonObject would leave the key out of toJson.
    r.error = error.isUndefined() ? QJsonValue(QJsonValue::Null) : error;
    return r;
}

QJsonObject CurrentUserResponse::toJson() const
{
    return QJsonObject{{u"statusCode"_s, json::integerValue(statusCode)},
                       {u"message"_s, json::textValue(message)},
                       {u"data"_s, data ? QJsonValue(data->toJson()) : QJsonValue(QJsonValue::Null)},
                       {u"error"_s, error}};
}

} // namespace osvara::core
