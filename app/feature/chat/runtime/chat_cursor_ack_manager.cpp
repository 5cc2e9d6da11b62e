/*
 * Tracks how far each conversation's timeline has been seen and reports it with two debounced
 * timers, one for storage and one for the gateway. A newer item updates _latestCursors and starts
 * both; the storage timer writes the whole map, the other sends all of _pendingAcks in one
 * request. Entries leave _pendingAcks only once a request has succeeded, so a failure or a lost
 * connection costs nothing but time. The map is also handed out by reference, hence the trimming
 * of its values on reading. Stored cursors must be loaded before tracking starts, since loading
 * overwrites without comparing.
 */
#include "feature/chat/runtime/chat_cursor_ack_manager.h"

#include "feature/chat/runtime/chat_runtime_keys.h"
#include "feature/chat/runtime/timeline_cursor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <algorithm>

namespace osvara::chat {

ChatCursorAckManager::ChatCursorAckManager(std::function<bool()> isConnected, GatewayRequest request,
                                           core::Scheduler &scheduler, core::KeyValueAccess storage,
                                           QObject *parent)
    : QObject(parent), _isConnected(std::move(isConnected)), _request(std::move(request)),
      _scheduler(scheduler), _storage(std::move(storage))
{}

ChatCursorAckManager::~ChatCursorAckManager()
{
    // Runs while the members still exist, so a waiting write can go out; after an earlier
    // dispose() it does nothing.
    dispose();
}

void ChatCursorAckManager::loadPersistedCursors()
{
    if (!_storage.read)
        return;
    const std::optional<QString> stored = _storage.read(keys::storageLatestCursors);
    if (!stored || stored->trimmed().isEmpty())
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8());
    if (!doc.isObject())
        return;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = it.key().trimmed();
        QString value;
        // Numbers and booleans are taken as text too; 17 digits are enough to keep a double exact,
        // so 1700000000000 stays "1700000000000". Null, arrays and objects leave the value empty
        // and are skipped below.
        if (it.value().isString())
            value = it.value().toString();
        else if (it.value().isDouble())
            value = QString::number(it.value().toDouble(), 'g', 17);
        else if (it.value().isBool())
            value = it.value().toBool() ? QStringLiteral("true") : QStringLiteral("false");
        value = value.trimmed();
        if (!key.isEmpty() && !value.isEmpty())
            _latestCursors.insert(key, value);
    }
}

// An unknown conversation and one stored without a value both give an empty string, which callers
// take as "no cursor yet".
QString ChatCursorAckManager::latestOf(const QString &conversationId) const
{
    return _latestCursors.value(conversationId).value_or(QString()).trimmed();
}

void ChatCursorAckManager::trackTimelineCursor(const QString &conversationId,
                                               const std::optional<ChatDateTime> &createdAt,
                                               const QString &id)
{
    const QString c = conversationId.trimmed();
    const QString i = id.trimmed();
    if (c.isEmpty() || !createdAt || i.isEmpty())
        return;
    const QString cursor = timeline_cursor::make(*createdAt, i);
    const QString latest = latestOf(c);
    if (timeline_cursor::isAfter(cursor, latest)) {
        _latestCursors.insert(c, cursor);
        // The timer reads the map when it fires, so cursors recorded during the wait go into the
        // same write.
        scheduleCursorPersistence();
        scheduleAck(c, cursor);
        return;
    }
    // An older item never moves the acknowledgement back behind what the client has seen.
    scheduleAck(c, latest);
}

// For a cursor already put into the map through latestCursors(): nothing is compared here, so the
// map must be changed before the call.
void ChatCursorAckManager::afterConversationCursorAdvanced(const QString &conversationId)
{
    const QString c = conversationId.trimmed();
    if (c.isEmpty())
        return;
    const QString latest = latestOf(c);
    if (latest.isEmpty())
        return;
    scheduleCursorPersistence();
    scheduleAck(c, latest);
}

std::optional<QString> ChatCursorAckManager::getLatestSyncCursor(const QString &conversationId) const
{
    return _latestCursors.value(conversationId.trimmed());
}

void ChatCursorAckManager::scheduleAck(const QString &conversationId, const QString &cursor)
{
    const QString c = conversationId.trimmed();
    const QString k = cursor.trimmed();
    if (c.isEmpty() || k.isEmpty() || _disposed)
        return;
    bool found = false;
    for (auto &entry : _pendingAcks) {
        if (entry.first == c) {
            found = true;
            // A waiting cursor only moves forward. There is one entry per conversation, which the
            // reply handling in flushPendingAcks relies on when it stops at the first match.
            if (timeline_cursor::isAfter(k, entry.second) || entry.second == k)
                entry.second = k;
            break;
        }
    }
    if (!found)
        _pendingAcks.append({c, k});
    // Each call restarts the delay: items at 0, 500 and 1000 ms lead to one request at 1800 ms.
    _scheduler.cancel(_ackTimer);
    // The callback may fire after this object is gone; the guarded pointer is then null and
    // nothing happens.
    QPointer<ChatCursorAckManager> self(this);
    _ackTimer = _scheduler.start(ackDelayMs, [self] {
        if (self)
            self->flushPendingAcks();
    });
}

