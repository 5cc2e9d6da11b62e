#pragma once
// The envelope in which the user endpoint returns the signed-in user.
#include "core/async/expected.h"
#include "core/model/current_user.h"

#include <QJsonValue>

namespace osvara::core {

struct CurrentUserResponse {
    std::optional<qint64> statusCode;
    std::optional<QString> message;
    std::optional<CurrentUser> data; // from the object under "data"
    QJsonValue error = QJsonValue(QJsonValue::Null);

    [[nodiscard]] static Expected<CurrentUserResponse, QString> fromJson(const QJsonObject &json);
    // "statusCode", "message", "data" (the user's JSON form or null) and "error".
    QJsonObject toJson() const;

    bool operator==(const CurrentUserResponse &) const = default;
};

} // namespace osvara::core
