/*
 * Keeps the chat runtime level with the server over a socket that can drop: it reconnects, catches
 * up once connected, and passes live events on to the store, the cursors and the runtime state.
 * bind() hooks up the signals, the event handlers and a retry timer, and unbind() takes them down.
 * A connected socket stops the retries and starts a catch-up: conversation list first, then the
 * tracked conversations one after another, then the open one. Live events meanwhile push back a
 * timer on the conversation in flight; if it runs out, that history is reloaded in case the end of
 * the turn was missed.
 */
#include "feature/chat/runtime/chat_connection_lifecycle_coordinator.h"

#include "core/json/json_read.h"
#include "core/json/json_text.h"
#include "core/platform/app_lifecycle.h"
#include "feature/chat/model/message_record_reader.h"
#include "feature/chat/model/timeline_event_payload.h"
#include "feature/chat/runtime/chat_runtime_keys.h"
#include "feature/chat/runtime/gateway_token_refusal.h"

#include <QJsonArray>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace osvara::chat {

using session::SocketConnectionState;

namespace {

// Blank text counts as missing, so callers test one condition: "  abc " gives "abc", while "   "
// gives nullopt.
std::optional<QString> normalized(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// Accepts ids and cursors that arrive as numbers or booleans as well as strings. Null, arrays and
// objects become an empty string, which callers treat as absent.
QString jsonText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    // The cast drops any fraction and avoids exponent notation: 42.0 becomes "42", and so does
    // 42.9.
    if (v.isDouble())
        return QString::number(qint64(v.toDouble()));
    if (v.isBool())
        return v.toBool() ? u"true"_s : u"false"_s;
    return {};
}

// The order matters: bind() pairs these with its handler list by index, so an event added here
// needs its handler at the same position there.
const QList<QString> &handledEvents()
{
    static const QList<QString> events{keys::eventMessageCreated,  keys::eventMessageUpdated,
                                       keys::eventTimelineEvent,   keys::eventRuntimeStatus,
                                       keys::eventAssistantStream, keys::eventActivitySnapshot};
    return events;
}

// Passed both when registering and when removing the socket handlers, so the two calls name the
// same registration.
const QString handlerName = u"ChatConnectionLifecycleCoordinator"_s;

// A stopped, cancelled or failed turn ends as a completed one does, without a final answer.
bool endsTurnWithoutAnswer(const QString &type)
{
    return type == u"work.cancelled"_s || type == u"work.failed"_s || type == u"agent.failed"_s ||
           type == u"turn.interrupted"_s;
}

} // namespace

// State of one walk over the resume reply. It is held by shared_ptr because the walk pauses at
// each sync and carries on in a later callback.
struct ResumePass {
    QJsonArray entries;
    qsizetype index = 0;
    // Counts the syncs that were applied, checked against maxResumeSyncs.
    int synced = 0;
    // The conversation that was open when the reply came; it gets no sync in this pass because
    // refreshChatStateFromServer() syncs the open conversation afterwards.
    QString current;
    core::Promise<core::Done> done;
};

ChatConnectionLifecycleCoordinator::ChatConnectionLifecycleCoordinator(Services services, Parts parts,
                                                                       QObject *parent)
    : QObject(parent), _s(std::move(services)), _p(std::move(parts))
{}

// Reduces the socket state to two flags. A first connection attempt also shows as reconnecting;
// error and disconnected clear both flags.
void ChatConnectionLifecycleCoordinator::publishConnectionState(SocketConnectionState state)
{
    ChatState::Changes changes;
    changes.isConnected = state == SocketConnectionState::connected;
    changes.isReconnecting =
        state == SocketConnectionState::reconnecting || state == SocketConnectionState::connecting;
    _p.state.publishFlags(_p.state.readState().copyWith(changes));
}

ChatConnectionLifecycleCoordinator::~ChatConnectionLifecycleCoordinator()
{
    unbind();
}

QString ChatConnectionLifecycleCoordinator::openConversation() const
{
    return _p.state.readState().conversationId().value_or(QString()).trimmed();
}

