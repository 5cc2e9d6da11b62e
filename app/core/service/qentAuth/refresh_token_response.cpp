/*
 * Parses the renewal reply into a value whose tokens and expiries are not blank, or fails as a
 * whole. fromJson picks these fields and the message through firstUsableText, which turns each
 * candidate into text with jsonText. toJson writes the flat form under the camel-case keys that
 * fromJson looks up first.
 */
#include "core/service/qentAuth/refresh_token_response.h"

#include "core/service/qentAuth/auth_refresh_failure_reason.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <cmath>

using namespace Qt::StringLiterals;

namespace osvara::session {

QString authRefreshFailureReasonText(AuthRefreshFailureReason reason)
{
    switch (reason) {
    case AuthRefreshFailureReason::none:
        return u"AuthRefreshFailureReason.none"_s;
    case AuthRefreshFailureReason::missingRefreshToken:
        return u"AuthRefreshFailureReason.missingRefreshToken"_s;
    case AuthRefreshFailureReason::rejected:
        return u"AuthRefreshFailureReason.rejected"_s;
    case AuthRefreshFailureReason::temporary:
        return u"AuthRefreshFailureReason.temporary"_s;
    }
    return {};
}

QString jsonText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Below 9.0e15 a double holds each integer exactly, so the cast loses nothing and
        // 1700000000000 becomes plain digits. NaN fails the first test, since it equals nothing.
        if (std::floor(d) == d && std::abs(d) < 9.0e15)
            return QString::number(static_cast<qint64>(d));
        // Seventeen significant digits are enough to read the same double back.
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    default:
        return {};
    }
}

std::optional<QString> firstUsableText(const QJsonObject &top, const QJsonObject &nested,
                                       const QStringList &keys)
{
    // All keys are tried on the top level before the nested object, so a top-level "token" beats a
    // nested "accessToken". A blank value does not stop the search: "  " at the top and "abc" in
    // the nested object give "abc".
    for (const QJsonObject *source : {&top, &nested}) {
        for (const QString &key : keys) {
            const QString text = jsonText(source->value(key)).trimmed();
            if (!text.isEmpty())
                return text;
        }
    }
    return std::nullopt;
}

core::Expected<RefreshTokenResponse, QString> RefreshTokenResponse::fromJson(const QJsonObject &json)
{
    // A missing or non-object "data" becomes an empty object here, so the nested lookups simply
    // find nothing.
    const QJsonObject nested = json.value(u"data"_s).toObject();
    const auto access = firstUsableText(json, nested, {u"accessToken"_s, u"access_token"_s, u"token"_s});
    const auto refresh = firstUsableText(json, nested, {u"refreshToken"_s, u"refresh_token"_s});
    const auto accessExpiry =
        firstUsableText(json, nested, {u"accessTokenExpiresAt"_s, u"access_token_expires_at"_s});
    const auto refreshExpiry =
        firstUsableText(json, nested, {u"refreshTokenExpiresAt"_s, u"refresh_token_expires_at"_s});
    if (!access || !refresh || !accessExpiry || !refreshExpiry)
        return core::unexpected(u"Invalid refresh response: expected access/refresh tokens and expiries"_s);
    RefreshTokenResponse r;
    const QJsonValue status = json.value(u"statusCode"_s);
    // Only a whole JSON number on the top level counts: 200 is kept, while "200" and 200.5 leave
    // statusCode unset without failing the parse.
    if (status.isDouble() && std::floor(status.toDouble()) == status.toDouble())
        r.statusCode = static_cast<int>(status.toDouble());
    r.message = firstUsableText(json, nested, {u"message"_s});
    r.accessToken = *access;
    r.refreshToken = *refresh;
    r.accessTokenExpiresAt = *accessExpiry;
    r.refreshTokenExpiresAt = *refreshExpiry;
    return r;
}

QByteArray RefreshTokenResponse::toJson() const
{
    // Written by hand: QJsonObject would sort the keys.
    auto quoted = [](const QString &s) {
        // The one-element array lets Qt do the escaping; cutting the first and last byte then
        // drops the brackets, so ["a"] becomes "a" with its quotes.
        const QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
        return a.mid(1, a.size() - 2);
    };
    QByteArrayList parts;
    if (statusCode)
        parts << "\"statusCode\":" + QByteArray::number(*statusCode);
    if (message)
        parts << "\"message\":" + quoted(*message);
    parts << "\"accessToken\":" + quoted(accessToken) << "\"refreshToken\":" + quoted(refreshToken)
          << "\"accessTokenExpiresAt\":" + quoted(accessTokenExpiresAt)
          << "\"refreshTokenExpiresAt\":" + quoted(refreshTokenExpiresAt);
    return '{' + parts.join(',') + '}';
}

} // namespace osvara::session
