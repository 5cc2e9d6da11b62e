/*
 * Keeps the agent catalog of the current user and updates it from the stored copy, the backend,
 * Discover payloads and socket events. The entry points that load or look up call
 * synchronizeOwner() first, which empties everything when the user has changed. At most one
 * refresh is registered as running; a change of owner or an invalidation meanwhile outdates it
 * through _refreshGeneration and queues another, which startRefresh() launches when the first
 * ends. Each change copies the state, edits the copy and hands it to setState(). Enable operations
 * reported by the socket are tracked as pending pack ids until they end or a refresh shows their
 * outcome.
 */
#include "feature/store/controller/mini_app_catalog_controller.h"

#include "core/json/json_text.h"
#include "core/socketio/client_socket_service.h"
#include "core/storage/key_value_access.h"
#include "feature/store/model/parsed_catalog.h"
#include "feature/store/model/saas_pack_operation.h"
#include "feature/store/model/store_keys.h"

using namespace Qt::StringLiterals;
using namespace osvara::core;

namespace osvara::store {
namespace {

const QString handlerName = u"miniAppCatalog"_s;

// A missing or mistyped list is cached as an empty one.
JsonValue listOrEmpty(const JsonValue &value)
{
    return value.isArray() ? value : JsonValue(JsonArray());
}

QString normalized(const QString &text)
{
    return text.trimmed().toLower();
}

// Replaces only the catalog's content; the freshness flags, the pending ids and the error are left
// to the caller.
void applyParsed(MiniAppCatalogState &state, const ParsedCatalog &parsed)
{
    state.packs = parsed.packs();
    state.categories = parsed.categories();
    state.storefront = parsed.storefront();
}

} // namespace

MiniAppCatalogController::MiniAppCatalogController(Services services, QObject *parent)
    : QObject(parent), _services(std::move(services))
{
    if (!_services.now)
        _services.now = [] { return QDateTime::currentDateTime(); };
    if (!_services.readCache)
        _services.readCache = KeyValueAccess::app().read;
    if (!_services.writeCache)
        _services.writeCache = KeyValueAccess::app().write;
    // Noted at construction, so the first synchronizeOwner() reports a change only if the user has
    // really changed since.
    _ownerUserId = currentUserId();
    _socket = _services.socket;
    if (_socket) {
        // The same receiver and handler name are passed to offSocketEvent() in dispose(), so both
        // calls must keep using handlerName.
        _socket->onSocketEvent(keys::operationUpdatedEvent, this, handlerName,
                               [this](const QJsonValue &payload) { handleOperationUpdate(payload); });
    }
}

MiniAppCatalogController::~MiniAppCatalogController()
{
    dispose();
}

QString MiniAppCatalogController::currentUserId() const
{
    return _services.userId ? _services.userId().trimmed() : QString();
}

// Built from the noted owner, not from the current user, so callers synchronize first. Nobody
// signed in has an entry of their own.
QString MiniAppCatalogController::cacheKey() const
{
    return keys::catalogCachePrefix + u':' + (_ownerUserId.isEmpty() ? keys::anonymousOwner : _ownerUserId);
}

void MiniAppCatalogController::setState(MiniAppCatalogState next)
{
    _state = std::move(next);
    emit stateChanged();
}

// Returns true when the user changed. The new owner starts with an empty state, an unread cache
// and no back-off; the raised generation makes a running refresh drop its reply, and the queue
// flag has another one follow it.
bool MiniAppCatalogController::synchronizeOwner()
{
    const QString userId = currentUserId();
    if (userId == _ownerUserId)
        return false;
    _ownerUserId = userId;
    _hydrated = false;
    _retryAfter.reset();
    ++_refreshGeneration;
    _refreshQueued = _inFlightRefresh.has_value();
    setState(MiniAppCatalogState{});
    return true;
}

void MiniAppCatalogController::hydrateFromCache()
{
    if (_hydrated)
        return;
    // Set before the read, so a missing or unreadable entry is not tried again for this owner.
    _hydrated = true;
    const auto stored = _services.readCache(cacheKey());
    if (!stored || stored->trimmed().isEmpty())
        return;
    const auto decoded = core::JsonText::parse(stored->toUtf8());
    if (!decoded || !decoded.value().isMap())
        return;
    const auto parsed = ParsedCatalog::fromJson(decoded.value().toMap());
    if (!parsed || parsed.value().packs().isEmpty())
        return;
    MiniAppCatalogState next = _state;
    applyParsed(next, parsed.value());
    // Cached packs are shown but not counted as fresh, so ensureLoaded() still asks the backend.
    next.isFresh = false;
    next.hydratedFromCache = true;
    setState(std::move(next));
}

// With nothing running it starts a refresh, and with one running for the same owner it shares that
// one's future. If the owner has just changed, the running one is of no use, so the caller waits
// for the queued one instead.
Future<Done> MiniAppCatalogController::refresh()
{
    const bool ownerChanged = synchronizeOwner();
    if (!_inFlightRefresh)
        return startRefresh();
    if (!ownerChanged)
        return _inFlightRefresh->done;
    ++_refreshGeneration;
    _refreshQueued = true;
    return waitForQueuedRefresh(_inFlightRefresh->done);
}

Future<Done> MiniAppCatalogController::startRefresh()
{
    // The generation decides whether a reply may still be applied, the serial which run owns
    // _inFlightRefresh. A run with generation 1 and serial 1 that is invalidated sees generation 2
    // and drops its reply, but its serial still matches, so it clears the entry and starts the
    // queued run with generation 3 and serial 2.
    const quint64 generation = ++_refreshGeneration;
    const quint64 serial = ++_refreshSerial;
    Promise<Done> done;
    // Registered before performRefresh(), which emits stateChanged: a listener that calls
    // refresh() then joins this run instead of starting a second.
    _inFlightRefresh = InFlight{serial, done.future()};
    performRefresh(generation).onFinished(this, [this, serial, done](const Done &) {
        if (_inFlightRefresh && _inFlightRefresh->serial == serial) {
            _inFlightRefresh.reset();
            if (_refreshQueued && !_disposed) {
                _refreshQueued = false;
                (void)refresh();
            }
        }
        // Resolved after the queued run has started, because waitForQueuedRefresh() looks for that
        // run in _inFlightRefresh.
        done.resolve(Done{});
    });
    return done.future();
}

// Waits for the running refresh and then for the one that took its place, or finishes at once if
// none did.
Future<Done> MiniAppCatalogController::waitForQueuedRefresh(Future<Done> running)
{
    return running.then(this, [this](const Done &) -> Future<Done> {
        if (_inFlightRefresh)
            return _inFlightRefresh->done;
        return Future<Done>::ready(Done{});
    });
}

Future<Done> MiniAppCatalogController::performRefresh(quint64 generation)
{
    // Stored packs are put in place before the request goes out, so there is something to show
    // while it runs.
    hydrateFromCache();
    // The cache is written under the owner the refresh started for.
    const QString key = cacheKey();
    MiniAppCatalogState next = _state;
    next.isRefreshing = true;
    next.errorMessage.reset();
    setState(std::move(next));
    if (!_services.service) {
        failRefresh();
        return Future<Done>::ready(Done{});
    }
    return _services.service->getCatalog().then(this, [this, generation, key](const StoreResult &reply) {
        // An outdated reply is dropped whether it succeeded or not, so an outdated failure sets no
        // back-off either.
        if (generation != _refreshGeneration)
            return;
        applyCatalogReply(reply, key);
    });
}

// The packs already shown stay. The back-off set here holds back ensureLoaded() only; refresh()
// and invalidateAndRefresh() ask again regardless.
void MiniAppCatalogController::failRefresh()
{
    _retryAfter = _services.now().addSecs(retryAfterSeconds);
    MiniAppCatalogState next = _state;
    next.isRefreshing = false;
    next.isFresh = false;
    next.errorMessage = keys::catalogRefreshFailed;
    setState(std::move(next));
}

void MiniAppCatalogController::applyCatalogReply(const StoreResult &reply, const QString &key)
{
    // A failed request, a reply without content and one that reports no success are treated alike.
    if (!reply || !reply.value() || !reply.value()->isSuccess()) {
        failRefresh();
        return;
    }
    const JsonObject payload = reply.value()->payload();
    const auto parsed = ParsedCatalog::fromJson(payload);
    if (!parsed) {
        failRefresh();
        return;
    }
    const QDateTime now = _services.now();
    _retryAfter.reset();

    // An id stays pending only while its pack is listed with neither an active nor a failed
    // runtime. With a, b and c pending, a active, b without either and c not listed, only b
    // remains.
    QStringList pending;
    for (const QString &id : _state.pendingEnablePackIds) {
        for (const ServicePack &pack : parsed.value().packs()) {
            if (pack.id() == id) {
                if (!pack.hasActiveRuntime() && !pack.hasFailedRuntime())
                    pending.append(id);
                break;
            }
        }
    }

    MiniAppCatalogState next = _state;
    applyParsed(next, parsed.value());
    next.isRefreshing = false;
    next.isFresh = true;
    next.pendingEnablePackIds = pending;
    next.lastSuccessfulRefresh = now;
    next.errorMessage.reset();
    setState(std::move(next));

    // The server's own JSON, so that the cache reads back through the same reader.
    JsonObject cache;
    cache.insert(u"cachedAt"_s, now.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s));
    cache.insert(u"catalog"_s, listOrEmpty(payload.value(u"catalog"_s)));
    cache.insert(u"categories"_s, listOrEmpty(payload.value(u"categories"_s)));
    const JsonValue storefront = payload.value(u"storefront"_s);
    // An absent storefront is written as an explicit null.
    cache.insert(u"storefront"_s, storefront.isUndefined() ? JsonValue(nullptr) : storefront);
    _services.writeCache(key, QString::fromUtf8(core::JsonText::serialize(cache)));
}