// A second call does nothing, so handlers are not registered twice.
void ChatConnectionLifecycleCoordinator::bind()
{
    if (_bound)
        return;
    // Set before the last step, because ensureReconnectLoop() refuses to start a timer while
    // unbound.
    _bound = true;
    _stateConnection = connect(_s.socket, &session::ClientSocketService::connectionStateChanged, this,
                               [this](SocketConnectionState state) { onConnectionState(state); });
    _resumeConnection = connect(&core::AppLifecycle::instance(), &core::AppLifecycle::resumed, this,
                                [this] { handleAppResumed(); });
    using Handler = void (ChatConnectionLifecycleCoordinator::*)(const QJsonValue &);
    // Matches handledEvents() entry by entry. Created and updated messages share the first two
    // places, so index 2 is the timeline event and goes to handleTimelineEvent.
    const QList<Handler> handlers{&ChatConnectionLifecycleCoordinator::handleIncomingMessage,
                                  &ChatConnectionLifecycleCoordinator::handleIncomingMessage,
                                  &ChatConnectionLifecycleCoordinator::handleTimelineEvent,
                                  &ChatConnectionLifecycleCoordinator::handleRuntimeStatus,
                                  &ChatConnectionLifecycleCoordinator::handleAssistantStream,
                                  &ChatConnectionLifecycleCoordinator::handleActivitySnapshot};
    for (qsizetype i = 0; i < handledEvents().size(); ++i) {
        const Handler h = handlers.at(i);
        _s.socket->onSocketEvent(handledEvents().at(i), this, handlerName,
                                 [this, h](const QJsonValue &data) { (this->*h)(data); });
    }
    // The first connection comes from this loop too: its first tick finds the socket down and
    // tries to connect.
    ensureReconnectLoop();
}

void ChatConnectionLifecycleCoordinator::unbind()
{
    if (!_bound)
        return;
    // Cleared before the timers are cancelled; from here on neither ensureReconnectLoop() nor
    // scheduleStalledTurnSync() will arm a new one.
    _bound = false;
    cancelReconnectLoop();
    cancelStalledTurnTimer();
    disconnect(_stateConnection);
    disconnect(_resumeConnection);
    for (const QString &event : handledEvents())
        _s.socket->offSocketEvent(event, this, handlerName);
}

void ChatConnectionLifecycleCoordinator::onConnectionState(SocketConnectionState state)
{
    // Comes first because the catch-up started below reads isConnected from the published state;
    // with the old value it would skip the socket sync.
    publishConnectionState(state);
    switch (state) {
    case SocketConnectionState::connected:
        // A working connection ends the outage, so the next one may spend a token refresh again.
        _refreshedThisOutage = false;
        cancelReconnectLoop();
        // The stalled-turn timer was cancelled when the socket dropped; a turn still in flight
        // gets a full new waiting period.
        scheduleStalledTurnSync();
        syncCurrentSocketGeneration();
        break;
    case SocketConnectionState::error:
    case SocketConnectionState::disconnected:
        // Without a connection reconcileStalledTurn() would return without doing anything, so the
        // timer is stopped until the socket is back.
        cancelStalledTurnTimer();
        ensureReconnectLoop();
        break;
    default:
        break;
    }
}

core::Future<session::ClientSocketService::ConnectResult>
ChatConnectionLifecycleCoordinator::tryConnect(const QString &token)
{
    // A missing provider, a missing id and a blank id all end up as an empty device id; the
    // connection is still tried.
    const QString deviceId = normalized(_s.deviceId ? _s.deviceId() : std::nullopt).value_or(QString());
    return _s.socket->connect(deviceId, token, _s.address);
}

