/*
 * Runs one socket connection at a time, with named event handlers and acknowledged requests on top
 * of it. A connect call disposes of the old socket, builds a new one, installs a wrapper for each
 * registered handler and then waits for the first of connected, disconnected, an error or a
 * deadline. Requests go out only in the connected state and end with a reply, a failed
 * acknowledgement or their own deadline. The socket pointer and a generation counter are shared by
 * all of this: callbacks compare both with the values they captured, so anything that replaces the
 * socket must also raise the counter.
 */
#include "core/socketio/client_socket_service.h"

#include "core/json/json_text.h"
#include "core/json/ordered_json_object.h"
#include "core/logging/qent_logger.h"
#include "core/socketio/socket_error_reporting.h"
#include "core/socketio/socket_io_client.h"
#include "core/socketio/socketio_keys.h"

#include <QDateTime>
#include <QJsonArray>
#include <QUrl>
#include <memory>

using namespace Qt::StringLiterals;

namespace osvara::session {
namespace {

// The logger is built on first use, so it does not depend on the initialisation order of globals
// in other source files.
const core::QentLogger &log()
{
    static const core::QentLogger logger = core::QentLogger::load(u"ClientSocketService"_s);
    return logger;
}

// A reply field "turned into text"; nothing for an absent or null value.
std::optional<QString> textOf(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // A string is returned as it stands, without going through JSON text; another value such as
    // the number 42 becomes "42".
    if (value.isString())
        return value.toString();
    return QString::fromUtf8(core::jsonText(value));
}

// Tries a non-empty string first, then the "message" field of an object, then the fallback. A
// value of another type yields an empty object and so the fallback, as does a "message" that is
// not a string.
QString connectErrorMessage(const QJsonValue &data, const QString &fallback)
{
    if (data.isString() && !data.toString().isEmpty())
        return data.toString();
    const QString message = data.toObject().value(u"message"_s).toString();
    return message.isEmpty() ? fallback : message;
}

} // namespace

// The shorter constructors all delegate, directly or in steps, to the one taking a report, a
// time-out and timers, so members are initialised in one place.
ClientSocketService::ClientSocketService(QObject *parent) : ClientSocketService(defaultConnectTimeout, parent)
{}

ClientSocketService::ClientSocketService(std::chrono::milliseconds connectTimeout, QObject *parent)
    : ClientSocketService(SocketFailureReport(), connectTimeout, std::make_shared<QtSocketTimers>(), parent)
{}

ClientSocketService::ClientSocketService(SocketFailureReport failureReport,
                                         std::chrono::milliseconds connectTimeout, QObject *parent)
    : ClientSocketService(std::move(failureReport), connectTimeout, std::make_shared<QtSocketTimers>(),
                          parent)
{}

ClientSocketService::ClientSocketService(std::chrono::milliseconds connectTimeout,
                                         std::shared_ptr<SocketTimers> timers, QObject *parent)
    : ClientSocketService(SocketFailureReport(), connectTimeout, std::move(timers), parent)
{}

// The report may be an empty function, which reportFailure checks for. The timers are used without
// a null check, so a caller must pass a real object.
ClientSocketService::ClientSocketService(SocketFailureReport failureReport,
                                         std::chrono::milliseconds connectTimeout,
                                         std::shared_ptr<SocketTimers> timers, QObject *parent)
    : QObject(parent), _connectTimeout(connectTimeout), _timers(std::move(timers)),
      _reportFailure(std::move(failureReport))
{}

// Because the callback is skipped once the service is gone, a caller may capture a plain this in
// onTimeout, as sendRequest does.
ClientSocketService::Deadline ClientSocketService::startDeadline(std::chrono::milliseconds timeout,
                                                                 std::function<void()> onTimeout)
{
    // A deadline belongs to the service: one firing after the service is gone does nothing.
    QPointer<ClientSocketService> self(this);
    const SocketTimers::TimerId id = _timers->start(timeout, [self, fn = std::move(onTimeout)] {
        if (self)
            fn();
    });
    return Deadline{_timers, id};
}

// The timers are held weakly, so a release after they are destroyed does nothing. After a connect
// time-out this also runs for a timer that has already fired, so cancel has to accept such an id.
void ClientSocketService::Deadline::release() const
{
    if (const auto owner = timers.lock())
        owner->cancel(id);
}

void ClientSocketService::reportFailure(const SocketRequestException &exception) const
{
    if (_reportFailure)
        _reportFailure(exception);
}

// The socket is deleted here and not left to the QObject parent, which would delete it only after
// the members its callbacks read are gone. Raising the generation and clearing the pointer first
// makes callbacks that run during the delete stale.
ClientSocketService::~ClientSocketService()
{
    ++_generation;
    _attached.clear();
    delete std::exchange(_socket, nullptr);
}

// Only ws and wss lose their path: a wss address with path /gw/ becomes https with the host alone,
// while an http address ending in /api/ keeps its path and ends in /api. A query is left in place
// in both cases.
QString ClientSocketService::normalizeAddress(const QString &address)
{
    QUrl url(address);
    const QString scheme = url.scheme().toLower();
    if (scheme == u"ws"_s) {
        url.setScheme(u"http"_s);
        url.setPath({});
    } else if (scheme == u"wss"_s) {
        url.setScheme(u"https"_s);
        url.setPath({});
    }
    QString text = url.toString();
    if (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

// Token and device id are trimmed first, so one made of blanks counts as empty and its key is
// omitted. The client id and channels are present in every result.
QByteArray ClientSocketService::authenticationJson(const QString &token, const QString &deviceId)
{
    core::OrderedJsonObject auth;
    const QString trimmedToken = token.trimmed();
    const QString trimmedDevice = deviceId.trimmed();
    if (!trimmedToken.isEmpty())
        auth.add(u"token"_s, trimmedToken);
    auth.add(u"clientId"_s, QString::fromLatin1(keys::gatewayClientId));
    if (!trimmedDevice.isEmpty())
        auth.add(u"deviceId"_s, trimmedDevice);
    auth.add(u"channels"_s, QJsonArray{QString::fromLatin1(keys::gatewayChannel)});
    return auth.toJson();
}

core::Future<ClientSocketService::ConnectResult>
ClientSocketService::connect(const QString &deviceId, const QString &token, const QString &address)
{
    // The generation rises before the old socket is closed, so events that closing it emits are
    // already stale. The new value is captured below for this attempt's callbacks.
    ++_generation;
    forgetSocket();
    const int generation = _generation;
    setState(SocketConnectionState::connecting);

    // Two promises separate the event from the answer: signal takes the outcome of the attempt,
    // and result is completed only after a failed attempt has been cleaned up.
    core::Promise<ConnectResult> signal;
    core::Promise<ConnectResult> result;

    socketio::SocketIoOptions options;
    options.url = QUrl(normalizeAddress(address));
    options.path = QString::fromLatin1(socketio::keys::socketIoPath);
    options.authJson = authenticationJson(token, deviceId);
    auto *socket = new socketio::SocketIoClient(std::move(options), this);
    _socket = socket;
    // Wrappers go on before open, so that no early event is missed, and after _socket is set,
    // because attach reads it.
    for (auto it = _listeners.cbegin(); it != _listeners.cend(); ++it) {
        for (const Registration &registration : it.value())
            attach(it.key(), registration.key);
    }

    auto fail = [signal](SocketConnectError::Kind kind, QString message, QJsonValue data = {}) {
        signal.resolve(core::unexpected(SocketConnectError{kind, std::move(message), std::move(data)}));
    };
    // The order matters: requests are refused until the state is connected, and the announcement
    // is sent before the future completes, so requests made by whoever waits on connect follow it.
    QObject::connect(socket, &socketio::SocketIoClient::connected, this, [this, socket, generation, signal] {
        if (!isCurrent(socket, generation))
            return;
        setState(SocketConnectionState::connected);
        sendConnectAnnouncement();
        signal.resolve(core::Done{});
    });
    // This also handles a drop long after connecting. It does not clear _socket itself, which is
    // why sendRequest goes by the state as well as the pointer.
    QObject::connect(socket, &socketio::SocketIoClient::disconnected, this,
                     [this, socket, generation, fail](const QString &reason) {
                         if (!isCurrent(socket, generation))
                             return;
                         setState(SocketConnectionState::disconnected);
                         fail(SocketConnectError::Kind::disconnected,
                              reason.isEmpty() ? u"Socket disconnected before connect"_s : reason);
                     });
    // When this ends an attempt, listeners see the state error and then disconnected, the second
    // coming from the cleanup below. The raw data travels with the failure beside the extracted
    // message.
    QObject::connect(socket, &socketio::SocketIoClient::connectError, this,
                     [this, socket, generation, fail](const QJsonValue &data) {
                         if (!isCurrent(socket, generation))
                             return;
                         setState(SocketConnectionState::error);
                         fail(SocketConnectError::Kind::connectError,
                              connectErrorMessage(data, u"Connect error"_s), data);
                     });
    QObject::connect(socket, &socketio::SocketIoClient::errorOccurred, this,
                     [this, socket, generation, fail](const QString &message) {
                         if (!isCurrent(socket, generation))
                             return;
                         setState(SocketConnectionState::error);
                         fail(SocketConnectError::Kind::socketError,
                              message.isEmpty() ? u"Socket error"_s : message);
                     });

    const auto timeout = _connectTimeout;
    // An attempt replaced by a later connect or disconnect has its socket events ignored, so this
    // deadline is what still completes its future, as a time-out.
    const Deadline deadline = startDeadline(timeout, [fail, timeout] {
        fail(SocketConnectError::Kind::timeout,
             u"Socket connect timed out after %1ms"_s.arg(qlonglong(timeout.count())));
    });
    QPointer<ClientSocketService> self(this);
    // Runs for success and failure alike. On failure the socket is dropped and the state set
    // before result completes, so the caller finds the service disconnected and may connect again.
    // The isCurrent check keeps an old attempt's time-out from tearing down a newer socket.
    signal.future().onFinished(nullptr,
                               [self, socket, generation, result, deadline](const ConnectResult &outcome) {
                                   deadline.release();
                                   if (!outcome && self && self->isCurrent(socket, generation)) {
                                       self->forgetSocket();
                                       self->setState(SocketConnectionState::disconnected);
                                   }
                                   result.resolve(outcome);
                               });
    // Opening comes last, when the handlers and the deadline are in place.
    socket->open();
    return result.future();
}

// The returned future is already complete, and the disconnected state is emitted even when there
// was no socket.
core::Future<core::Done> ClientSocketService::disconnect()
{
    ++_generation;
    forgetSocket();
    setState(SocketConnectionState::disconnected);
    return core::Future<core::Done>::ready(core::Done{});
}

// For a pair already registered the new handler is discarded and the first one stays; to replace
// it, call offSocketEvent first. Without a socket the handler is only stored, and the next connect
// installs it. A null owner is accepted, but then only offSocketEvent removes the handler.
void ClientSocketService::onSocketEvent(const QString &event, const QObject *owner, const QString &name,
                                        EventHandler handler)
{
    const HandlerKey key{owner, name};
    QList<Registration> &registrations = _listeners[event];
    for (const Registration &registration : registrations) {
        if (registration.key == key)
            return;
    }
    registrations.append({key, std::move(handler)});
    watchOwner(owner);
    if (_socket)
        attach(event, key);
}

// Removes the pair from the registry, so later connections skip it, and then its wrapper from the
// current socket. Unknown pairs are ignored.
void ClientSocketService::offSocketEvent(const QString &event, const QObject *owner, const QString &name)
{
    const HandlerKey key{owner, name};
    auto registered = _listeners.find(event);
    if (registered != _listeners.end()) {
        registered->removeIf([&key](const Registration &r) { return r.key == key; });
        if (registered->isEmpty())
            _listeners.erase(registered);
    }
    auto attached = _attached.find(event);
    if (attached == _attached.end())
        return;
    for (qsizetype i = 0; i < attached->size(); ++i) {
        if (attached->at(i).first == key) {
            // The id is read before the entry holding it is removed. One match is enough, since
            // attach installs at most one wrapper per pair.
            const int listenerId = attached->at(i).second;
            attached->removeAt(i);
            if (_socket)
                _socket->off(event, listenerId);
            break;
        }
    }
    if (attached->isEmpty())
        _attached.erase(attached);
}

core::Future<ClientSocketService::RequestResult>
ClientSocketService::request(const QString &method, const QJsonObject &params,
                             std::chrono::milliseconds timeout)
{
    // QJsonObject keeps its keys sorted, so the order in which the caller added them is lost here;
    // requestInOrder is for when it matters.
    return sendRequest(method, core::jsonText(params), timeout);
}

core::Future<ClientSocketService::RequestResult>
ClientSocketService::requestInOrder(const QString &method, const core::JsonObject &params,
                                    std::chrono::milliseconds timeout)
{
    return sendRequest(method, core::JsonText::serialize(params), timeout);
}

core::Future<ClientSocketService::RequestResult>
ClientSocketService::sendRequest(const QString &method, const QByteArray &paramsJson,
                                 std::chrono::milliseconds timeout)
{
    // This failure is immediate, carries no exception and is not passed to reportFailure, unlike a
    // time-out or a refusal by the server.
    if (!_socket || _connectionState != SocketConnectionState::connected)
        return core::Future<RequestResult>::ready(
            core::unexpected(SocketRequestError{std::nullopt, u"Socket is not connected"_s}));

    socketio::SocketIoClient *socket = _socket;
    const int generation = _generation;
    const QString requestId = nextRequestId();
    // The parameters are inserted as finished JSON, which preserves the key order chosen by the
    // caller of sendRequest.
    const QByteArray envelope = core::OrderedJsonObject()
                                    .add(u"type"_s, u"req"_s)
                                    .add(u"id"_s, requestId)
                                    .add(u"method"_s, method)
                                    .addJson(u"params"_s, paramsJson)
                                    .toJson();

    core::Promise<RequestResult> done;
    // The deadline is independent of the socket, so a request whose socket was replaced can still
    // end here.
    const Deadline deadline = startDeadline(timeout, [this, done, method, requestId, timeout] {
        if (done.isSettled())
            return;
        SocketRequestException exception{
            method,
            requestId,
            u"Socket request \"%1\" timed out after %2ms"_s.arg(method).arg(qlonglong(timeout.count())),
            u"timeout"_s,
            timeout,
            std::nullopt};
        reportFailure(exception);
        done.resolve(core::unexpected(SocketRequestError{exception, exception.message}));
    });
    QPointer<ClientSocketService> self(this);
    socket->emitEvent(
        QString::fromLatin1(keys::gatewayRequestEvent), envelope,
        [self, socket, generation, done, deadline, method,
         requestId](const core::Expected<QJsonArray, QString> &ack) {
            // A reply that arrives after the time-out is ignored, as the caller already has its
            // answer.
            if (done.isSettled())
                return;
            // This branch must precede the isCurrent check: closing a socket makes it stale first,
            // and its requests would otherwise wait for their deadlines. It does not touch the
            // service, which may be gone by now.
            if (!ack) {
                // The connection ended (or the request could not be sent): nothing will answer.
                deadline.release();
                log().info(u"gateway request %1 ended without a reply: %2"_s.arg(method, ack.error()));
                done.resolve(core::unexpected(
                    SocketRequestError{std::nullopt, u"Socket disconnected before the reply"_s}));
                return;
            }
            // The deadline keeps running in this case, so the request ends as a time-out.
            if (!self || !self->isCurrent(socket, generation))
                return; // a replaced socket's reply is dropped
            deadline.release();
            // An acknowledgement without arguments becomes a null value, which readReply passes on
            // as a success.
            const QJsonValue value = ack->isEmpty() ? QJsonValue() : ack->first();
            done.resolve(self->readReply(method, requestId, value));
        });
    return done.future();
}

// Only an object whose "ok" is the boolean false is a failure. A reply that is not an object is
// returned whole; in other objects a missing or non-boolean "ok" counts as success, and the
// payload is undefined if absent.
ClientSocketService::RequestResult
ClientSocketService::readReply(const QString &method, const QString &requestId, const QJsonValue &reply) const
{
    if (!reply.isObject())
        return reply;
    const QJsonObject object = reply.toObject();
    const QJsonValue ok = object.value(u"ok"_s);
    if (ok.isBool() && !ok.toBool()) {
        QString message = u"Socket request failed"_s;
        std::optional<QString> code;
        const QJsonValue error = object.value(u"error"_s);
        // With error {"code": 42} the code becomes "42" and the message stays the default, because
        // textOf gives nothing for an absent field. An "error" that is not an object is ignored.
        if (error.isObject()) {
            message = textOf(error.toObject().value(u"message"_s)).value_or(message);
            code = textOf(error.toObject().value(u"code"_s));
        }
        SocketRequestException exception{method, requestId, message, u"server_error"_s, std::nullopt, code};
        reportFailure(exception);
        return core::unexpected(SocketRequestError{exception, exception.message});
    }
    return object.value(u"payload"_s);
}

// The state is stored before the signal, so a slot that asks connectionState gets the new value.
void ClientSocketService::setState(SocketConnectionState state)
{
    _connectionState = state;
    emit connectionStateChanged(state);
}

// The pointer alone would not do, since a new socket can be allocated at the address of a deleted
// one; the generation tells them apart.
bool ClientSocketService::isCurrent(const socketio::SocketIoClient *socket, int generation) const
{
    return _socket == socket && _generation == generation;
}

// The pointer is cleared before closing, so callbacks during close are stale. The wrapper list
// goes too, because its ids belong to the old socket, while _listeners stays for the next one.
void ClientSocketService::forgetSocket()
{
    socketio::SocketIoClient *old = std::exchange(_socket, nullptr);
    _attached.clear();
    if (old)
        disposeSocket(old);
}

void ClientSocketService::disposeSocket(socketio::SocketIoClient *socket)
{
    socket->close();
    // Deletion is deferred because a failed connect can lead here from one of this socket's own
    // signals.
    socket->deleteLater();
}

// Needs a current socket; both callers make sure of it. The wrapper captures the key and not the
// handler, and looks the handler up on each event, so an unregistered one is no longer called.
void ClientSocketService::attach(const QString &event, const HandlerKey &key)
{
    QList<QPair<HandlerKey, int>> &wrappers = _attached[event];
    for (const auto &wrapper : wrappers) {
        if (wrapper.first == key)
            return;
    }
    socketio::SocketIoClient *socket = _socket;
    const int generation = _generation;
    const int listenerId = socket->on(event, [this, socket, generation, event, key](const QJsonArray &args) {
        if (!isCurrent(socket, generation))
            return;
        const auto registered = _listeners.constFind(event);
        if (registered == _listeners.constEnd())
            return;
        for (const Registration &registration : *registered) {
            if (registration.key == key) {
                const EventHandler handler = registration.handler; // the handler may unregister itself
                // Only the first argument is delivered; an event without arguments gives an
                // undefined value.
                handler(args.isEmpty() ? QJsonValue(QJsonValue::Undefined) : args.first());
                return;
            }
        }
    });
    wrappers.append({key, listenerId});
}

void ClientSocketService::watchOwner(const QObject *owner)
{
    // The service owning its own handlers needs no watch: they go with it.
    if (!owner || owner == this || _watchedOwners.contains(owner))
        return;
    // The set keeps an owner with several handlers down to one destroyed connection.
    _watchedOwners.insert(owner);
    QObject::connect(owner, &QObject::destroyed, this, [this, owner] {
        // The address is forgotten so that a new object allocated there is watched again. The
        // owner pointer is only compared here, never dereferenced.
        _watchedOwners.remove(owner);
        // Matches are collected first because offSocketEvent changes _listeners, which must not
        // happen during the iteration.
        QList<QPair<QString, QString>> gone;
        for (auto it = _listeners.cbegin(); it != _listeners.cend(); ++it) {
            for (const Registration &registration : it.value()) {
                if (registration.key.owner == owner)
                    gone.append({it.key(), registration.key.name});
            }
        }
        for (const auto &[event, name] : gone)
            offSocketEvent(event, owner, name);
    });
}

// Called only from the connected handler, after its isCurrent check, so _socket is set. No
// acknowledgement callback is passed, so nothing waits for an answer.
void ClientSocketService::sendConnectAnnouncement()
{
    const QByteArray announcement =
        core::OrderedJsonObject()
            .add(u"id"_s, QString(QString::fromLatin1(keys::connectAnnouncementIdPrefix) +
                                  QString::number(QDateTime::currentMSecsSinceEpoch())))
            .add(u"method"_s, QString::fromLatin1(keys::connectMethod))
            .addJson(u"params"_s, core::OrderedJsonObject()
                                      .add(u"clientId"_s, QString::fromLatin1(keys::gatewayClientId))
                                      .toJson())
            .toJson();
    _socket->emitEvent(QString::fromLatin1(keys::gatewayRequestEvent), announcement);
}

// The ids also keep growing when the system clock steps back: after 1000, a clock reading of 998
// gives 1001.
QString ClientSocketService::nextRequestId()
{
    using namespace std::chrono;
    qint64 micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // Two requests in the same microsecond must not share an id.
    if (micros <= _lastRequestMicros)
        micros = _lastRequestMicros + 1;
    _lastRequestMicros = micros;
    return QString::fromLatin1(keys::requestIdPrefix) + QString::number(micros);
}

} // namespace osvara::session