Future<Done> MiniAppCatalogController::invalidateAndRefresh()
{
    synchronizeOwner();
    MiniAppCatalogState next = _state;
    next.isFresh = false;
    setState(std::move(next));
    if (!_inFlightRefresh)
        return refresh();
    // The running request may have been sent before the change that led to this call, so its reply
    // is outdated and a new request is queued behind it.
    ++_refreshGeneration;
    _refreshQueued = true;
    return waitForQueuedRefresh(_inFlightRefresh->done);
}

Future<Done> MiniAppCatalogController::ensureLoaded()
{
    synchronizeOwner();
    hydrateFromCache();
    // The back-off has passed once the clock reaches _retryAfter, the exact moment included.
    const bool backOffPassed = !_retryAfter || !(_services.now() < *_retryAfter);
    if (!_state.isFresh && backOffPassed)
        return refresh();
    return Future<Done>::ready(Done{});
}

void MiniAppCatalogController::applyDiscoverCatalog(const JsonObject &payload, bool fresh)
{
    synchronizeOwner();
    JsonObject catalog;
    catalog.insert(u"catalog"_s, payload.value(u"catalog"_s));
    // Discover names this list "toolCategories"; it is renamed to the key the shared catalog
    // reader is given elsewhere.
    catalog.insert(u"categories"_s, payload.value(u"toolCategories"_s));
    catalog.insert(u"storefront"_s, payload.value(u"storefront"_s));
    const auto parsed = ParsedCatalog::fromJson(catalog);
    if (!parsed)
        return; // an unreadable payload leaves the catalog as it is
    MiniAppCatalogState next = _state;
    applyParsed(next, parsed.value());
    // A fresh Discover payload counts like a refresh, so ensureLoaded() sends no request of its
    // own after it.
    next.isFresh = fresh;
    next.isRefreshing = false;
    next.errorMessage.reset();
    if (fresh)
        next.lastSuccessfulRefresh = _services.now();
    else
        next.hydratedFromCache = true;
    setState(std::move(next));
}