// Tries the current token, then at most one refreshed token. The future resolves on failure as
// well, so callers must look at the socket's state to learn whether it connected.
core::Future<core::Done> ChatConnectionLifecycleCoordinator::connectIfPossible()
{
    core::Promise<core::Done> done;
    const auto token = normalized(_s.token());
    if (!token) {
        publishConnectionState(SocketConnectionState::disconnected);
        done.resolve(core::Done{});
        return done.future();
    }
    QPointer<ChatConnectionLifecycleCoordinator> self(this);
    using ConnectResult = session::ClientSocketService::ConnectResult;
    tryConnect(*token).onFinished(this, [self, token, done](const ConnectResult &result) {
        // A refresh spends the refresh token: only a gateway that refused this token earns one, and
        // at most one per outage; an unreachable or failing gateway is tried again with the same token.
        if (result || self->_refreshedThisOutage || !isGatewayTokenRefusal(result.error()))
            return done.resolve(core::Done{});
        // Set before the refresh is sent, so that another attempt refused while this one is
        // pending, such as one from handleAppResumed(), does not start a second refresh.
        self->_refreshedThisOutage = true;
        self->_s.refreshToken().onFinished(self, [self, token, done](const std::optional<QString> &fresh) {
            const auto refreshed = normalized(fresh);
            // The same token coming back would only be refused again, so it counts as a failed
            // refresh.
            if (!refreshed || *refreshed == *token) {
                self->publishConnectionState(SocketConnectionState::disconnected);
                return done.resolve(core::Done{});
            }
            // Only a failure is published here; changes the socket itself reports arrive through
            // onConnectionState().
            self->tryConnect(*refreshed).onFinished(self, [self, done](const ConnectResult &second) {
                if (!second)
                    self->publishConnectionState(SocketConnectionState::disconnected);
                done.resolve(core::Done{});
            });
        });
    });
    return done.future();
}

// Arms a single one-shot timer. A _reconnectTimer of 0 means none is pending, so repeated calls do
// not stack up ticks.
void ChatConnectionLifecycleCoordinator::ensureReconnectLoop()
{
    if (_reconnectTimer != 0 || !_bound)
        return;
    QPointer<ChatConnectionLifecycleCoordinator> self(this);
    _reconnectTimer = _p.scheduler.start(reconnectIntervalMs, [self] {
        if (self)
            self->reconnectTick();
    });
}

void ChatConnectionLifecycleCoordinator::cancelReconnectLoop()
{
    _p.scheduler.cancel(_reconnectTimer);
    _reconnectTimer = 0;
}

void ChatConnectionLifecycleCoordinator::reconnectTick()
{
    // This timer has fired. Its id must be cleared first, or ensureReconnectLoop() below would
    // take it for a pending one and the loop would end.
    _reconnectTimer = 0;
    const auto state = _s.socket->connectionState();
    const bool up = state == SocketConnectionState::connected || state == SocketConnectionState::connecting ||
                    state == SocketConnectionState::reconnecting;
    ensureReconnectLoop(); // periodic: the next tick in 2 seconds
    // Ticks go on while an attempt is waiting for its answer, possibly for longer than one
    // interval; _connectAttempt keeps them from starting another beside it.
    if (up || _connectAttempt)
        return;
    _connectAttempt = true;
    QPointer<ChatConnectionLifecycleCoordinator> self(this);
    connectIfPossible().onFinished(this, [self](const core::Done &) { self->_connectAttempt = false; });
}

// Runs one catch-up per socket connection at a time. Callers that arrive during a catch-up for the
// same generation share its future; a new generation starts its own.
core::Future<core::Done> ChatConnectionLifecycleCoordinator::syncCurrentSocketGeneration()
{
    if (_s.socket->connectionState() != SocketConnectionState::connected)
        return core::Future<core::Done>::ready(core::Done{});
    const int g = _s.socket->connectionGeneration();
    if (_runningSync && _syncingGeneration == g)
        return *_runningSync;
    _syncingGeneration = g;
    auto running = refreshChatStateFromServer();
    _runningSync = running;
    QPointer<ChatConnectionLifecycleCoordinator> self(this);
    running.onFinished(this, [self, g](const core::Done &) {
        // An older catch-up may finish late. If generation 3 ends after 4 has started, the stored
        // number is 4, so the newer run's record is left alone.
        if (self->_syncingGeneration == g) {
            self->_syncingGeneration.reset();
            self->_runningSync.reset();
        }
    });
    return running;
}

// The returned function holds the socket pointer rather than this coordinator, and leaves the
// cursor out of the request when it is blank.
ChatConnectionCoordinator::SyncSender ChatConnectionLifecycleCoordinator::syncSender()
{
    auto *socket = _s.socket;
    return [socket](const QString &c, int limit, const std::optional<QString> &cursor) {
        QJsonObject params{{u"conversationId"_s, c}, {u"limit"_s, limit}};
        const QString k = cursor.value_or(QString()).trimmed();
        if (!k.isEmpty())
            params.insert(u"cursor"_s, k);
        return socket->request(keys::timelineSync, params);
    };
}

