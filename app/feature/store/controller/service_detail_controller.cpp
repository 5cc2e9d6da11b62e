/*
 * Keeps one agent's page state and runs its actions against the backend. Loads fill in the pack
 * and pass it on to the shared catalog; actions go through _runAction, which turns a reply into a
 * started operation, a sign-in request, a failure or a reload. Operation news from action replies,
 * polling, the realtime event and the restore after a load meets in _setOperation, which decides
 * whether to poll on, stop or reload the pack. After construction the state changes through
 * setState, which dispose() turns into a no-op, so late replies change nothing.
 */
#include "feature/store/controller/service_detail_controller.h"

#include "core/json/json_text.h"
#include "feature/store/controller/mini_app_catalog_controller.h"
#include "feature/store/model/store_keys.h"

#include <QPointer>

using namespace Qt::StringLiterals;
using namespace osvara::core;

namespace osvara::store {
namespace {

const QString detailHandlerName = u"serviceDetail"_s;
// Typed empty values for change(), used where a text or the operation is to be named in the call
// but given no value.
const std::optional<QString> noText;
const std::optional<SaasPackOperation> noOperation;

QString normalizedStatus(const QString &text)
{
    return text.trimmed().toLower();
}

// A reply's payload: "data" when it is an object, else the reply's object.
JsonObject extractData(const StoreResponse &response)
{
    return response.payload();
}

// True when the request went through, a response is present and that response reports success.
// Callers rely on the first two checks when they dereference result.value() afterwards.
bool isSuccess(const StoreResult &result)
{
    return result.hasValue() && result.value() && result.value()->isSuccess();
}

// The text a failed action shows: the reply's message, unless it says nothing.
QString rejectionMessage(const std::optional<StoreResponse> &response)
{
    const QString message = response ? response->envelope().message().trimmed() : QString();
    // A blank message and the stock text "Response received" tell the user nothing about a
    // failure, so both give way to the general text.
    return message.isEmpty() || message == u"Response received"_s ? u"Request failed."_s : message;
}

QString exceptionMessage(const QentAppException &error)
{
    return error.message.trimmed().isEmpty() ? u"Request failed."_s : error.message;
}

std::optional<QString> optionalText(const JsonValue &value)
{
    return json::asText(value);
}

} // namespace

ServiceDetailController::ServiceDetailController(Services services, QString packId, QObject *parent)
    : QObject(parent), _services(std::move(services)), _packId(std::move(packId)),
      _logger(QentLogger::load(u"ServiceDetailController"_s))
{
    // Assigned directly rather than through setState, since nobody can be connected to
    // stateChanged during construction. This peek takes just what the catalog has loaded; loadPack
    // makes the second attempt, which may read the cache.
    if (_services.catalog)
        _state.pack = _services.catalog->peekLoadedPack(_packId);
    // The handler holds a bare this, so the subscription must not outlive the controller;
    // dispose() removes it, and the destructor calls dispose().
    if (_services.events)
        _services.events->subscribe(this, detailHandlerName,
                                    [this](const QJsonValue &payload) { onOperationEvent(payload); });
}

ServiceDetailController::~ServiceDetailController()
{
    dispose();
}

void ServiceDetailController::dispose()
{
    // The page may dispose early and the destructor then calls this again; the second call stops
    // here.
    if (_disposed)
        return;
    _cancelPoll();
    if (_services.events)
        _services.events->unsubscribe(this, detailHandlerName);
    _disposed = true;
}

void ServiceDetailController::setState(ServiceDetailUiState next)
{
    // Replies, timers and events can still arrive after dispose(); this check keeps them from
    // changing the state or emitting to a page that has gone.
    if (_disposed)
        return;
    _state = std::move(next);
    emit stateChanged();
}

void ServiceDetailController::change(const ServiceDetailUiState::Changes &changes)
{
    setState(_state.copyWith(changes));
}

std::optional<SaasPackOperation> ServiceDetailController::operationFromMap(const JsonValue &value)
{
    if (!value.isMap())
        return std::nullopt;
    SaasPackOperation operation = SaasPackOperation::fromJson(value.toMap());
    // Later steps match operations by id and by pack, and polling asks for the operation by its
    // id, so one that lacks either is treated as no operation.
    if (operation.operationId().trimmed().isEmpty() || operation.packId().trimmed().isEmpty())
        return std::nullopt;
    return operation;
}

Future<Done> ServiceDetailController::loadPack(bool liveInventory, bool restoreOperation, bool showLoading)
{
    if (_disposed)
        return Future<Done>::ready({});
    // Done before looking for a running load, so a caller that joins one also gets the cached pack
    // on screen while it waits.
    if (!_state.pack && _services.catalog) {
        if (auto cached = _services.catalog->peekPack(_packId))
            change({.pack = std::optional<ServicePack>(std::move(*cached))});
    }
    // A plain caller shares the running load, and its own restoreOperation and showLoading then
    // have no effect. A caller that wants live inventory can't settle for that result, so it waits
    // for the load to end and calls loadPack again. If another load has started by then, it waits
    // once more.
    if (_inFlightLoad) {
        if (!liveInventory)
            return _inFlightLoad->done;
        QPointer<ServiceDetailController> self(this);
        return _inFlightLoad->done.then(this, [self, restoreOperation, showLoading](const Done &) {
            return self ? self->loadPack(true, restoreOperation, showLoading) : Future<Done>::ready({});
        });
    }
    // The serial ties the in-flight entry to this load. Load 1 finishing may clear the entry only
    // while it still holds serial 1; if load 2 has taken its place, the entry stays and later
    // callers can still join it.
    const quint64 serial = ++_loadSerial;
    Future<Done> done = _loadPack(liveInventory, restoreOperation, showLoading);
    _inFlightLoad = InFlight{serial, done};
    QPointer<ServiceDetailController> self(this);
    return done.then(this, [self, serial](const Done &) {
        if (self && self->_inFlightLoad && self->_inFlightLoad->serial == serial)
            self->_inFlightLoad.reset();
    });
}

Future<Done> ServiceDetailController::checkRuntimeStatus()
{
    return loadPack(true, false, false);
}

Future<Done> ServiceDetailController::_loadPack(bool liveInventory, bool restoreOperation, bool showLoading)
{
    // Both values describe the moment before the request: the start time gives the logged
    // duration, and hadPack tells whether the page already had a pack to show while it waited.
    const qint64 started = _services.scheduler->nowMilliseconds();
    const bool hadPack = _state.pack.has_value();
    change({.isLoading = showLoading, .errorMessage = noText});
    QPointer<ServiceDetailController> self(this);
    return _services.service->getPack(_packId, liveInventory)
        .then(this, [self, started, hadPack, restoreOperation](const StoreResult &result) {
            if (!self || self->_disposed)
                return;
            ServiceDetailController &c = *self;
            // Read again instead of using hadPack, because a joining loadPack call may have put
            // the cached pack into the state while the request ran. With a pack on screen, a
            // failed load ends quietly and the pack stays.
            const bool shown = c._state.pack.has_value();
            if (!result.hasValue()) {
                c.change(
                    {.isLoading = false,
                     .errorMessage = shown ? noText : std::optional<QString>(u"Could not load Agent."_s)});
                return;
            }
            const std::optional<StoreResponse> &response = result.value();
            if (!response || !response->isSuccess()) {
                std::optional<QString> message;
                if (!shown) {
                    // Without a pack the status chooses the text: 404 and 410 mean that the agent
                    // is gone, while another status, or no response, gives the general loading
                    // error.
                    const std::optional<int> status =
                        response ? response->envelope().statusCode() : std::nullopt;
                    message = status == 404 || status == 410 ? u"This AI tool is no longer available."_s
                                                             : u"Could not load this AI tool."_s;
                }
                c.change({.isLoading = false, .errorMessage = message});
                return;
            }
            const JsonObject payload = extractData(*response);
            std::optional<ServicePack> parsed;
            if (const JsonValue raw = payload.value(u"pack"_s); raw.isMap()) {
                if (auto read = ServicePack::fromCatalogJson(raw.toMap()))
                    parsed = read.value();
                // A reply may leave the store metrics out. For the same pack the metrics already
                // shown are then carried over, so a reload doesn't blank them; a reply that has
                // the key replaces them.
                if (parsed && c._state.pack && c._state.pack->id() == parsed->id() &&
                    !raw.toMap().contains(u"storeMetrics"_s))
                    parsed = parsed->withStoreMetrics(c._state.pack->storeMetrics());
            }
            // A successful reply without a readable pack also removes the pack shown so far and
            // reports "Agent not found.", unlike a failed request, which leaves it in place.
            c.change({.isLoading = false,
                      .errorMessage = parsed ? noText : std::optional<QString>(u"Agent not found."_s),
                      .pack = parsed});
            if (!parsed)
                return;
            if (c._services.catalog)
                c._services.catalog->mergePack(*parsed);
            c._logger.info(u" Agent detail ready pack="_s + parsed->id() + u" source="_s +
                           (hadPack ? u"cache+network"_s : u"network"_s) + u" durationMs="_s +
                           QString::number(c._services.scheduler->nowMilliseconds() - started));
            // Reached only with a parsed pack. The lookup is not part of the load's future, so
            // callers waiting for the load may continue before the operation is known.
            if (restoreOperation)
                c._restoreCurrentOperation();
        });
}

void ServiceDetailController::_restoreCurrentOperation()
{
    QPointer<ServiceDetailController> self(this);
    _services.service->getCurrentOperation(_packId).then(this, [self](const StoreResult &result) {
        if (!self || self->_disposed || !isSuccess(result))
            return;
        const auto operation = operationFromMap(extractData(*result.value()).value(u"operation"_s));
        // A ready or cancelled operation needs no following, and passing it to _setOperation would
        // mark the page as having changed something. A failed one is let through, so it stays in
        // the state where retryOperation looks for it.
        if (!operation || operation->state() == keys::operationReady ||
            operation->state() == keys::operationCancelled)
            return;
        self->_setOperation(*operation);
    });
}

void ServiceDetailController::_cancelPoll()
{
    if (_pollTimer)
        _services.scheduler->cancel(*_pollTimer);
    // Reset even when there was nothing to cancel, so that an engaged _pollTimer stands for a
    // timer that has not fired yet.
    _pollTimer.reset();
}

void ServiceDetailController::_setOperation(const SaasPackOperation &operation)
{
    if (_disposed)
        return;
    if (operation.state() == keys::operationReady) {
        _cancelPoll();
        // Polling and the realtime event can both report the same operation as ready. The id is
        // remembered until the reload ends, so the second report in that time doesn't start
        // another reload.
        if (_lastReadyOperationId == operation.operationId())
            return;
        // A running operation that turns ready stays in the state, still as running, until the
        // pack has been reloaded, so the page doesn't fall back to the old pack in between. For
        // example, "ready" for op1 while op1 runs keeps it; "ready" for op1 while op2 is held
        // clears the state.
        const bool keep = _state.operation && _state.operation->operationId() == operation.operationId() &&
                          _state.operation->isRunning();
        change({.busyKey = noText, .didMutate = true, .operation = keep ? _state.operation : noOperation});
        // Must be set before the reload starts, because the end of the reload clears it.
        _lastReadyOperationId = operation.operationId();
        _refreshAfterReady(operation);
        return;
    }
    // Covers progress, failure and cancellation. The action is no longer busy once its operation
    // is known; from here the operation itself shows the progress, and the next poll is planned
    // only while it is not terminal.
    change({.busyKey = noText, .didMutate = true, .operation = std::optional<SaasPackOperation>(operation)});
    if (operation.isTerminal())
        _cancelPoll();
    else
        _scheduleOperationPoll(operation);
}

void ServiceDetailController::_refreshAfterReady(const SaasPackOperation &operation)
{
    QPointer<ServiceDetailController> self(this);
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): loading may replace the operation
    const QString id = operation.operationId();
    // restoreOperation is false, so a load started here doesn't look the operation up again just
    // as it is being finished.
    loadPack(false, false, false).then(this, [self, id](const Done &) {
        if (!self)
            return;
        // Both checks compare ids because another operation may have started or become ready
        // during the reload; its marker and its state must survive the end of this one.
        if (self->_lastReadyOperationId == id)
            self->_lastReadyOperationId.reset();
        if (!self->_disposed && self->_state.operation && self->_state.operation->operationId() == id)
            self->change({.operation = noOperation});
    });
}

