/*
 * Puts logging and failure mapping around the repository's calls. Most methods write a request
 * line where they have one, start the call and let guarded turn its outcome into a result through
 * resultOf. getPack does this by itself, because it also shares one running load between callers
 * who ask for the same pack and inventory mode. That sharing rests on the in-flight map and the
 * load serial, the state that changes between calls.
 */
#include "feature/store/model/network/service_network_service.h"

#include "core/json/json_text.h"
#include "core/network/rest_call.h"

#include <QElapsedTimer>

using namespace Qt::StringLiterals;
using namespace osvara::core;

namespace osvara::store {
namespace {

// The failure as the operation's result: the error reply's envelope with its body, or the exception.
StoreResult resultOf(const StoreOutcome &outcome, const QentLogger &logger, const rest::CallGuard &guard)
{
    // A success passes through unchanged, including one without a response.
    if (outcome)
        return outcome.value();
    const RestFailure &failure = outcome.error();
    // The mapping gives either an envelope to return as a normal result or an exception to pass on
    // as the error. Callers can therefore get a response for a call that failed.
    auto mapped = rest::mapFailure(failure, logger, guard);
    if (!mapped)
        return unexpected(mapped.error());
    JsonObject body;
    // The error reply's body is parsed again to go along with the envelope. It stays an empty
    // object when there was no reply, or when the reply is not a JSON object.
    if (failure.httpError && failure.httpError->response) {
        auto parsed = JsonText::parse(failure.httpError->response->body);
        if (parsed && parsed.value().isMap())
            body = parsed.value().toMap();
    }
    return std::optional<StoreResponse>(StoreResponse(mapped.value(), body));
}

} // namespace

ServiceNetworkService::ServiceNetworkService(std::shared_ptr<ServiceNetworkRepository> repository)
    : _logger(QentLogger::load(u"ServiceNetworkService"_s)), _repository(std::move(repository))
{}

// Expects a call that has already been started, so a request line must be logged before the
// repository method is called.
Future<StoreResult> ServiceNetworkService::guarded(Future<StoreOutcome> call, QString errorPrefix) const
{
    // The logger is copied and the prefix moved into the callback, so the callback does not use
    // this service object when the reply arrives.
    return call.then(nullptr, [logger = _logger, guard = rest::CallGuard{std::move(errorPrefix)}](
                                  const StoreOutcome &outcome) { return resultOf(outcome, logger, guard); });
}

Future<StoreResult> ServiceNetworkService::getCatalog()
{
    _logger.info(rest::requestArrow + u"fetching service catalog (category="_s + u"all"_s + u")"_s);
    return guarded(_repository->getCatalog(), rest::errorLine(u"fetching service catalog"_s));
}

// Callers asking for the same pack while a load is running get that load's future, so one request
// serves them all. Finished results are not kept: the next call after the reply loads again.
Future<StoreResult> ServiceNetworkService::getPack(const QString &packId, bool liveInventory)
{
    const QString id = packId.trimmed();
    const QString mode = liveInventory ? u"live"_s : u"passive"_s;
    // The mode is part of the key, since the two replies may differ: "mail:live" and
    // "mail:passive" load separately. The id is trimmed first, so " mail" and "mail" share a load.
    const QString key = id + u':' + mode;
    if (const auto pending = _inFlight->constFind(key); pending != _inFlight->constEnd())
        return pending->result;

    // The load is recorded before it starts, so that a reply that is ready at once still leaves.
    Promise<StoreResult> shared;
    // The serial tells this load from a later one under the same key.
    const quint64 serial = ++_loadSerial;
    _inFlight->insert(key, PendingLoad{serial, shared.future()});

    auto stopwatch = std::make_shared<QElapsedTimer>();
    stopwatch->start();
    const QentLogger logger = _logger;
    // Held weakly so that a pending request does not keep the map alive. The callback copies what
    // it needs and does not touch the service.
    std::weak_ptr<QHash<QString, PendingLoad>> inFlight = _inFlight;
    _repository->getPack(id, liveInventory).onFinished(nullptr, [=](const StoreOutcome &outcome) {
        // Read once, so the time covers the request alone and not the mapping of its result.
        const QString elapsed = QString::number(stopwatch->elapsed());
        StoreResult result = resultOf(outcome, logger,
                                      rest::CallGuard{u" Error fetching Agent detail pack="_s + id +
                                                      u" durationMs="_s + elapsed + u": "_s});
        // Written only for a real success; a failure that was mapped to an envelope does not count
        // as fetched.
        if (outcome)
            logger.info(u" Agent detail fetched pack="_s + id + u" inventory="_s + mode + u" durationMs="_s +
                        elapsed);
        if (auto map = inFlight.lock()) {
            // The entry is removed only if it is still this load's own, so a newer load under the
            // key would stay recorded.
            if (const auto it = map->constFind(key); it != map->constEnd() && it->serial == serial)
                map->remove(key);
        }
        // Resolved after the entry is gone, so a waiter that asks again from its callback starts a
        // new load instead of getting this finished one. It runs even when the map no longer
        // exists, so waiters still get their result.
        shared.resolve(std::move(result));
    });
    return shared.future();
}

// The review and rating prompt calls write no request line of their own and pass an empty error
// prefix; their failures are still mapped by resultOf.
Future<StoreResult> ServiceNetworkService::getAgentReviews(const QString &packId,
                                                           const std::optional<QString> &cursor)
{
    return guarded(_repository->getAgentReviews(packId, cursor), {});
}

Future<StoreResult> ServiceNetworkService::saveAgentReview(const QString &packId, int rating,
                                                           const std::optional<QString> &text)
{
    return guarded(_repository->saveAgentReview(packId, rating, text), {});
}

Future<StoreResult> ServiceNetworkService::deleteAgentReview(const QString &packId)
{
    return guarded(_repository->deleteAgentReview(packId), {});
}

Future<StoreResult> ServiceNetworkService::reportAgentReview(const QString &packId, const QString &reviewId,
                                                             const QString &reason)
{
    return guarded(_repository->reportAgentReview(packId, reviewId, reason), {});
}

Future<StoreResult> ServiceNetworkService::markRatingPromptShown(const QString &packId)
{
    return guarded(_repository->markRatingPromptShown(packId), {});
}

// Enable, sync, disable and update share one pattern: the request line names the pack, and the
// error prefix repeats the same words, so the two can be matched in the log. The id is used as
// given, not trimmed as in getPack.
Future<StoreResult> ServiceNetworkService::enablePack(const QString &packId)
{
    _logger.info(rest::requestArrow + u"enabling service pack: "_s + packId);
    return guarded(_repository->enablePack(packId), rest::errorLine(u"enabling service pack"_s));
}

Future<StoreResult> ServiceNetworkService::syncPack(const QString &packId)
{
    _logger.info(rest::requestArrow + u"syncing service pack: "_s + packId);
    return guarded(_repository->syncPack(packId), rest::errorLine(u"syncing service pack"_s));
}

Future<StoreResult> ServiceNetworkService::disablePack(const QString &packId)
{
    _logger.info(rest::requestArrow + u"disabling service pack: "_s + packId);
    return guarded(_repository->disablePack(packId), rest::errorLine(u"disabling service pack"_s));
}

Future<StoreResult> ServiceNetworkService::updatePack(const QString &packId)
{
    _logger.info(rest::requestArrow + u"updating service pack: "_s + packId);
    return guarded(_repository->updatePack(packId), rest::errorLine(u"updating service pack"_s));
}

// Unlike the four pack calls above, this one logs no request line and has an empty error prefix,
// as do the three operation calls below.
Future<StoreResult> ServiceNetworkService::rollbackPack(const QString &packId)
{
    return guarded(_repository->rollbackPack(packId), {});
}

Future<StoreResult> ServiceNetworkService::getOperation(const QString &operationId)
{
    return guarded(_repository->getOperation(operationId), {});
}

Future<StoreResult> ServiceNetworkService::getCurrentOperation(const QString &packId)
{
    return guarded(_repository->getCurrentOperation(packId), {});
}

Future<StoreResult> ServiceNetworkService::cancelOperation(const QString &operationId)
{
    return guarded(_repository->cancelOperation(operationId), {});
}

Future<StoreResult> ServiceNetworkService::providerAction(const QString &action, const QString &packId,
                                                          const QString &providerId)
{
    // Pack, provider and action are all in the request line because the error prefix names none of
    // them.
    _logger.info(rest::requestArrow + u"provider action service pack="_s + packId + u" provider="_s +
                 providerId + u" action="_s + action);
    return guarded(_repository->providerAction(action, packId, providerId),
                   rest::errorLine(u"provider action service pack"_s));
}

Future<StoreResult> ServiceNetworkService::finalizeGoogleWorkspace(const GoogleWorkspaceFinalize &args)
{
    // Only the session id goes into this line; the server code, the tokens and the email are left
    // out and must stay out of the log.
    _logger.info(rest::requestArrow + u"finalize google workspace auth session="_s + args.authSessionId);
    return guarded(_repository->finalizeGoogleWorkspace(args),
                   rest::errorLine(u"finalize google workspace auth"_s));
}

} // namespace osvara::store
