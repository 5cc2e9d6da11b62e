#pragma once
// The reply of the token renewal: the rotated tokens and their expiries, read leniently from the
// top level and from "data", field by field.
#include "core/async/expected.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace osvara::session {

struct RefreshTokenResponse {
    std::optional<int> statusCode;
    std::optional<QString> message;
    QString accessToken;
    QString refreshToken;
    QString accessTokenExpiresAt;
    QString refreshTokenExpiresAt;

    // Fails with "Invalid refresh response: expected access/refresh tokens and expiries" when a
    // token or an expiry is missing.
    static core::Expected<RefreshTokenResponse, QString> fromJson(const QJsonObject &json);
    // Keys in order; "statusCode" and "message" only when present.
    QByteArray toJson() const;

    bool operator==(const RefreshTokenResponse &) const = default;
};

// The first key of the list whose value, as text and trimmed, is not empty: top level first, then
// the nested object. Numbers and booleans count in their text form.
std::optional<QString> firstUsableText(const QJsonObject &top, const QJsonObject &nested,
                                       const QStringList &keys);
// The value as text (numbers without a fraction as integers); empty for null, objects and lists.
QString jsonText(const QJsonValue &value);

} // namespace osvara::session