void ServiceDetailController::_scheduleOperationPoll(const SaasPackOperation &operation)
{
    // Cancelling first keeps at most one timer pending, however often operation news arrives from
    // the event and from polling.
    _cancelPoll();
    if (operation.isTerminal() || _disposed)
        return;
    const int delay = operation.state() == u"waiting_for_runtime"_s ? waitingPollIntervalMs : pollIntervalMs;
    QPointer<ServiceDetailController> self(this);
    _pollTimer = _services.scheduler->start(delay, [self, operation] {
        if (!self || self->_disposed)
            return;
        // The timer has fired, so its handle is dropped before the request; otherwise _cancelPoll
        // would try to cancel a timer that no longer runs.
        self->_pollTimer.reset();
        self->_services.service->getOperation(operation.operationId())
            .then(self.data(), [self, operation](const StoreResult &result) {
                if (!self || self->_disposed)
                    return;
                if (isSuccess(result)) {
                    if (const auto next =
                            operationFromMap(extractData(*result.value()).value(u"operation"_s))) {
                        // _setOperation plans the next poll itself when the operation still runs,
                        // so this path must not plan one too.
                        self->_setOperation(*next);
                        return;
                    }
                }
                // The request failed or its reply held no operation: poll again after the delay
                // for the last known state, with no limit on attempts. It ends once the state
                // holds another operation or none.
                if (self->_state.operation &&
                    self->_state.operation->operationId() == operation.operationId())
                    self->_scheduleOperationPoll(operation);
            });
    });
}