// During a catch-up the answer comes from the cursors as they stood at its start. Live events move
// the latest cursors meanwhile, and syncing from a moved one could skip the rows missed during the
// outage.
std::optional<QString> ChatConnectionLifecycleCoordinator::catchUpCursor(const QString &conversationId) const
{
    if (!_catchUpCursors)
        return _p.cursors.getLatestSyncCursor(conversationId);
    return _catchUpCursors->value(conversationId.trimmed());
}

core::Future<core::Done> ChatConnectionLifecycleCoordinator::refreshChatStateFromServer()
{
    core::Promise<core::Done> done;
    QPointer<ChatConnectionLifecycleCoordinator> self(this);
    _catchUpCursors = _p.cursors.latestCursors();
    // Numbers the catch-ups so that only the newest drops the snapshot; one that ends late must
    // not remove the snapshot its successor is using.
    const int catchUp = ++_catchUps;
    done.future().onFinished(this, [self, catchUp](const core::Done &) {
        if (self && self->_catchUps == catchUp)
            self->_catchUpCursors.reset();
    });
    // The common ending for a sync and a reload: the cursor step comes first, then the runtime
    // state is reconciled with the rows now held. The future is resolved even if the coordinator
    // has gone.
    auto finish = [self, done](const QString &c) {
        if (self) {
            self->_p.cursors.afterConversationCursorAdvanced(c);
            self->_p.runtime.reconcileConversationRuntimeState(c);
        }
        done.resolve(core::Done{});
    };
    _p.loadConversations().onFinished(this, [self, done, finish](const core::Done &) {
        self->resumeTrackedConversations().onFinished(self, [self, done, finish](const core::Done &) {
            // Read only now, because the user may have opened another conversation during the two
            // earlier steps.
            const QString c = self->openConversation();
            if (c.isEmpty())
                return done.resolve(core::Done{});
            auto reload = [self, c, finish] {
                self->_p.reloadHistory(c).onFinished(
                    self, [c, finish](const OlderHistoryLoadResult &) { finish(c); });
            };
            // The socket may have dropped since the catch-up began; the history is then reloaded
            // instead of asking over the socket.
            if (!self->_p.state.readState().isConnected())
                return reload();
            self->_p.history.syncLatestMessages(c, self->catchUpCursor(c), self->syncSender())
                .onFinished(self, [c, reload, finish](const bool &synced) {
                    if (synced)
                        finish(c);
                    else
                        reload();
                });
        });
    });
    return done.future();
}

// Asks the server which conversations have moved on and works through the reply. The future
// resolves in every outcome, so a failed resume does not hold up the open conversation's sync.
core::Future<core::Done> ChatConnectionLifecycleCoordinator::resumeTrackedConversations()
{
    auto pass = std::make_shared<ResumePass>();
    if (!_p.state.readState().isConnected()) {
        pass->done.resolve(core::Done{});
        return pass->done.future();
    }
    QPointer<ChatConnectionLifecycleCoordinator> self(this);
    _s.socket->request(keys::timelineResume, QJsonObject{{u"limit"_s, resumeLimit}})
        .onFinished(this, [self, pass](const session::ClientSocketService::RequestResult &reply) {
            // a gateway error, a time-out or a closed socket ends the pass quietly
            if (!reply || !reply.value().isObject() ||
                !reply.value().toObject().value(u"conversations"_s).isArray())
                return pass->done.resolve(core::Done{});
            pass->entries = reply.value().toObject().value(u"conversations"_s).toArray();
            pass->current = self->openConversation();
            self->resumeStep(pass);
        });
    return pass->done.future();
}