// True means the pack was merged, false that there was nothing usable to merge: an empty id, no
// service, an unsuccessful reply or an unreadable pack. Only a failed request gives the error.
Future<Expected<bool, QentAppException>> MiniAppCatalogController::refreshPack(const QString &packId)
{
    using Result = Expected<bool, QentAppException>;
    const QString id = packId.trimmed();
    if (id.isEmpty() || !_services.service)
        return Future<Result>::ready(false);
    return _services.service->getPack(id, false).then(this, [this, id](const StoreResult &reply) -> Result {
        if (!reply)
            return unexpected(reply.error());
        if (!reply.value() || !reply.value()->isSuccess())
            return false;
        const JsonValue packJson = reply.value()->payload().value(u"pack"_s);
        if (!packJson.isMap())
            return false;
        auto pack = ServicePack::fromCatalogJson(packJson.toMap());
        if (!pack)
            return false;
        ServicePack merged = pack.value();
        // When the reply leaves out the store metrics, those of the loaded pack are carried over;
        // otherwise the merge would lose them.
        if (!packJson.toMap().contains(u"storeMetrics"_s)) {
            if (const auto previous = peekLoadedPack(id))
                merged = merged.withStoreMetrics(previous->storeMetrics());
        }
        mergePack(merged);
        return true;
    });
}