void ServiceDetailController::onOperationEvent(const QJsonValue &payload)
{
    if (_disposed || !payload.isObject())
        return;
    const JsonObject object = SaasPackOperation::eventObject(JsonText::fromQJsonValue(payload).toMap());
    const auto operation = operationFromMap(object);
    if (!operation || operation->packId() != _packId)
        return;
    // Events may arrive out of order, so older generations are dropped. With generation 5 in the
    // state, 4 is ignored while 5 and 6 pass; equal ones must pass because one generation can
    // report several states.
    if (_state.operation && operation->generation() < _state.operation->generation())
        return;
    _setOperation(*operation);
}

Future<ServiceActionResult>
ServiceDetailController::_runAction(const QString &busyKey,
                                    const std::function<Future<StoreResult>()> &request)
{
    // Clears the operation before request() runs, so request functions must capture what they need
    // from the state beforehand. Each way out of the reply handler also has to clear busyKey, or
    // the page would stay busy.
    change({.busyKey = std::optional<QString>(busyKey), .operation = noOperation});
    QPointer<ServiceDetailController> self(this);
    return request().then(this, [self](const StoreResult &result) -> Future<ServiceActionResult> {
        if (!self || self->_disposed)
            return Future<ServiceActionResult>::ready(ServiceActionResult::disposed());
        ServiceDetailController &c = *self;
        if (!result.hasValue()) {
            c.change({.busyKey = noText});
            return Future<ServiceActionResult>::ready(
                ServiceActionResult::failure(exceptionMessage(result.error())));
        }
        const std::optional<StoreResponse> &response = result.value();
        if (!response || !response->isSuccess()) {
            c.change({.busyKey = noText});
            return Future<ServiceActionResult>::ready(
                ServiceActionResult::failure(rejectionMessage(response)));
        }
        const JsonObject payload = extractData(*response);
        const std::optional<QString> message = optionalText(payload.value(u"message"_s));
        // The checks run in order of weight: a started operation wins over a sign-in request, and
        // that over failed sync entries. _setOperation clears busyKey on this path.
        if (const auto operation = operationFromMap(payload.value(u"operation"_s))) {
            c._setOperation(*operation);
            ServiceActionResult started;
            started.success = true;
            started.operationStarted = true;
            started.message = message.value_or(u"Agent installation started."_s);
            return Future<ServiceActionResult>::ready(started);
        }
        // Success here means that the request was accepted, not that the action is done. The
        // result carries the session id, type and scopes that completeProviderAuth reads when the
        // page hands it back.
        if (payload.value(u"requiresAuth"_s).isTrue()) {
            c.change({.busyKey = noText});
            ServiceActionResult auth;
            auth.success = true;
            auth.requiresAuth = true;
            auth.message = message.value_or(u"Additional authorization is required."_s);
            auth.authType = optionalText(payload.value(u"authType"_s));
            auth.authSessionId = optionalText(payload.value(u"authSessionId"_s));
            auth.providerId = optionalText(payload.value(u"providerId"_s));
            auth.action = optionalText(payload.value(u"action"_s));
            auth.requestedScopes = json::trimmedTexts(payload.value(u"requestedScopes"_s));
            return Future<ServiceActionResult>::ready(auth);
        }
        // The first failed entry decides, even when others succeeded. Its text is the entry's
        // errorMessage, else its errorCode, else the reply's message, else the general text.
        for (const JsonObject &entry : json::objects(payload.value(u"sync"_s))) {
            if (normalizedStatus(json::text(entry.value(u"status"_s))) != keys::operationFailed)
                continue;
            c.change({.busyKey = noText});
            QString text = json::text(entry.value(u"errorMessage"_s));
            if (text.isEmpty())
                text = json::text(entry.value(u"errorCode"_s));
            if (text.isEmpty())
                text = message.value_or(u"Runtime sync failed."_s);
            return Future<ServiceActionResult>::ready(ServiceActionResult::failure(text));
        }
        c.change({.busyKey = noText, .didMutate = true});
        // The action has already succeeded, so the reload's outcome doesn't alter the answer; a
        // load error goes into the state instead. The page gets its answer after the reload has
        // ended.
        return c.loadPack(false, true, false).then(self.data(), [message](const Done &) {
            ServiceActionResult done;
            done.success = true;
            done.message = message;
            return done;
        });
    });
}