// Handles entries until one needs a sync, then returns; the sync's callback calls this again.
// Syncs therefore run one at a time, and pass->index remembers the place.
void ChatConnectionLifecycleCoordinator::resumeStep(std::shared_ptr<ResumePass> pass)
{
    while (pass->index < pass->entries.size()) {
        // The index moves on before the entry is looked at, so skipped entries and failed syncs
        // are not visited twice.
        const QJsonValue element = pass->entries.at(pass->index++);
        if (!element.isObject())
            continue;
        const QJsonObject entry = element.toObject();
        if (!entry.value(u"conversation"_s).isObject())
            continue;
        const QString id = jsonText(entry.value(u"conversation"_s).toObject().value(u"id"_s)).trimmed();
        if (id.isEmpty())
            continue;
        const core::JsonValue entryValue = core::JsonText::fromQJsonValue(entry);
        const QJsonValue needsSync = entry.value(u"needsSync"_s);
        // Nothing to fetch here: either the server reports no gap or the open conversation will be
        // synced later. Its activity is restored directly. A needsSync that is not a boolean true
        // counts as no.
        if (!(needsSync.isBool() && needsSync.toBool()) || id == pass->current) {
            _p.runtime.restoreConversationActivity(entryValue);
            _p.runtime.reconcileConversationRuntimeState(id);
            continue;
        }
        // The client's own cursor wins; the server's acknowledged one is used only when the client
        // has none. With both blank, the sync is sent without a cursor.
        QString cursor = catchUpCursor(id).value_or(QString());
        if (cursor.trimmed().isEmpty())
            cursor = jsonText(entry.value(u"ackedCursor"_s));
        cursor = cursor.trimmed();
        if (pass->synced >= maxResumeSyncs)
            break;
        QPointer<ChatConnectionLifecycleCoordinator> self(this);
        _p.history
            .syncLatestMessages(id, cursor.isEmpty() ? std::nullopt : std::optional<QString>(cursor),
                                syncSender())
            .onFinished(this, [self, pass, id, entryValue](const bool &ok) {
                // Activity is restored only after the missed rows are in, so that reconciling sees
                // both. A failed sync leaves this conversation untouched and the pass moves on.
                if (ok) {
                    self->_p.runtime.restoreConversationActivity(entryValue);
                    self->_p.cursors.afterConversationCursorAdvanced(id);
                    self->_p.runtime.reconcileConversationRuntimeState(id);
                    pass->synced += 1;
                }
                self->resumeStep(pass);
            });
        return;
    }
    pass->done.resolve(core::Done{});
}

void ChatConnectionLifecycleCoordinator::handleAppResumed()
{
    QPointer<ChatConnectionLifecycleCoordinator> self(this);
    if (_s.socket->connectionState() != SocketConnectionState::connected) {
        // If the attempt fails, syncCurrentSocketGeneration() sees no connection and returns at
        // once. If it succeeds, the call joins the catch-up that the connection itself may already
        // have started.
        connectIfPossible().onFinished(this,
                                       [self](const core::Done &) { self->syncCurrentSocketGeneration(); });
        return;
    }
    syncCurrentSocketGeneration();
}

void ChatConnectionLifecycleCoordinator::setInflightConversationId(
    const std::optional<QString> &conversationId)
{
    _inflightConversationId = conversationId;
    // Also handles clearing: scheduling cancels the old timer first and then stops, as nothing is
    // in flight.
    scheduleStalledTurnSync();
}

void ChatConnectionLifecycleCoordinator::cancelStalledTurnTimer()
{
    _p.scheduler.cancel(_stalledTimer);
    _stalledTimer = 0;
}

// Restarts the full waiting period on each call, so the timer fires only after stalledTurnMs
// without activity.
void ChatConnectionLifecycleCoordinator::scheduleStalledTurnSync()
{
    cancelStalledTurnTimer();
    const QString t = inflight();
    if (t.isEmpty() || !_bound)
        return;
    QPointer<ChatConnectionLifecycleCoordinator> self(this);
    _stalledTimer = _p.scheduler.start(_s.stalledTurnMs, [self, t] {
        if (!self)
            return;
        // The fired timer's id is forgotten before reconciling, which may arm a new one.
        self->_stalledTimer = 0;
        self->reconcileStalledTurn(t);
    });
}

// Expiry is also checked against the scheduler's clock, as the expired flag may lag behind. An
// approval whose expiry equals the current time no longer counts.
bool ChatConnectionLifecycleCoordinator::awaitsApproval(const QString &conversationId) const
{
    const ChatDateTime now = ChatDateTime::fromClock(_p.scheduler);
    for (const PendingApproval &approval : _p.store.getApprovalsForConversation(conversationId))
        if (!approval.expired && now.microsecondsSinceEpoch < approval.expiresAt.microsecondsSinceEpoch)
            return true;
    return false;
}

