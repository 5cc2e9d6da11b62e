/*
 * Turns the backend's sign-in reply into typed values and writes a user back out in its cached
 * form. SocialAuthResponse::fromJson locates the user object, hands it to SocialAuthUser::fromJson
 * and then picks out the tokens. Missing fields become empty optionals or defaults instead of
 * errors, and only a new-user flag of the wrong type makes the whole reply fail.
 */
#include "auth/social_auth_response.h"

#include "core/service/qentAuth/refresh_token_response.h"
#include "core/service/socialAuth/social_auth_credential.h"

using namespace Qt::StringLiterals;

namespace osvara::auth {
namespace {

// The first key whose value is not null, in its text form.
std::optional<QString> firstPresent(const QJsonObject &json, const QStringList &keys)
{
    // List order is precedence: {"id": null, "_id": "7"} passes over "id" and answers from "_id".
    // An empty string is not null, so it ends the search.
    for (const QString &key : keys) {
        const QJsonValue v = json.value(key);
        if (v.isUndefined() || v.isNull())
            continue;
        return session::jsonText(v);
    }
    return std::nullopt;
}

QJsonValue orNull(const std::optional<QString> &v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

} // namespace

SocialAuthUser SocialAuthUser::fromJson(const QJsonObject &json)
{
    SocialAuthUser u;
    u.id = firstPresent(json, {u"id"_s, u"_id"_s, u"userId"_s, u"user_id"_s});
    u.email = firstPresent(json, {u"email"_s});
    u.name = firstPresent(json, {u"name"_s});
    u.picture = firstPresent(json, {u"picture"_s});
    u.assistantName = firstPresent(json, {u"assistantName"_s});
    u.assistantTone = firstPresent(json, {u"assistantTone"_s});
    u.timezone = firstPresent(json, {u"timezone"_s});
    u.onboardingContext = firstPresent(json, {u"onboardingContext"_s});
    const QJsonValue seed = json.value(u"onboardingMemorySeedEnabled"_s);
    // On by default: only a JSON false switches it off. Absent, null or the text "false" all leave
    // it true.
    u.onboardingMemorySeedEnabled = !(seed.isBool() && !seed.toBool());
    const QJsonValue completed = json.value(u"onboardingCompleted"_s);
    // The opposite default: only a JSON true counts, so the text "true" or the number 1 reads as
    // not completed.
    u.onboardingCompleted = completed.isBool() && completed.toBool();
    u.authProvider = firstPresent(json, {u"authProvider"_s, u"auth_provider"_s});
    u.googleId = firstPresent(json, {u"googleId"_s, u"google_id"_s});
    return u;
}

QJsonObject SocialAuthUser::toJson() const
{
    // The two name parts are derived on each write; fromJson reads only the full name.
    const session::SplitName split = session::splitName(name);
    QJsonObject json{{u"id"_s, orNull(id)},
                     {u"email"_s, orNull(email)},
                     {u"name"_s, orNull(name)},
                     {u"firstname"_s, orNull(split.first)},
                     {u"lastname"_s, orNull(split.last)}};
    auto optional = [&](const char *key, const std::optional<QString> &v) {
        if (v)
            json.insert(QString::fromLatin1(key), *v);
    };
    optional("picture", picture);
    optional("assistantName", assistantName);
    optional("assistantTone", assistantTone);
    optional("timezone", timezone);
    optional("onboardingContext", onboardingContext);
    json.insert(u"onboardingMemorySeedEnabled"_s, onboardingMemorySeedEnabled);
    json.insert(u"onboardingCompleted"_s, onboardingCompleted);
    optional("authProvider", authProvider);
    optional("googleId", googleId);
    return json;
}

core::Expected<SocialAuthResponse, QString> SocialAuthResponse::fromJson(const QJsonObject &json)
{
    SocialAuthResponse r;
    // toObject() yields an empty object for a missing or non-object value, so the lookups below
    // need no type checks.
    const QJsonObject nested = json.value(u"data"_s).toObject();
    QJsonObject userObject = json.value(u"user"_s).toObject();
    // An empty top-level "user" counts as missing and gives way to the one in "data". If both are
    // empty, r.user stays unset and the reply still succeeds.
    if (userObject.isEmpty())
        userObject = nested.value(u"user"_s).toObject();
    if (!userObject.isEmpty())
        r.user = SocialAuthUser::fromJson(userObject);

    QJsonValue isNew = json.value(u"isNewUser"_s);
    // The second spelling is read only when the first is absent or null: "isNewUser": "yes" fails
    // even beside a valid "is_new_user".
    if (isNew.isNull() || isNew.isUndefined())
        isNew = json.value(u"is_new_user"_s);
    if (isNew.isBool())
        r.isNewUser = isNew.toBool();
    else if (!isNew.isNull() && !isNew.isUndefined())
        return core::unexpected(u"type error: isNewUser is not a boolean"_s);

    r.accessToken = session::firstUsableText(json, nested, {u"accessToken"_s, u"access_token"_s, u"token"_s});
    r.refreshToken = session::firstUsableText(json, nested, {u"refreshToken"_s, u"refresh_token"_s});
    return r;
}

} // namespace osvara::auth