Future<ServiceActionResult> ServiceDetailController::toggleEnable()
{
    if (!_state.pack)
        return Future<ServiceActionResult>::ready(ServiceActionResult::failure(u"Service not loaded."_s));
    const QString id = _state.pack->id();
    // Only a pack that is both installed and enabled gets disabled; one that is not installed, or
    // is installed but switched off, gets enabled.
    const bool enable = !_state.pack->installed() || !_state.pack->enabled();
    ServiceNetworkService *service = _services.service;
    return _runAction(u"toggle"_s, [service, id, enable] {
        return enable ? service->enablePack(id) : service->disablePack(id);
    });
}

Future<ServiceActionResult> ServiceDetailController::updatePack()
{
    if (!_state.pack)
        return Future<ServiceActionResult>::ready(ServiceActionResult::failure(u"Service not loaded."_s));
    const QString id = _state.pack->id();
    ServiceNetworkService *service = _services.service;
    return _runAction(u"update"_s, [service, id] { return service->updatePack(id); });
}

Future<ServiceActionResult> ServiceDetailController::syncPack()
{
    if (!_state.pack)
        return Future<ServiceActionResult>::ready(ServiceActionResult::failure(u"Service not loaded."_s));
    const QString id = _state.pack->id();
    ServiceNetworkService *service = _services.service;
    return _runAction(u"sync"_s, [service, id] { return service->syncPack(id); });
}

