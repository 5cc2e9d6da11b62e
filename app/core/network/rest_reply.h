#pragma once
// Reading the replies of the chat's REST client: the envelope, the flattened list replies and
// the cursor rule. The repository catches nothing, so a failure keeps its kind.
#include "core/async/expected.h"
#include "core/exception/qent_app_exception.h"
#include "core/http/http_types.h"
#include "core/json/json_value.h"
#include "core/network/server_response.h"

#include <QJsonObject>
#include <QStringList>
#include <QUrlQuery>
#include <optional>

namespace osvara::core {

// A failed repository call: an HTTP client error (a failed status, a time-out, a connection
// failure, a cancelled request) or anything else (an unreadable reply, a refused path id).
struct RestFailure {
    std::optional<core::HttpError> httpError;
    core::QentAppException other;

    static RestFailure http(core::HttpError error);
    static RestFailure invalid(const QString &reason, const QString &endpoint);
};

template <typename T> using RestOutcome = core::Expected<T, RestFailure>;
// An envelope, or none when the reply had no body.
using EnvelopeOutcome = RestOutcome<std::optional<core::ServerResponse>>;

namespace rest {

// The category of failures that are neither transport nor status failures.
inline const QString invalidResponseCategory = QStringLiteral("invalid_response");
inline const QString invalidRequestCategory = QStringLiteral("invalid_request");

// Adds "cursor" only when the cursor is present and not blank, trimmed.
void applyCursor(QUrlQuery &query, const std::optional<QString> &cursor);

// The decoded body as an object: none for an empty body; a failure for a body that is not an object.
RestOutcome<std::optional<QJsonObject>> bodyObject(const core::HttpResponse &response);

// The reply read unchanged into the envelope (none without a body).
EnvelopeOutcome envelope(const core::HttpResult &result);

// A list reply: when "data" is an object whose listKey holds a list, "data" becomes that list and
// each of liftKeys moves to the top level (null when absent). Otherwise the body is unchanged.
QJsonObject flattenList(QJsonObject body, const QString &listKey, const QStringList &liftKeys);
EnvelopeOutcome flattenedEnvelope(const core::HttpResult &result, const QString &listKey,
                                  const QStringList &liftKeys);

// A history reply: when "data" is an object, "data" becomes its "timeline" rows that are objects
// (absent or null: none) and "nextCursor" is lifted. A "timeline" that is not a list fails.
core::Expected<QJsonObject, QString> flattenHistory(QJsonObject body);
EnvelopeOutcome historyEnvelope(const core::HttpResult &result);

// The reply data of the upload calls: "data" when it is an object, else the body (empty without
// one), read from the body's text so that integers and reals stay apart.
RestOutcome<JsonObject> replyData(const core::HttpResult &result);
// The decoded body as the chat's JSON object: none for an empty body; a failure when it is not an object.
RestOutcome<std::optional<JsonObject>> bodyRecord(const core::HttpResult &result);

} // namespace rest
} // namespace osvara::core
