/*
 * Reads HTTP results into RestOutcome values, testing for a failed request first, then for an
 * empty body, then for a body that is not an object. The envelope readers share this order through
 * shaped and differ in how they rearrange the object before toEnvelope reads it. replyData builds
 * on bodyRecord, which parses the body's text instead of taking the decoded data.
 */
#include "core/network/rest_reply.h"

#include "core/json/json_text.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using namespace osvara::core;

namespace osvara::core {

// A set httpError marks the failure as one of the request; mapFailure and replyData branch on it,
// and other keeps its defaults.
RestFailure RestFailure::http(HttpError error)
{
    RestFailure f;
    f.httpError = std::move(error);
    return f;
}

// httpError stays empty, so mapFailure returns other as it is. The message is a general text for
// the user, while the precise reason is kept under "reason" in extra.
RestFailure RestFailure::invalid(const QString &reason, const QString &endpoint)
{
    RestFailure f;
    f.other.message = u"Error occured please try again"_s;
    f.other.category = rest::invalidResponseCategory;
    f.other.endpoint = endpoint;
    f.other.extra.insert(u"reason"_s, reason);
    return f;
}

namespace rest {

void applyCursor(QUrlQuery &query, const std::optional<QString> &cursor)
{
    if (!cursor)
        return;
    QString value = cursor->trimmed();
    if (value.isEmpty())
        return;
    // The query takes percent-encoded text and servers read "+" as a space: both stay literal.
    value.replace(u'%', u"%25"_s);
    // Has to follow the "%" step: "a+b%" becomes "a+b%25" and then "a%2Bb%25". In the reverse
    // order the "%" of "%2B" would be escaped again, giving "a%252Bb%25".
    value.replace(u'+', u"%2B"_s);
    query.addQueryItem(u"cursor"_s, value);
}

RestOutcome<std::optional<QJsonObject>> bodyObject(const HttpResponse &response)
{
    // Emptiness is judged by the text before the decoded data is looked at, so a blank body is a
    // success without a value and not an invalid reply.
    if (response.body.trimmed().isEmpty())
        return std::optional<QJsonObject>();
    if (!response.data.isObject())
        return unexpected(RestFailure::invalid(u"the reply is not a JSON object"_s, response.request.path));
    return std::optional<QJsonObject>(response.data.toObject());
}

namespace {

EnvelopeOutcome toEnvelope(const std::optional<QJsonObject> &body, const QString &endpoint)
{
    if (!body)
        return std::optional<ServerResponse>();
    auto read = ServerResponse::fromJson(*body);
    if (!read)
        return unexpected(RestFailure::invalid(read.error(), endpoint));
    return std::optional<ServerResponse>(read.value());
}

// Shape is called with the body object and the request path, and only once the request has
// succeeded with an object body, so the shapes need no checks of their own for that.
template <typename Shape> EnvelopeOutcome shaped(const HttpResult &result, Shape shape)
{
    if (!result)
        return unexpected(RestFailure::http(result.error()));
    auto body = bodyObject(*result);
    if (!body)
        return unexpected(body.error());
    if (!body.value())
        return std::optional<ServerResponse>();
    return shape(*body.value(), result->request.path);
}

} // namespace

EnvelopeOutcome envelope(const HttpResult &result)
{
    return shaped(
        result, [](const QJsonObject &body, const QString &endpoint) { return toEnvelope(body, endpoint); });
}

// With listKey "items" and liftKeys {"next"}, {"data": {"items": [1], "next": "c", "total": 1}}
// becomes {"data": [1], "next": "c"}. Keys of "data" that are not lifted, here "total", are lost,
// and a lifted key replaces a top-level one of the same name.
QJsonObject flattenList(QJsonObject body, const QString &listKey, const QStringList &liftKeys)
{
    const QJsonValue data = body.value(u"data"_s);
    if (!data.isObject())
        return body;
    const QJsonObject inner = data.toObject();
    const QJsonValue list = inner.value(listKey);
    if (!list.isArray())
        return body;
    body.insert(u"data"_s, list);
    for (const QString &key : liftKeys)
        body.insert(key, inner.contains(key) ? inner.value(key) : QJsonValue(QJsonValue::Null));
    return body;
}

EnvelopeOutcome flattenedEnvelope(const HttpResult &result, const QString &listKey,
                                  const QStringList &liftKeys)
{
    // Capturing by reference is sound because shaped calls the lambda before it returns.
    return shaped(result, [&](const QJsonObject &body, const QString &endpoint) {
        return toEnvelope(flattenList(body, listKey, liftKeys), endpoint);
    });
}

// The error is only a reason text; historyEnvelope adds the endpoint and makes it a RestFailure.
Expected<QJsonObject, QString> flattenHistory(QJsonObject body)
{
    const QJsonValue data = body.value(u"data"_s);
    if (!data.isObject())
        return body;
    const QJsonObject inner = data.toObject();
    const QJsonValue timeline = inner.value(u"timeline"_s);
    QJsonArray rows;
    if (timeline.isArray()) {
        for (const QJsonValue row : timeline.toArray()) {
            // Other rows are skipped without an error: [{"id": 1}, null, 5] leaves one row.
            if (row.isObject())
                rows.append(row);
        }
    } else if (!timeline.isUndefined() && !timeline.isNull()) {
        return unexpected(u"\"timeline\" is not a list"_s);
    }
    body.insert(u"data"_s, rows);
    // Written even when "data" has no cursor, so the key is present after flattening and an
    // earlier top-level value is replaced by null.
    body.insert(u"nextCursor"_s, inner.contains(u"nextCursor"_s) ? inner.value(u"nextCursor"_s)
                                                                 : QJsonValue(QJsonValue::Null));
    return body;
}

EnvelopeOutcome historyEnvelope(const HttpResult &result)
{
    return shaped(result, [](const QJsonObject &body, const QString &endpoint) -> EnvelopeOutcome {
        auto flat = flattenHistory(body);
        if (!flat)
            return unexpected(RestFailure::invalid(flat.error(), endpoint));
        return toEnvelope(flat.value(), endpoint);
    });
}

RestOutcome<std::optional<JsonObject>> bodyRecord(const HttpResult &result)
{
    if (!result)
        return unexpected(RestFailure::http(result.error()));
    if (result->body.trimmed().isEmpty())
        return std::optional<JsonObject>();
    auto parsed = JsonText::parse(result->body);
    // Text that does not parse and valid JSON of another type, such as a list, end in the same
    // failure.
    if (!parsed || !parsed.value().isMap())
        return unexpected(RestFailure::invalid(u"the reply is not a JSON object"_s, result->request.path));
    return std::optional<JsonObject>(parsed.value().toMap());
}

RestOutcome<JsonObject> replyData(const HttpResult &result)
{
    auto body = bodyRecord(result);
    if (!body) {
        // A body that is not an object reads like none; only transport failures fail here.
        if (body.error().httpError)
            return unexpected(body.error());
        return JsonObject();
    }
    const JsonObject object = body.value().value_or(JsonObject());
    const JsonValue data = object.value(u"data"_s);
    // {"data": {"id": 1}} gives {"id": 1}, while {"data": [1]} gives the whole object with "data"
    // still in it.
    return data.isMap() ? data.toMap() : object;
}

} // namespace rest
} // namespace osvara::core