Future<ServiceActionResult> ServiceDetailController::retryOperation()
{
    if (!_state.operation || !_state.operation->canRetry())
        return Future<ServiceActionResult>::ready(
            ServiceActionResult::failure(u"This installation cannot be retried."_s));
    // Copied now because _runAction clears the operation before it calls the request, which would
    // leave no kind to read.
    const QString kind = _state.operation->kind();
    const QString id = _packId;
    ServiceNetworkService *service = _services.service;
    // Repeats the request that matches the failed kind, using _packId so that no loaded pack is
    // needed. A kind not listed here is retried as a sync.
    return _runAction(u"retry"_s, [service, id, kind] {
        if (kind == keys::kindEnable)
            return service->enablePack(id);
        if (kind == u"disable"_s)
            return service->disablePack(id);
        if (kind == u"update"_s)
            return service->updatePack(id);
        if (kind == u"rollback"_s)
            return service->rollbackPack(id);
        return service->syncPack(id);
    });
}

Future<Done> ServiceDetailController::cancelOperation()
{
    // With no operation, or one that has already ended, there is nothing to cancel and the future
    // is ready at once. If the request fails, the state and the polling go on as before, and the
    // caller isn't told.
    if (!_state.operation || _state.operation->isTerminal())
        return Future<Done>::ready({});
    QPointer<ServiceDetailController> self(this);
    return _services.service->cancelOperation(_state.operation->operationId())
        .then(this, [self](const StoreResult &result) {
            if (!self || self->_disposed || !isSuccess(result))
                return;
            if (const auto operation = operationFromMap(extractData(*result.value()).value(u"operation"_s)))
                self->_setOperation(*operation);
        });
}

