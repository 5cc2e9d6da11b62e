#include "core/error/secret_redactor.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace osvara::core {

SecretRedactor::SecretRedactor(QStringList knownSecrets)
{
    for (const QString &s : knownSecrets) {
        // Very short texts would blank out ordinary words.
        if (s.trimmed().size() >= 6)
            _knownSecrets << s.trimmed();
    }
}

QString SecretRedactor::placeholder()
{
    return u"[redacted]"_s;
}

bool SecretRedactor::isSecretKey(const QString &key)
{
    const QString k = key.toLower();
    static const QStringList parts = {u"token"_s,         u"password"_s, u"secret"_s,
                                      u"authorization"_s, u"cookie"_s,   u"dsn"_s,
                                      u"sentry_key"_s,    u"apikey"_s,   u"api_key"_s};
    for (const QString &p : parts)
        if (k.contains(p))
            return true;
    return k == u"code"_s || k == u"otp"_s;
}

QString SecretRedactor::redact(const QString &text) const
{
    if (text.isEmpty())
        return text;
    QString out = text;
    for (const QString &secret : _knownSecrets)
        out.replace(secret, placeholder());
    static const QRegularExpression bearer(u"\\b(Bearer|Basic)\\s+[A-Za-z0-9._~+/=-]+"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    out.replace(bearer, u"\\1 [redacted]"_s);
    static const QRegularExpression jwt(u"\\beyJ[A-Za-z0-9_-]{4,}\\.[A-Za-z0-9_-]{4,}\\.[A-Za-z0-9_-]*"_s);
    out.replace(jwt, placeholder());
    // key=value and "key": "value" pairs whose key names a credential.
    static const QRegularExpression pair(
        u"\\b((?:access_?token|refresh_?token|id_?token|token|password|secret|sentry_key|api_?key|code|otp)"
        "[\"']?\\s*[=:]\\s*[\"']?)([^&\\s\"',;}]+)"_s,
        QRegularExpression::CaseInsensitiveOption);
    out.replace(pair, u"\\1[redacted]"_s);
    // user-info of addresses (https://key:secret@host).
    static const QRegularExpression userInfo(u"(\\b[a-z][a-z0-9+.-]*://)[^/@\\s]+@"_s,
                                             QRegularExpression::CaseInsensitiveOption);
    out.replace(userInfo, u"\\1[redacted]@"_s);
    return out;
}

QJsonValue SecretRedactor::redact(const QJsonValue &value) const
{
    if (value.isString())
        return redact(value.toString());
    if (value.isArray()) {
        QJsonArray out;
        const QJsonArray in = value.toArray();
        for (const auto &v : in)
            out.append(redact(v));
        return out;
    }
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject in = value.toObject();
        for (auto it = in.begin(); it != in.end(); ++it)
            out.insert(it.key(), isSecretKey(it.key()) ? QJsonValue(placeholder()) : redact(it.value()));
        return out;
    }
    return value;
}

} // namespace osvara::core
