/*
 * Turns a method, a path and an optional body and query into one HTTP request, and its outcome
 * into a JSON object or an HttpError. A caller may hand the result of path() straight to
 * request(): a refused path becomes a failure that is ready at once. Journey replies go through
 * unwrap(); the conversation probe keeps only success or failure.
 */
#include "feature/journey/journey_repository.h"

#include "core/http/http_client.h"
#include "core/network/path_segment.h"
#include "feature/journey/journey_keys.h"

using namespace Qt::StringLiterals;

namespace osvara::journey {

namespace {

core::Future<JourneyReply> refused()
{
    core::HttpError e;
    e.kind = core::HttpErrorKind::unknown;
    e.message = u"Refused id in the request path"_s;
    return core::Future<JourneyReply>::ready(core::unexpected(e));
}

JourneyReply unwrap(const core::HttpResult &result)
{
    if (!result)
        return core::unexpected(result.error());
    const QJsonValue body = result->data;
    if (!body.isObject()) {
        core::HttpError e;
        e.kind = core::HttpErrorKind::badResponse;
        e.message = u"The journey reply is not an object"_s;
        // The reply and its request travel with the error, so the caller can still see what came
        // back.
        e.response = *result;
        e.request = result->request;
        return core::unexpected(e);
    }
    const QJsonObject o = body.toObject();
    const QJsonValue inner = o.value(u"data"_s);
    // {"data": {"a": 1}} gives {"a": 1}, while {"data": [1]} comes back whole.
    return inner.isObject() ? inner.toObject() : o;
}

} // namespace

JourneyRepository::JourneyRepository(std::shared_ptr<core::HttpClient> client) : _client(std::move(client)) {}

std::optional<QString> JourneyRepository::path(const QStringList &segments)
{
    // The first segment is a fixed name ("goals"); every later one goes through the encoder.
    if (segments.isEmpty())
        return QString();
    // {"goals", "7", "sources"} becomes joinPath("/goals", {"7", "sources"}). An empty list gives
    // an empty path above, so request() then calls "/journey" itself.
    return core::joinPath(u'/' + segments.first(), segments.mid(1));
}

core::Future<JourneyReply> JourneyRepository::request(const QByteArray &method,
                                                      const std::optional<QString> &path,
                                                      const std::optional<QJsonValue> &data,
                                                      const std::optional<QUrlQuery> &query)
{
    if (!path)
        return refused();
    core::HttpRequest r;
    r.method = method;
    r.path = keys::root.toString() + *path;
    if (data)
        r.json = *data;
    if (query)
        r.query = *query;
    r.sendTimeoutMs = timeoutMs;
    r.receiveTimeoutMs = timeoutMs;
    // The continuation reads nothing of the repository, so it needs no context object.
    return _client->fetch(std::move(r)).then(nullptr, [](const core::HttpResult &result) {
        return unwrap(result);
    });
}

core::Future<JourneyReply> JourneyRepository::probeConversation(const QString &conversationId)
{
    const auto p = core::joinPath(keys::conversations.toString(), {conversationId, u"history"_s});
    if (!p)
        return refused();
    core::HttpRequest r;
    r.method = "GET";
    r.path = *p;
    r.query.addQueryItem(u"limit"_s, u"1"_s);
    return _client->fetch(std::move(r)).then(nullptr, [](const core::HttpResult &result) -> JourneyReply {
        if (!result)
            return core::unexpected(result.error());
        // An empty object stands for success; the body is not looked at, so its shape cannot fail
        // the probe.
        return QJsonObject();
    });
}

} // namespace osvara::journey