void MiniAppCatalogController::mergePack(const ServicePack &pack)
{
    MiniAppCatalogState next = _state;
    bool replaced = false;
    for (ServicePack &existing : next.packs) {
        if (existing.id() == pack.id()) {
            existing = pack;
            replaced = true;
            break;
        }
    }
    // A replaced pack keeps its position; an added one goes to the end, so the list is sorted by
    // name again.
    if (!replaced) {
        next.packs.append(pack);
        ParsedCatalog::sortByName(next.packs);
    }
    setState(std::move(next));
}

// May emit stateChanged, since it can reset the owner or read the cache. peekLoadedPack() changes
// nothing and sees only what is already loaded.
std::optional<ServicePack> MiniAppCatalogController::peekPack(const QString &packId)
{
    synchronizeOwner();
    hydrateFromCache();
    return peekLoadedPack(packId);
}

std::optional<ServicePack> MiniAppCatalogController::peekLoadedPack(const QString &packId) const
{
    // A const lookup cannot reset the state, so after a change of user it gives none rather than a
    // pack of the former owner.
    if (currentUserId() != _ownerUserId)
        return std::nullopt;
    const QString id = packId.trimmed();
    if (id.isEmpty())
        return std::nullopt;
    for (const ServicePack &pack : _state.packs) {
        if (pack.id() == id)
            return pack;
    }
    return std::nullopt;
}

void MiniAppCatalogController::markEnablePending(const QString &packId)
{
    const QString id = packId.trimmed();
    if (id.isEmpty() || _state.pendingEnablePackIds.contains(id))
        return;
    MiniAppCatalogState next = _state;
    next.pendingEnablePackIds.append(id);
    setState(std::move(next));
}

void MiniAppCatalogController::removePendingPack(const QString &packId)
{
    const QString id = packId.trimmed();
    if (id.isEmpty() || !_state.pendingEnablePackIds.contains(id))
        return;
    MiniAppCatalogState next = _state;
    next.pendingEnablePackIds.removeAll(id);
    setState(std::move(next));
}

// The pending mark goes only when the reload has ended, so after a successful one the pack's new
// data is in the state before the mark disappears.
void MiniAppCatalogController::refreshCompletedOperation(const QString &packId)
{
    const QString id = packId.trimmed();
    if (id.isEmpty())
        return;
    // A failed reload is ignored: the pack leaves the pending set anyway.
    refreshPack(id).onFinished(
        this, [this, id](const Expected<bool, QentAppException> &) { removePendingPack(id); });
}

void MiniAppCatalogController::handleOperationUpdate(const QJsonValue &payload)
{
    if (!payload.isObject())
        return;
    const JsonObject object = SaasPackOperation::eventObject(core::JsonText::fromQJsonValue(payload).toMap());
    const QString state = normalized(json::text(object.value(u"state"_s)));
    const QString kind = normalized(json::text(object.value(u"kind"_s)));
    const QString packId = json::trimmed(object.value(u"packId"_s));
    // Ready, failed and cancelled end an operation whatever its kind. Any other state counts as
    // still under way and marks the pack only for the enable kind. An empty pack id has no effect
    // in any branch.
    if (state == keys::operationReady) {
        refreshCompletedOperation(packId);
    } else if (state == keys::operationFailed || state == keys::operationCancelled) {
        removePendingPack(packId);
    } else if (!packId.isEmpty() && kind == keys::kindEnable) {
        markEnablePending(packId);
    }
}

void MiniAppCatalogController::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    // Makes a reply still on its way count as outdated, while _disposed keeps a queued refresh
    // from starting.
    ++_refreshGeneration;
    if (_socket)
        _socket->offSocketEvent(keys::operationUpdatedEvent, this, handlerName);
}

} // namespace osvara::store
