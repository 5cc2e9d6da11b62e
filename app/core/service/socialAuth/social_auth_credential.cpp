/*
 * Turns a credential into JSON and cuts display names into first and last. The two text forms
 * share optionalFields() and objectText(), which keep the keys in a fixed order, while
 * requestBody() builds a QJsonObject from the same fields.
 */
#include "core/service/socialAuth/social_auth_credential.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace osvara::session {
namespace {

// Lets Qt do the escaping: the string goes into a one-element array, and the outer brackets are
// cut off, so ["Ada"] leaves "Ada" with its quotes.
QByteArray quoted(const QString &s)
{
    const QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return a.mid(1, a.size() - 2);
}

QList<QPair<QString, QString>> optionalFields(const SocialAuthCredential &c)
{
    QList<QPair<QString, QString>> fields;
    // Tests presence, not content: a field set to an empty string is still written.
    auto add = [&](const char *key, const std::optional<QString> &v) {
        if (v)
            fields.append({QString::fromLatin1(key), *v});
    };
    add("accessToken", c.accessToken);
    add("authorizationCode", c.authorizationCode);
    add("email", c.email);
    add("firstName", c.firstName);
    add("lastName", c.lastName);
    return fields;
}

// Joined by hand, since a QJsonObject would reorder the keys.
QByteArray objectText(const QList<QPair<QString, QString>> &fields)
{
    QByteArrayList parts;
    for (const auto &f : fields)
        parts << quoted(f.first) + ':' + quoted(f.second);
    return '{' + parts.join(',') + '}';
}

} // namespace

QByteArray SocialAuthCredential::toJson() const
{
    QList<QPair<QString, QString>> fields{{u"provider"_s, provider}, {u"idToken"_s, idToken}};
    fields << optionalFields(*this);
    return objectText(fields);
}

QJsonObject SocialAuthCredential::requestBody() const
{
    QJsonObject body{{u"idToken"_s, idToken}};
    for (const auto &f : optionalFields(*this))
        body.insert(f.first, f.second);
    return body;
}

QByteArray SocialAuthCredential::requestBodyText() const
{
    QList<QPair<QString, QString>> fields{{u"idToken"_s, idToken}};
    fields << optionalFields(*this);
    return objectText(fields);
}

// " Ada  May Byron " gives "Ada" and "May Byron"; "Ada" alone leaves last unset, and a blank name
// leaves both unset.
SplitName splitName(const std::optional<QString> &name)
{
    if (!name || name->trimmed().isEmpty())
        return {};
    static const QRegularExpression blanks(u"\\s+"_s);
    const QStringList words = name->trimmed().split(blanks, Qt::SkipEmptyParts);
    if (words.size() == 1)
        return {words.first(), std::nullopt};
    return {words.first(), words.mid(1).join(u' ')};
}

} // namespace osvara::session
