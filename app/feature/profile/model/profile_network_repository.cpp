/*
 * Builds the profile's REST requests and sends them through one shared HTTP client. The public
 * methods choose the verb, path and body, the helpers above them assemble the request, and send()
 * starts it and converts the reply into an envelope outcome. Callers therefore get the same kind
 * of future from every call, including a revoke that is refused before anything is sent. The
 * repository holds only the client and keeps no replies.
 */
#include "feature/profile/model/profile_network_repository.h"

#include "core/json/json_text.h"
#include "core/network/path_segment.h"
#include "feature/profile/model/profile_network_keys.h"

using namespace Qt::StringLiterals;
using namespace osvara::core;
using osvara::core::EnvelopeOutcome;
using osvara::core::JsonObject;
using osvara::core::JsonText;
using osvara::core::RestFailure;

namespace osvara::profile {
namespace {

HttpRequest request(QByteArray verb, const QString &path)
{
    HttpRequest r;
    r.method = std::move(verb);
    r.path = path;
    return r;
}

// A JSON body whose keys go out in the order they were inserted.
HttpRequest withBody(QByteArray verb, const QString &path, const JsonObject &body)
{
    HttpRequest r = request(std::move(verb), path);
    // The body is serialized here and set as raw bytes, so the content type has to be set by hand
    // beside it.
    r.rawBody = JsonText::serialize(body);
    r.setHeader(u"content-type"_s, u"application/json"_s);
    return r;
}

HttpRequest limited(HttpRequest r, int timeoutMs)
{
    // Zero or a negative number leaves the request's own timeouts in place. A positive one goes to
    // each phase in full: 5000 allows 5000 ms to connect, 5000 to send and 5000 to receive.
    if (timeoutMs > 0) {
        r.connectTimeoutMs = timeoutMs;
        r.sendTimeoutMs = timeoutMs;
        r.receiveTimeoutMs = timeoutMs;
    }
    return r;
}

void insertTrimmed(JsonObject &body, const QString &key, const std::optional<QString> &value)
{
    // Absent and blank values are treated alike: the key is left out, not sent as null or an empty
    // string.
    const QString trimmed = value ? value->trimmed() : QString();
    if (!trimmed.isEmpty())
        body.insert(key, trimmed);
}

// Gives an already finished future holding a failure, so the caller handles a local refusal the
// same way as a failed request.
Future<EnvelopeOutcome> refused(const QString &endpoint)
{
    RestFailure f;
    f.other.message = u"This item is not available."_s;
    f.other.category = core::rest::invalidRequestCategory;
    f.other.endpoint = endpoint;
    return Future<EnvelopeOutcome>::ready(unexpected(f));
}

} // namespace

// Shares ownership of the client, which must not be null because send() uses it unchecked.
ProfileNetworkRepository::ProfileNetworkRepository(std::shared_ptr<HttpClient> client)
    : _client(std::move(client))
{}

Future<EnvelopeOutcome> ProfileNetworkRepository::send(HttpRequest r)
{
    // The callback captures nothing, so converting the reply does not rely on this repository
    // still existing.
    return _client->fetch(std::move(r)).then(nullptr, [](const HttpResult &result) {
        return core::rest::envelope(result);
    });
}

Future<EnvelopeOutcome> ProfileNetworkRepository::getDeviceSessions()
{
    return send(request("GET", netkeys::deviceSessions));
}

Future<EnvelopeOutcome> ProfileNetworkRepository::revokeDeviceSession(const QString &sessionId)
{
    // joinPath gives no path for an id it does not accept. The test must come before the
    // dereference, and it ends the call without a request.
    const auto path = joinPath(netkeys::deviceSessions, {sessionId});
    if (!path)
        return refused(netkeys::deviceSessions);
    return send(request("DELETE", *path));
}

Future<EnvelopeOutcome> ProfileNetworkRepository::getRuntimeTarget()
{
    return send(request("GET", netkeys::computeTarget));
}

Future<EnvelopeOutcome> ProfileNetworkRepository::setRuntimeTarget()
{
    JsonObject body;
    body.insert(u"target"_s, netkeys::cloudTarget);
    return send(withBody("PATCH", netkeys::computeTarget, body));
}

Future<EnvelopeOutcome> ProfileNetworkRepository::registerHostedRuntime(const QString &runtimeId,
                                                                        const QString &token,
                                                                        const QString &wsUrl)
{
    JsonObject body;
    // The address goes in exactly as given, even when empty, while the token and the id are
    // trimmed and dropped when blank.
    body.insert(u"wsUrl"_s, wsUrl);
    insertTrimmed(body, u"token"_s, token);
    insertTrimmed(body, u"runtimeId"_s, runtimeId);
    return send(withBody("POST", netkeys::hostedRuntimeRegister, body));
}

Future<EnvelopeOutcome> ProfileNetworkRepository::unregisterHostedRuntime()
{
    return send(request("DELETE", netkeys::hostedRuntime));
}

Future<EnvelopeOutcome> ProfileNetworkRepository::deleteAccount()
{
    JsonObject body;
    body.insert(u"reason"_s, netkeys::deleteReason);
    return send(withBody("POST", netkeys::accountDelete, body));
}

Future<EnvelopeOutcome> ProfileNetworkRepository::getOnboardingStatus(int timeoutMs)
{
    // The caller's limit applies to this call and to the finalization retry; the other requests
    // keep their own timeouts.
    return send(limited(request("GET", netkeys::onboardingStatus), timeoutMs));
}

Future<EnvelopeOutcome> ProfileNetworkRepository::getOnboardingConfig()
{
    return send(request("GET", netkeys::onboardingConfig));
}

Future<EnvelopeOutcome> ProfileNetworkRepository::getOnboardingTimezones(const std::optional<QString> &query)
{
    HttpRequest r = request("GET", netkeys::onboardingTimezones);
    // A missing or blank query sends no "q" at all.
    const QString q = query ? query->trimmed() : QString();
    if (!q.isEmpty()) {
        // The query takes percent-encoded text and servers read "+" as a space: both stay literal.
        QString value = q;
        // The percent sign must be replaced first, or the one brought in by "%2B" would be escaped
        // again. "UTC+2" becomes "UTC%2B2"; in the reverse order it would become "UTC%252B2".
        value.replace(u'%', u"%25"_s);
        value.replace(u'+', u"%2B"_s);
        r.query.addQueryItem(u"q"_s, value);
    }
    return send(std::move(r));
}

Future<EnvelopeOutcome> ProfileNetworkRepository::saveOnboardingDraft(const OnboardingAnswers &answers)
{
    // The false leaves "memorySeedEnabled" out; otherwise the draft's body is built just like the
    // completion's.
    return send(withBody("PUT", netkeys::onboardingDraft, onboardingBody(answers, false)));
}

Future<EnvelopeOutcome> ProfileNetworkRepository::completeOnboarding(const OnboardingAnswers &answers)
{
    return send(withBody("POST", netkeys::onboardingComplete, onboardingBody(answers, true)));
}

Future<EnvelopeOutcome> ProfileNetworkRepository::retryOnboardingFinalization(int timeoutMs)
{
    // A POST without a body, so no content type is set either.
    return send(limited(request("POST", netkeys::onboardingRetryFinalization), timeoutMs));
}

Future<EnvelopeOutcome> ProfileNetworkRepository::getProductEducation()
{
    return send(request("GET", netkeys::productEducation));
}

Future<EnvelopeOutcome> ProfileNetworkRepository::updateProductEducation(
    const QString &action, const std::optional<QString> &lessonId, const std::optional<QString> &tipId)
{
    JsonObject body;
    // The version and the action are always sent, the action untrimmed; the lesson and tip ids are
    // added only when they hold text, and both may be present.
    body.insert(u"version"_s, netkeys::productEducationVersion);
    body.insert(u"action"_s, action);
    insertTrimmed(body, u"lessonId"_s, lessonId);
    insertTrimmed(body, u"tipId"_s, tipId);
    return send(withBody("PATCH", netkeys::productEducation, body));
}

} // namespace osvara::profile
