#pragma once
// The guarded REST call of the services: a repository call's outcome as the service's result, a
// failed request logged under the service's line and mapped to the server's error response.
#include "core/async/expected.h"
#include "core/async/future.h"
#include "core/exception/qent_app_exception.h"
#include "core/logging/qent_logger.h"
#include "core/network/rest_reply.h"
#include "core/network/server_response.h"

#include <QString>
#include <optional>

namespace osvara::core::rest {

// The mark in front of a request the services log.
inline const QString requestArrow = QStringLiteral(" ::::====> ");
// The line in front of a failed request's message: " Error <what> ::::=====> ".
QString errorLine(const QString &what);

// How a failed request is logged and mapped.
struct CallGuard {
    CallGuard(QString prefix = {}, QString op = {}, QString ep = {}, bool atInfo = false)
        : errorPrefix(std::move(prefix)), operation(std::move(op)), endpoint(std::move(ep)),
          errorAtInfo(atInfo)
    {}
    QString errorPrefix; // in front of the failure's message; empty: nothing is logged
    QString operation;   // handed to QentAppException::handleError with the endpoint
    QString endpoint;
    bool errorAtInfo = false; // an expected failure, logged at info rather than error
};

using CallResult = Expected<std::optional<ServerResponse>, QentAppException>;

// A failure without an HTTP error (an unreadable reply, a refused id) is its own error; an HTTP
// error is logged under the guard's prefix, then mapped by QentAppException::handleError: the
// server's error response, or the exception when the reply holds none.
Expected<ServerResponse, QentAppException> mapFailure(const RestFailure &failure, const QentLogger &logger,
                                                      const CallGuard &guard);

// The call's envelope, or its failure mapped as mapFailure does.
Future<CallResult> guarded(Future<EnvelopeOutcome> call, QentLogger logger, CallGuard guard);

} // namespace osvara::core::rest
