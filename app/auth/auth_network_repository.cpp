/*
 * Turns each sign-in call into one JSON POST over the shared client and returns the reply
 * uninterpreted. The email bodies are joined by hand from escaped strings to keep their keys in
 * the written order, which QJsonObject would sort; the social body comes ready from the
 * credential.
 */
#include "auth/auth_network_repository.h"

#include "core/http/http_client.h"
#include "core/service/qentAuth/session_keys.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace osvara::auth {
namespace {

QByteArray quoted(const QString &s)
{
    // A JSON document's top level here must be an array or object, so the string is wrapped in an
    // array and the brackets are cut off: ["ab"] becomes "ab", quotes and escapes kept.
    const QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return a.mid(1, a.size() - 2);
}

} // namespace

QString AuthNetworkRepository::authenticatePath(const session::SocialAuthCredential &credential)
{
    // The comparison is case-sensitive.
    return credential.provider == u"apple"_s ? session::kAppleAuthPath : session::kGoogleAuthPath;
}

core::Future<core::HttpResult> AuthNetworkRepository::postJson(const QString &path, const QByteArray &body)
{
    core::HttpRequest request;
    request.method = "POST";
    request.path = path;
    request.rawBody = body; // written in key order
    request.setHeader(u"content-type"_s, u"application/json"_s);
    return _client.fetch(std::move(request));
}

core::Future<core::HttpResult> AuthNetworkRepository::requestEmailOtp(const QString &email)
{
    return postJson(session::kEmailRequestPath, "{\"email\":" + quoted(email) + '}');
}

core::Future<core::HttpResult>
AuthNetworkRepository::verifyEmailOtp(const QString &email, const QString &otpSessionId, const QString &code)
{
    // Each quoted value brings its own quotation marks, so the literals add none around it.
    return postJson(session::kEmailVerifyPath, "{\"email\":" + quoted(email) + ",\"otpSessionId\":" +
                                                   quoted(otpSessionId) + ",\"code\":" + quoted(code) + '}');
}

core::Future<core::HttpResult>
AuthNetworkRepository::authenticate(const session::SocialAuthCredential &credential)
{
    return postJson(authenticatePath(credential), credential.requestBodyText());
}

} // namespace osvara::auth