Future<ServiceActionResult> ServiceDetailController::enableProvider(const QString &providerId)
{
    if (!_state.pack)
        return Future<ServiceActionResult>::ready(ServiceActionResult::failure(u"Service not loaded."_s));
    const QString id = _state.pack->id();
    ServiceNetworkService *service = _services.service;
    // Connecting and disconnecting share this key, so the busy state belongs to one provider and
    // not to the whole page.
    return _runAction(u"provider:"_s + providerId, [service, id, providerId] {
        return service->providerAction(u"connect"_s, id, providerId);
    });
}

Future<ServiceActionResult> ServiceDetailController::disableProvider(const QString &providerId)
{
    if (!_state.pack)
        return Future<ServiceActionResult>::ready(ServiceActionResult::failure(u"Service not loaded."_s));
    const QString id = _state.pack->id();
    ServiceNetworkService *service = _services.service;
    return _runAction(u"provider:"_s + providerId, [service, id, providerId] {
        return service->providerAction(u"disconnect"_s, id, providerId);
    });
}

QString ServiceDetailController::friendlyGoogleWorkspaceError(const QString &text,
                                                              const std::optional<QString> &errorCode)
{
    QString cleaned = text;
    // 11 is the length of "Exception: " with its space, so "Exception: invalid_grant" becomes
    // "invalid_grant". Only the first occurrence goes.
    if (const qsizetype at = cleaned.indexOf(u"Exception: "_s); at >= 0)
        cleaned.remove(at, 11);
    cleaned = cleaned.trimmed();
    const QString lower = cleaned.toLower();
    QString expired = u"Google Workspace session expired. Please reconnect your Google account."_s;
    // The error code is checked before the text, so a reconnect demand is recognised whatever the
    // message says. The hints after it are lower case because they are compared with the
    // lower-cased text, and a text that matches none is shown cleaned but otherwise unchanged.
    if (errorCode && errorCode->trimmed().toUpper() == u"GOOGLE_RECONNECT_REQUIRED"_s)
        return expired;
    for (const QString &hint : {u"invalid_grant"_s, u"expired or revoked"_s,
                                u"please reconnect your google account"_s, u"requires a fresh reconnect"_s})
        if (lower.contains(hint))
            return expired;
    if (lower.contains(u"authorization was cancelled"_s) || lower.contains(u"authorization canceled"_s))
        return u"Google Workspace authorization was cancelled."_s;
    if (lower.contains(u"interrupted"_s))
        return u"Google Workspace authorization was interrupted. Please try again."_s;
    return cleaned.isEmpty() ? u"Could not complete Google Workspace authorization."_s : cleaned;
}

