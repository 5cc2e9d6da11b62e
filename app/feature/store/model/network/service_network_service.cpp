#include "feature/store/model/network/service_network_service.h"

#include "core/network/handle_error.h"
#include "feature/chat/model/json_text.h"

#include <QElapsedTimer>

using namespace Qt::StringLiterals;
using namespace osvara::core;

namespace osvara::store {
namespace {

const QString arrow = u" ::::====> "_s;

QString errorLine(const QString &what)
{
    return u" Error "_s + what + u" ::::=====> "_s;
}

// The transport failure as the operation's result: the error reply's envelope, or the exception.
StoreResult mapFailure(const HttpError &error)
{
    auto mapped = QentAppException::handleError(error);
    if (!mapped)
        return unexpected(mapped.error());
    JsonObject body;
    if (error.response) {
        auto parsed = chat::JsonText::parse(error.response->body);
        if (parsed && parsed.value().isMap())
            body = parsed.value().toMap();
    }
    return std::optional<StoreResponse>(StoreResponse(mapped.value(), body));
}

// Maps the outcome; line receives the transport failure's message when there is one.
StoreResult resultOf(const StoreOutcome &outcome, const std::function<void(const QString &)> &line)
{
    if (outcome)
        return outcome.value();
    const chat::RestFailure &failure = outcome.error();
    if (!failure.httpError)
        return unexpected(failure.other);
    if (line)
        line(failure.httpError->message);
    return mapFailure(*failure.httpError);
}

} // namespace

ServiceNetworkService::ServiceNetworkService(std::shared_ptr<ServiceNetworkRepository> repository)
    : _logger(QentLogger::load(u"ServiceNetworkService"_s)), _repository(std::move(repository))
{}

Future<StoreResult> ServiceNetworkService::guarded(Future<StoreOutcome> call, QString errorPrefix) const
{
    const QentLogger logger = _logger;
    return call.then(nullptr, [logger, errorPrefix](const StoreOutcome &outcome) {
        std::function<void(const QString &)> line;
        if (!errorPrefix.isEmpty())
            line = [&](const QString &message) { logger.error(errorPrefix + message); };
        return resultOf(outcome, line);
    });
}

Future<StoreResult> ServiceNetworkService::getCatalog()
{
    _logger.info(arrow + u"fetching service catalog (category="_s + u"all"_s + u")"_s);
    return guarded(_repository->getCatalog(), errorLine(u"fetching service catalog"_s));
}

Future<StoreResult> ServiceNetworkService::getPack(const QString &packId, bool liveInventory)
{
    const QString id = packId.trimmed();
    const QString mode = liveInventory ? u"live"_s : u"passive"_s;
    const QString key = id + u':' + mode;
    if (const auto pending = _inFlight->constFind(key); pending != _inFlight->constEnd())
        return pending->result;

    // The load is recorded before it starts, so that a reply that is ready at once still leaves.
    Promise<StoreResult> shared;
    const quint64 serial = ++_loadSerial;
    _inFlight->insert(key, PendingLoad{serial, shared.future()});

    auto stopwatch = std::make_shared<QElapsedTimer>();
    stopwatch->start();
    const QentLogger logger = _logger;
    std::weak_ptr<QHash<QString, PendingLoad>> inFlight = _inFlight;
    _repository->getPack(id, liveInventory).onFinished(nullptr, [=](const StoreOutcome &outcome) {
        const QString elapsed = QString::number(stopwatch->elapsed());
        StoreResult result = resultOf(outcome, [&](const QString &message) {
            logger.error(u" Error fetching Agent detail pack="_s + id + u" durationMs="_s + elapsed +
                         u": "_s + message);
        });
        if (outcome)
            logger.info(u" Agent detail fetched pack="_s + id + u" inventory="_s + mode + u" durationMs="_s +
                        elapsed);
        if (auto map = inFlight.lock()) {
            if (const auto it = map->constFind(key); it != map->constEnd() && it->serial == serial)
                map->remove(key);
        }
        shared.resolve(std::move(result));
    });
    return shared.future();
}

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

Future<StoreResult> ServiceNetworkService::enablePack(const QString &packId)
{
    _logger.info(arrow + u"enabling service pack: "_s + packId);
    return guarded(_repository->enablePack(packId), errorLine(u"enabling service pack"_s));
}

Future<StoreResult> ServiceNetworkService::syncPack(const QString &packId)
{
    _logger.info(arrow + u"syncing service pack: "_s + packId);
    return guarded(_repository->syncPack(packId), errorLine(u"syncing service pack"_s));
}

Future<StoreResult> ServiceNetworkService::disablePack(const QString &packId)
{
    _logger.info(arrow + u"disabling service pack: "_s + packId);
    return guarded(_repository->disablePack(packId), errorLine(u"disabling service pack"_s));
}

Future<StoreResult> ServiceNetworkService::updatePack(const QString &packId)
{
    _logger.info(arrow + u"updating service pack: "_s + packId);
    return guarded(_repository->updatePack(packId), errorLine(u"updating service pack"_s));
}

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
    _logger.info(arrow + u"provider action service pack="_s + packId + u" provider="_s + providerId +
                 u" action="_s + action);
    return guarded(_repository->providerAction(action, packId, providerId),
                   errorLine(u"provider action service pack"_s));
}

Future<StoreResult> ServiceNetworkService::finalizeGoogleWorkspace(const GoogleWorkspaceFinalize &args)
{
    _logger.info(arrow + u"finalize google workspace auth session="_s + args.authSessionId);
    return guarded(_repository->finalizeGoogleWorkspace(args),
                   errorLine(u"finalize google workspace auth"_s));
}

} // namespace osvara::store
