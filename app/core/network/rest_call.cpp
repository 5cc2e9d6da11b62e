/*
 * Completes a repository call for a service: guarded hands a good outcome on unchanged and sends a
 * failure through mapFailure. A failed request whose reply holds an envelope becomes a value
 * again, so a successful CallResult can still contain a ServerResponse that reports an error.
 */
#include "core/network/rest_call.h"

#include "core/network/handle_error.h"

using namespace Qt::StringLiterals;

namespace osvara::core::rest {

QString errorLine(const QString &what)
{
    return u" Error "_s + what + u" ::::=====> "_s;
}

Expected<ServerResponse, QentAppException> mapFailure(const RestFailure &failure, const QentLogger &logger,
                                                      const CallGuard &guard)
{
    // Returns before the logging below, so a failure without an HTTP error leaves no line here.
    if (!failure.httpError)
        return unexpected(failure.other);
    if (!guard.errorPrefix.isEmpty()) {
        const QString line = guard.errorPrefix + failure.httpError->message;
        if (guard.errorAtInfo)
            logger.info(line);
        else
            logger.error(line);
    }
    return QentAppException::handleError(*failure.httpError, guard.operation, guard.endpoint);
}

Future<CallResult> guarded(Future<EnvelopeOutcome> call, QentLogger logger, CallGuard guard)
{
    // The callback owns the logger and the guard, because it can run after guarded has returned.
    return call.then(
        nullptr,
        [logger = std::move(logger), guard = std::move(guard)](const EnvelopeOutcome &outcome) -> CallResult {
            // The value may be an empty optional, for a reply without a body, and is passed on as
            // such.
            if (outcome)
                return outcome.value();
            auto mapped = mapFailure(outcome.error(), logger, guard);
            if (!mapped)
                return unexpected(mapped.error());
            return std::optional<ServerResponse>(mapped.value());
        });
}

} // namespace osvara::core::rest
