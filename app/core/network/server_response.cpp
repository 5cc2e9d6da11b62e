/*
 * Reads a JSON object into a ServerResponse, filling in default texts and keeping the original
 * object beside them. serverMessage and the comparison go back to that original, since the message
 * field alone cannot tell a default from a text the server sent.
 */
#include "core/network/server_response.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace osvara::core {
namespace {

// A JSON number that holds an integer in int range.
std::optional<int> asInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // The range is tested on the double, because casting one outside the int range is undefined
    // behaviour. 200.0 passes; 200.5 and 3000000000 do not.
    const double d = value.toDouble();
    if (!std::isfinite(d) || std::trunc(d) != d || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(d);
}

} // namespace

Expected<ServerResponse, QString> ServerResponse::fromJson(const QJsonObject &json)
{
    ServerResponse r;
    const QJsonValue status = json.value(u"statusCode"_s);
    // A null code is treated like a missing one: the envelope is read, but it is not a success.
    if (!status.isUndefined() && !status.isNull()) {
        r._statusCode = asInteger(status);
        if (!r._statusCode)
            return unexpected(u"\"statusCode\" is not an integer"_s);
    }
    // Judged by the code inside the body, not by the HTTP status of the reply.
    r._isSuccess = r._statusCode && *r._statusCode >= 200 && *r._statusCode <= 299;
    r._data = json.value(u"data"_s);
    const QJsonValue message = json.value(u"message"_s);
    r._message = message.isString() ? message.toString() : u"Response received"_s;
    const QJsonValue error = json.value(u"error"_s);
    r._error = error.isString() ? error.toString() : u" Please try again"_s;
    r._json = json;
    return r;
}

std::optional<QString> ServerResponse::serverMessage() const
{
    // Trimming serves only the blank test; the text is returned with its spaces.
    const QJsonValue message = _json.value(u"message"_s);
    if (!message.isString() || message.toString().trimmed().isEmpty())
        return std::nullopt;
    return message.toString();
}

bool ServerResponse::operator==(const ServerResponse &other) const
{
    // The data value is left out because fromJson takes it from the same object that is compared
    // here.
    return _json == other._json && _message == other._message && _error == other._error &&
           _isSuccess == other._isSuccess && _statusCode == other._statusCode;
}

} // namespace osvara::core