void ChatConnectionLifecycleCoordinator::reconcileStalledTurn(const QString &t)
{
    // The timer was armed for t; another conversation may be in flight by now. When offline,
    // onConnectionState() arms the timer again on reconnecting.
    if (inflight() != t || !_p.state.readState().isConnected())
        return;
    // A turn that waits for the user's decision is quiet, not stalled: watched again, not reloaded.
    if (awaitsApproval(t)) {
        scheduleStalledTurnSync();
        return;
    }
    QPointer<ChatConnectionLifecycleCoordinator> self(this);
    _p.reloadHistory(t).onFinished(this, [self, t](const OlderHistoryLoadResult &) {
        self->_p.cursors.afterConversationCursorAdvanced(t);
        self->_p.runtime.reconcileConversationRuntimeState(t);
        if (ChatRuntimeStateCoordinator::hasCompletedAssistantResponseAfterLatestUser(
                self->_p.store.getMessagesForConversation(t)))
            self->setInflightConversationId(std::nullopt);
        // No final answer yet, or the reload failed: keep watching with a new waiting period.
        if (self->inflight() == t)
            self->scheduleStalledTurnSync();
    });
}

// Activity in other conversations says nothing about the turn being waited for, so it leaves the
// timer alone.
void ChatConnectionLifecycleCoordinator::recordConversationActivity(const QString &conversationId)
{
    const QString t = inflight();
    if (!t.isEmpty() && t == conversationId.trimmed())
        scheduleStalledTurnSync();
}

// Learns the server's id for a conversation opened under a local one. With "local-1" open, a user
// row from conversation "c-42" whose client id "m-7" matches a row held under "local-1" reports
// the pair ("local-1", "c-42").
void ChatConnectionLifecycleCoordinator::noteServerConversation(const ChatMessage &row)
{
    if (!_p.conversationIdentified || row.sender != MessageSender::user)
        return;
    const QString server = row.conversationId.value_or(QString()).trimmed();
    const QString client = row.clientMessageId.value_or(QString()).trimmed();
    const QString open = openConversation();
    if (server.isEmpty() || client.isEmpty() || open.isEmpty() || open == server)
        return;
    // The open conversation's optimistic row carries the client's id as its own id.
    for (const ChatMessage &held : _p.store.getMessagesForConversation(open)) {
        if (held.sender == MessageSender::user &&
            (held.id.trimmed() == client || held.clientMessageId.value_or(QString()).trimmed() == client)) {
            _p.conversationIdentified(open, server);
            return;
        }
    }
}

// Stores a created or updated message and decides whether it ends the turn. Thinking rows are
// dropped before they touch the store or the timer.
void ChatConnectionLifecycleCoordinator::handleIncomingMessage(const QJsonValue &data)
{
    const auto payload = MessageRecordReader::unwrapRealtimeEnvelope(core::JsonText::fromQJsonValue(data));
    if (!payload)
        return;
    auto mapped = MessageRecordReader::read(*payload, RecordStrictness::lenient);
    if (!mapped || mapped->type == MessageType::thinking)
        return;
    ChatMessage row = *mapped;
    const QString own = row.conversationId.value_or(QString()).trimmed();
    recordConversationActivity(own);
    const QString t = inflight();
    // A row without a conversation id is given to the one in flight only if that one is also open;
    // otherwise it keeps no id.
    if (own.isEmpty() && !t.isEmpty() && openConversation() == t)
        row.conversationId = _inflightConversationId;
    const bool streaming =
        core::json::textForm(payload->value(u"status"_s)).value_or(QString()) == u"streaming"_s;
    noteServerConversation(row);
    _p.store.upsertMessage(row);
    const QString c = row.conversationId.value_or(QString()).trimmed();
    // Running out of credits ends the turn with no answer to follow, so the runtime state, the
    // thinking buffer and the waiting are all cleared here.
    if (row.status == MessageStatus::failed && row.errorDetails &&
        row.errorDetails->type.trimmed().toLower() == u"low_credits"_s && !c.isEmpty()) {
        _p.runtime.completeConversationRuntimeState(c);
        _p.events.clearThinkingBuffer(c);
        if (c == inflight())
            setInflightConversationId(std::nullopt);
    }
    _p.cursors.trackTimelineCursor(row.conversationId.value_or(QString()), row.createdAt, row.id);
    // Reads the store after the upsert, so this row is included. A finished agent row ends the
    // turn only if no work is still active and the answer comes after the latest user message; a
    // late update to an earlier answer does not.
    if (row.sender == MessageSender::agent && !streaming && !_p.runtime.hasActiveWork(c) &&
        ChatRuntimeStateCoordinator::isCompletedAssistantResponse(row) &&
        ChatRuntimeStateCoordinator::hasCompletedAssistantResponseAfterLatestUser(
            _p.store.getMessagesForConversation(c))) {
        _p.runtime.completeConversationRuntimeState(c);
        if (c == inflight())
            setInflightConversationId(std::nullopt);
    }
}

