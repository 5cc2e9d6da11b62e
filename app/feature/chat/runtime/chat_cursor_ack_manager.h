#pragma once
// ChatCursorAckManager: the newest timeline point seen per conversation, kept across restarts,
// and the debounced "timeline.ack" that tells the gateway about it. The latest-cursor map is
// shared by reference with the lifecycle and history coordinators.
#include "core/async/scheduler.h"
#include "core/storage/key_value_access.h"
#include "feature/chat/model/chat_date_time.h"
#include "feature/chat/runtime/gateway_request.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

namespace osvara::chat {

class ChatCursorAckManager : public QObject {
    Q_OBJECT
public:
    static constexpr int ackDelayMs = 800;
    static constexpr int persistDelayMs = 300;

    // The storage keeps the latest cursors across restarts.
    ChatCursorAckManager(std::function<bool()> isConnected, GatewayRequest request,
                         core::Scheduler &scheduler, core::KeyValueAccess storage, QObject *parent = nullptr);
    ~ChatCursorAckManager() override;

    // Fills the latest cursors from storage; done when it returns.
    void loadPersistedCursors();
    // Records the item's cursor when newer and schedules its acknowledgement.
    void trackTimelineCursor(const QString &conversationId, const std::optional<ChatDateTime> &createdAt,
                             const QString &id);
    // Persists and acknowledges the conversation's latest cursor.
    void afterConversationCursorAdvanced(const QString &conversationId);
    std::optional<QString> getLatestSyncCursor(const QString &conversationId) const;
    // Sends every pending acknowledgement now; failures keep them pending.
    core::Future<core::Done> flushPendingAcks();
    void removeCursor(const QString &conversationId);
    void remapCursor(const QString &oldId, const QString &newId);
    // Stops both timers; a waiting persistence is written at once so that no cursor is lost.
    void dispose();

    QHash<QString, std::optional<QString>> &latestCursors() { return _latestCursors; }
    const QList<QPair<QString, QString>> &pendingAcks() const { return _pendingAcks; }

private:
    void scheduleAck(const QString &conversationId, const QString &cursor);
    void scheduleCursorPersistence();
    void persistNow();
    QString latestOf(const QString &conversationId) const;

    std::function<bool()> _isConnected;
    GatewayRequest _request;
    core::Scheduler &_scheduler;
    core::KeyValueAccess _storage;
    QHash<QString, std::optional<QString>> _latestCursors;
    QList<QPair<QString, QString>> _pendingAcks; // in insertion order
    core::Scheduler::TimerId _persistTimer = 0;
    core::Scheduler::TimerId _ackTimer = 0;
    bool _disposed = false;
};

} // namespace osvara::chat