// The returned future tells when the attempt is over, not whether it succeeded; pendingAcks()
// shows what is still waiting.
core::Future<core::Done> ChatCursorAckManager::flushPendingAcks()
{
    // A direct call takes over from the waiting timer, which would otherwise flush again.
    _scheduler.cancel(_ackTimer);
    _ackTimer = 0;
    // Offline, the entries stay and no timer is set; they go out with the next scheduled or direct
    // flush.
    if (_pendingAcks.isEmpty() || !_isConnected())
        return core::Future<core::Done>::ready(core::Done{});
    // The reply is checked against what was sent, since the pending list can change in the
    // meantime.
    const QList<QPair<QString, QString>> snapshot = _pendingAcks;
    QJsonArray acks;
    for (const auto &[c, k] : snapshot)
        acks.append(QJsonObject{{QStringLiteral("conversationId"), c}, {QStringLiteral("cursor"), k}});
    core::Promise<core::Done> done;
    QPointer<ChatCursorAckManager> self(this);
    _request(keys::timelineAck, QJsonObject{{QStringLiteral("acks"), acks}})
        .onFinished(nullptr,
                    [self, snapshot, done](const session::ClientSocketService::RequestResult &result) {
                        if (self && result.hasValue()) {
                            for (const auto &[c, k] : snapshot) {
                                for (qsizetype i = 0; i < self->_pendingAcks.size(); ++i) {
                                    if (self->_pendingAcks.at(i).first == c) {
                                        // If k1 was sent and k2 arrived before the reply, the
                                        // entry now holds k2 and must stay, or k2 would never be
                                        // acknowledged.
                                        if (self->_pendingAcks.at(i).second == k)
                                            self->_pendingAcks.removeAt(i);
                                        break;
                                    }
                                }
                            }
                        }
                        done.resolve(core::Done{}); // a failed request keeps every entry pending
                    });
    return done.future();
}

void ChatCursorAckManager::removeCursor(const QString &conversationId)
{
    const QString c = conversationId.trimmed();
    if (c.isEmpty())
        return;
    _latestCursors.remove(c);
    // Without this the removed conversation would still be acknowledged. A reply already on its
    // way finds no entry and changes nothing.
    _pendingAcks.removeIf([&](const QPair<QString, QString> &e) { return e.first == c; });
    scheduleCursorPersistence();
}

void ChatCursorAckManager::remapCursor(const QString &oldId, const QString &newId)
{
    const QString o = oldId.trimmed();
    const QString n = newId.trimmed();
    if (o.isEmpty() || n.isEmpty() || o == n)
        return;
    // Items of the new id may have been seen before the id was known here: the newer cursor stands.
    const QString moved = latestOf(o);
    // The old id is dropped even when its cursor loses to the new id's.
    _latestCursors.remove(o);
    if (!moved.isEmpty() && timeline_cursor::isAfter(moved, latestOf(n)))
        _latestCursors.insert(n, moved);
    QString pending;
    // Taken out under the old id, so a reply to a request already sent can't clear it; it is sent
    // again under the new id. No timer is started here: it leaves with the next flush.
    for (qsizetype i = 0; i < _pendingAcks.size(); ++i) {
        if (_pendingAcks.at(i).first == o) {
            pending = _pendingAcks.takeAt(i).second;
            break;
        }
    }
    if (!pending.isEmpty()) {
        // the new id keeps its place in the batch when it already waits
        auto waiting = std::find_if(_pendingAcks.begin(), _pendingAcks.end(),
                                    [&](const QPair<QString, QString> &e) { return e.first == n; });
        if (waiting == _pendingAcks.end())
            _pendingAcks.append({n, pending});
        else if (timeline_cursor::isAfter(pending, waiting->second))
            waiting->second = pending;
    }
    scheduleCursorPersistence();
}

void ChatCursorAckManager::scheduleCursorPersistence()
{
    // After dispose() no timer may start, so a late change is written at once.
    if (_disposed) {
        persistNow();
        return;
    }
    _scheduler.cancel(_persistTimer);
    QPointer<ChatCursorAckManager> self(this);
    _persistTimer = _scheduler.start(persistDelayMs, [self] {
        if (!self)
            return;
        // Zero means that no write is waiting; dispose() decides by it whether to write.
        self->_persistTimer = 0;
        self->persistNow();
    });
}

// Replaces the stored value with the whole map, so removed conversations disappear from it; an
// empty map is written as "{}".
void ChatCursorAckManager::persistNow()
{
    QJsonObject object;
    for (auto it = _latestCursors.cbegin(); it != _latestCursors.cend(); ++it) {
        const QString key = it.key().trimmed();
        const QString value = it.value().value_or(QString()).trimmed();
        if (!key.isEmpty() && !value.isEmpty())
            object.insert(key, value);
    }
    // A closed storage (signed out or shutting down) keeps nothing.
    if (_storage.write)
        _storage.write(keys::storageLatestCursors,
                       QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

void ChatCursorAckManager::dispose()
{
    if (_disposed)
        return;
    // Set first, so that scheduleAck starts no new timer. Unsent acknowledgements are not flushed
    // here; only the cursors are saved.
    _disposed = true;
    _scheduler.cancel(_ackTimer);
    _ackTimer = 0;
    if (_persistTimer != 0) {
        _scheduler.cancel(_persistTimer);
        _persistTimer = 0;
        persistNow(); // a waiting persistence is written, never dropped
    }
}

} // namespace osvara::chat