void ChatConnectionLifecycleCoordinator::handleTimelineEvent(const QJsonValue &data)
{
    const core::JsonValue value = core::JsonText::fromQJsonValue(data);
    // Runs before the hasActiveWork() checks below, which need to see the state with this event
    // already applied.
    _p.events.handleTimelineEvent(value);
    const auto event = TimelineEventPayload::fromDynamic(value);
    if (!event)
        return;
    recordConversationActivity(event->conversationId);
    _p.cursors.trackTimelineCursor(event->conversationId, event->createdAt, event->id);
    if (endsTurnWithoutAnswer(event->type)) {
        // the handler has ended the turn: nothing more is coming to wait for
        if (!_p.runtime.hasActiveWork(event->conversationId) && event->conversationId.trimmed() == inflight())
            setInflightConversationId(std::nullopt);
        return;
    }
    if (event->type != u"agent.completed"_s && event->type != u"turn.completed"_s)
        return;
    // One agent finishing does not end the turn while other work in the conversation is still
    // active.
    if (_p.runtime.hasActiveWork(event->conversationId))
        return;
    // The turn is marked completed first and the state closed after; inOneChange groups the two
    // steps.
    _p.runtime.inOneChange([&] {
        _p.runtime.markConversationTurnCompleted(event->conversationId);
        _p.runtime.completeConversationRuntimeStateIfFinalAvailable(event->conversationId);
    });
    if (event->conversationId.trimmed() == inflight())
        setInflightConversationId(std::nullopt);
}

void ChatConnectionLifecycleCoordinator::handleRuntimeStatus(const QJsonValue &data)
{
    if (!data.isObject())
        return;
    const QJsonObject map = data.toObject();
    const QString conversation = jsonText(map.value(u"conversationId"_s)).trimmed();
    if (conversation.isEmpty())
        return;
    // Phase and step are lowercased as keywords, while the message keeps its case. Fields that are
    // absent are passed as empty strings.
    _p.runtime.applyRuntimePrepareStatus(conversation, jsonText(map.value(u"message"_s)).trimmed(),
                                         jsonText(map.value(u"phase"_s)).trimmed().toLower(),
                                         jsonText(map.value(u"step"_s)).trimmed().toLower());
}

void ChatConnectionLifecycleCoordinator::handleAssistantStream(const QJsonValue &data)
{
    const auto payload = MessageRecordReader::unwrapRealtimeEnvelope(core::JsonText::fromQJsonValue(data));
    if (!payload)
        return;
    _p.runtime.applyAssistantStreamSnapshot(*payload);
    // Streamed text counts as activity, so a long answer that keeps arriving does not trigger a
    // stalled-turn reload.
    recordConversationActivity(
        core::json::textForm(payload->value(u"conversationId"_s)).value_or(QString()).trimmed());
}

void ChatConnectionLifecycleCoordinator::handleActivitySnapshot(const QJsonValue &data)
{
    const auto payload = MessageRecordReader::unwrapRealtimeEnvelope(core::JsonText::fromQJsonValue(data));
    if (!payload)
        return;
    const core::JsonValue list = payload->value(u"conversations"_s);
    if (!list.isArray())
        return;
    // Entries that are not maps are skipped one by one, so a malformed entry does not discard the
    // rest of the snapshot.
    for (const auto &element : list.toArray())
        if (element.isMap())
            _p.runtime.restoreConversationActivity(element);
}

} // namespace osvara::chat