Future<ServiceActionResult> ServiceDetailController::completeProviderAuth(const ServiceActionResult &request)
{
    const QString sessionId = request.authSessionId.value_or(QString()).trimmed();
    if (!_state.pack || sessionId.isEmpty())
        return Future<ServiceActionResult>::ready(
            ServiceActionResult::failure(u"Provider authorization is not ready."_s));
    // The type in the request wins; the pack's own type is used only when the request names none,
    // and a pack without auth data gives an empty type, which is refused below.
    QString type = request.authType ? *request.authType
                                    : (_state.pack->auth() ? _state.pack->auth()->type() : QString());
    if (type.trimmed() != u"google-workspace"_s || !_services.authorizeGoogleWorkspace)
        return Future<ServiceActionResult>::ready(
            ServiceActionResult::failure(u"This provider sign-in flow is not available yet."_s));
    // Unlike _runAction, this leaves the operation in the state alone, since signing in doesn't
    // replace it.
    change({.busyKey = std::optional<QString>(u"auth:"_s + sessionId)});
    QPointer<ServiceDetailController> self(this);
    ServiceNetworkService *service = _services.service;
    return _services.authorizeGoogleWorkspace(request.requestedScopes)
        .then(this,
              [self, service, sessionId](const std::optional<session::SocialAuthCredential> &credential)
                  -> Future<ServiceActionResult> {
                  if (!self || self->_disposed)
                      return Future<ServiceActionResult>::ready(ServiceActionResult::disposed());
                  // An empty credential means that the user left the sign-in, so nothing is sent
                  // to the backend and the session is not finalized.
                  if (!credential) {
                      self->change({.busyKey = noText});
                      return Future<ServiceActionResult>::ready(
                          ServiceActionResult::failure(u"Google authorization cancelled."_s));
                  }
                  GoogleWorkspaceFinalize args;
                  args.accessToken = credential->accessToken;
                  args.authSessionId = sessionId;
                  args.email = credential->email;
                  args.idToken = credential->idToken;
                  args.serverAuthCode = credential->authorizationCode.value_or(QString());
                  return service->finalizeGoogleWorkspace(args).then(
                      self.data(), [self](const StoreResult &result) -> Future<ServiceActionResult> {
                          // Checked again because the controller may have gone during this second
                          // wait, after the check that followed the sign-in.
                          if (!self || self->_disposed)
                              return Future<ServiceActionResult>::ready(ServiceActionResult::disposed());
                          ServiceDetailController &c = *self;
                          if (!result.hasValue()) {
                              c._logger.error(u" Google Workspace auth failed: "_s +
                                              result.error().toString());
                              c.change({.busyKey = noText});
                              return Future<ServiceActionResult>::ready(ServiceActionResult::failure(
                                  friendlyGoogleWorkspaceError(result.error().message, std::nullopt)));
                          }
                          if (!isSuccess(result)) {
                              c.change({.busyKey = noText});
                              return Future<ServiceActionResult>::ready(ServiceActionResult::failure(
                                  u"Could not finalize Google Workspace authorization."_s));
                          }
                          const JsonObject payload = extractData(*result.value());
                          // A successful reply can still carry a refusal: only "ok" set to true
                          // counts as connected. didMutate is combined with its old value, so a
                          // refusal doesn't erase an earlier change: true and a failed attempt
                          // stay true.
                          const bool ok = payload.value(u"ok"_s).isTrue();
                          const QString message = json::text(payload.value(u"message"_s));
                          const std::optional<QString> code = optionalText(payload.value(u"errorCode"_s));
                          c.change({.busyKey = noText, .didMutate = c._state.didMutate || ok});
                          ServiceActionResult answer;
                          answer.success = ok;
                          answer.errorCode = code;
                          if (!ok) {
                              answer.message = friendlyGoogleWorkspaceError(message, code);
                              return Future<ServiceActionResult>::ready(answer);
                          }
                          answer.message =
                              message.isEmpty() ? u"Google Workspace updated successfully."_s : message;
                          // The answer is complete before the reload and is held back until the
                          // reload ends, so the page reads the updated pack when it hears of the
                          // success.
                          return c.loadPack().then(self.data(), [answer](const Done &) { return answer; });
                      });
              });
}

} // namespace osvara::store
