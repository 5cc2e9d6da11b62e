/*
 * Turns the outcome of an HTTP request into a ServerResponse or a QentAppException.
 * readServerResponse reads the envelope of a finished request itself and passes a failed one to
 * QentAppException::handleError. There, apart from status 500, an envelope in the error reply
 * comes before the fixed texts chosen by the kind of failure. Each exception built here carries a
 * category and a fingerprint beside its message.
 */
#include "core/network/handle_error.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace osvara::core {
namespace {

const QString invalidResponseMessage = u"Error occured please try again"_s;
const QString invalidResponseCategory = u"invalid_response"_s;

// A code of zero or below counts as no answer, so callers fall back to the kind of failure.
std::optional<int> statusOf(const HttpError &error)
{
    if (error.response && error.response->statusCode > 0)
        return error.response->statusCode;
    return std::nullopt;
}

// Operation " load ", status 404 and category "http_404" give "{{ default }}", "load", "404",
// "http_404". A blank operation or an absent status adds no entry, so the list can be as short as
// two.
QStringList fingerprintFor(const QString &operation, std::optional<int> status, const QString &category)
{
    QStringList fingerprint{u"{{ default }}"_s};
    if (!operation.trimmed().isEmpty())
        fingerprint << operation.trimmed();
    if (status)
        fingerprint << QString::number(*status);
    fingerprint << category;
    return fingerprint;
}

} // namespace

QString handleExceptionError(HttpErrorKind kind)
{
    switch (kind) {
    case HttpErrorKind::connectionTimeout:
        return u"Please check your internet connection."_s;
    case HttpErrorKind::sendTimeout:
    case HttpErrorKind::receiveTimeout:
        return u"Stayed Long - Please check your network"_s;
    case HttpErrorKind::badCertificate:
        return u"Please Try again"_s;
    case HttpErrorKind::badResponse:
        return u"sorry its our fault, please try again later."_s;
    case HttpErrorKind::cancel:
        return u"please try again"_s;
    case HttpErrorKind::connectionError:
        return u"Please check your internet connection."_s;
    case HttpErrorKind::unknown:
        break;
    }
    // Stands after the switch, without a default label, so that a compiler can still warn about an
    // enumerator that has no case.
    return u"Oops! Something went wrong, please try again later."_s;
}

QString categoryForTransportError(const HttpError &error)
{
    // The status wins over the kind: a badResponse with status 404 gives "http_404", and
    // "bad_response" remains for one without a usable status.
    if (const auto status = statusOf(error))
        return u"http_"_s + QString::number(*status);
    switch (error.kind) {
    case HttpErrorKind::connectionTimeout:
    case HttpErrorKind::sendTimeout:
    case HttpErrorKind::receiveTimeout:
        return u"timeout"_s;
    case HttpErrorKind::badCertificate:
        return u"bad_certificate"_s;
    case HttpErrorKind::badResponse:
        return u"bad_response"_s;
    case HttpErrorKind::cancel:
        return u"cancelled"_s;
    case HttpErrorKind::connectionError:
        return u"network"_s;
    case HttpErrorKind::unknown:
        break;
    }
    return u"unknown"_s;
}

Expected<ServerResponse, QentAppException>
QentAppException::handleError(const HttpError &error, const QString &operation, const QString &endpoint)
{
    const std::optional<int> status = statusOf(error);
    const QString category = categoryForTransportError(error);
    const QStringList fingerprint = fingerprintFor(operation, status, category);

    QString message;
    // Tested before the body, so a 500 fails even when it carries a readable envelope. Other
    // codes, 503 among them, go on to the envelope branch.
    if (status == 500) {
        // The body of a server fault is not shown to the user.
        message = handleExceptionError(HttpErrorKind::badResponse);
    } else if (error.response && error.response->data.isObject()) {
        // A readable envelope is returned as a value although the request failed, so callers have
        // to look at isSuccess as well. A 422 reply with {"statusCode": 422, "message": "Taken"}
        // arrives as a ServerResponse with that message.
        auto envelope = ServerResponse::fromJson(error.response->data.toObject());
        if (envelope)
            return envelope.value();
        QentAppException invalid;
        invalid.message = invalidResponseMessage;
        invalid.operation = operation;
        invalid.endpoint = endpoint;
        invalid.statusCode = status;
        invalid.category = invalidResponseCategory;
        invalid.fingerprint = fingerprint;
        return unexpected(invalid);
    } else {
        // Reached without a reply, or with a body that is not a JSON object, such as a list; the
        // text then depends on the kind alone.
        message = handleExceptionError(error.kind);
    }

    QentAppException failure;
    failure.message = message;
    failure.operation = operation;
    // The request's own path stands in when the caller names no endpoint.
    failure.endpoint = endpoint.isEmpty() ? error.request.path : endpoint;
    failure.statusCode = status;
    failure.category = category;
    failure.fingerprint = fingerprint;
    return unexpected(failure);
}

Expected<ServerResponse, QentAppException>
readServerResponse(const HttpResult &result, const QString &operation, const QString &endpoint)
{
    if (!result)
        return QentAppException::handleError(result.error(), operation, endpoint);
    const HttpResponse &response = *result;
    if (response.data.isObject()) {
        // An unreadable envelope falls through to the same failure as a body that is not an
        // object; the reason given by fromJson is dropped.
        if (auto envelope = ServerResponse::fromJson(response.data.toObject()))
            return envelope.value();
    }
    QentAppException invalid;
    invalid.message = invalidResponseMessage;
    invalid.operation = operation;
    invalid.endpoint = endpoint.isEmpty() ? response.request.path : endpoint;
    invalid.statusCode = response.statusCode > 0 ? std::optional<int>(response.statusCode) : std::nullopt;
    invalid.category = invalidResponseCategory;
    // Uses the status set two steps above, so it has to come after that assignment.
    invalid.fingerprint = fingerprintFor(operation, invalid.statusCode, invalidResponseCategory);
    return unexpected(invalid);
}

} // namespace osvara::core
