#pragma once
// Mapping failed requests of the HTTP client to the REST envelope or to QentAppException.
#include "core/async/expected.h"
#include "core/exception/qent_app_exception.h"
#include "core/http/http_types.h"
#include "core/network/server_response.h"

#include <QString>

namespace osvara::core {

// The user-facing text for a kind of transport failure.
QString handleExceptionError(HttpErrorKind kind);

// "http_<status>" when the server answered, else "timeout", "bad_certificate", "bad_response",
// "cancelled", "network" or "unknown" by the kind of failure.
QString categoryForTransportError(const HttpError &error);

// The envelope of a finished request: a success reads its JSON object body (a body that is not an
// envelope fails with category "invalid_response"); a failure goes through QentAppException::handleError.
[[nodiscard]] Expected<ServerResponse, QentAppException>
readServerResponse(const HttpResult &result, const QString &operation = {}, const QString &endpoint = {});

} // namespace osvara::core
