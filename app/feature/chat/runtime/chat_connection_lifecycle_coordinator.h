#pragma once
// ChatConnectionLifecycleCoordinator: keeps the chat attached to the realtime gateway. It routes the
// six timeline events, reconnects every 2 seconds while the socket is down (the access token is
// refreshed at most once per outage, and only when the gateway refused it), runs one catch-up per
// connection (list, "timeline.resume", "timeline.sync"), and reloads the history of the turn in
// flight after 15 seconds without news of it.
#include "core/async/future.h"
#include "core/async/scheduler.h"
#include "core/json/json_value.h"
#include "core/socketio/client_socket_service.h"
#include "feature/chat/runtime/chat_connection_coordinator.h"
#include "feature/chat/runtime/chat_cursor_ack_manager.h"
#include "feature/chat/runtime/chat_runtime_state_coordinator.h"
#include "feature/chat/runtime/chat_session_state_store.h"
#include "feature/chat/runtime/chat_state.h"
#include "feature/chat/runtime/chat_state_port.h"
#include "feature/chat/runtime/chat_timeline_event_handler.h"

#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <functional>
#include <optional>

namespace osvara::chat {

class ChatConnectionLifecycleCoordinator : public QObject {
    Q_OBJECT
public:
    static constexpr int reconnectIntervalMs = 2000;
    static constexpr int resumeLimit = 100;
    static constexpr int maxResumeSyncs = 12;

    // The gateway it connects to and how it signs in.
    struct Services {
        session::ClientSocketService *socket = nullptr;
        std::function<std::optional<QString>()> token;
        std::function<core::Future<std::optional<QString>>()> refreshToken;
        std::function<std::optional<QString>()> deviceId;
        QString address;
        int stalledTurnMs = 15000;
    };
    // What the events reach; all of it outlives the coordinator.
    struct Parts {
        ChatStatePort &state;
        ChatConnectionCoordinator &history;
        ChatCursorAckManager &cursors;
        ChatSessionStateStore &store;
        ChatRuntimeStateCoordinator &runtime;
        ChatTimelineEventHandler &events;
        core::Scheduler &scheduler;
        // The controller's list load and its forced reload of one conversation's history.
        std::function<core::Future<core::Done>()> loadConversations;
        std::function<core::Future<OlderHistoryLoadResult>(const QString &)> reloadHistory;
        // The open conversation's local id and the server's id its user message was echoed under.
        std::function<void(const QString &localId, const QString &serverId)> conversationIdentified = {};
    };

    ChatConnectionLifecycleCoordinator(Services services, Parts parts, QObject *parent = nullptr);
    ~ChatConnectionLifecycleCoordinator() override;

    void bind();
    void unbind();
    bool isBound() const { return _bound; }
    core::Future<core::Done> connectIfPossible();
    void setInflightConversationId(const std::optional<QString> &conversationId);
    const std::optional<QString> &inflightConversationId() const { return _inflightConversationId; }
    core::Future<core::Done> refreshChatStateFromServer();
    core::Future<core::Done> resumeTrackedConversations();
    // The application came back to the foreground.
    void handleAppResumed();

    bool hasReconnectLoop() const { return _reconnectTimer != 0; }
    // A connect attempt of the reconnect loop is running (a refresh and its retry included).
    bool isConnectAttemptRunning() const { return _connectAttempt; }
    bool hasStalledTurnTimer() const { return _stalledTimer != 0; }
    bool isCatchingUp() const { return _runningSync.has_value(); }

private:
    core::Future<session::ClientSocketService::ConnectResult> tryConnect(const QString &token);
    void ensureReconnectLoop();
    void cancelReconnectLoop();
    void reconnectTick();
    core::Future<core::Done> syncCurrentSocketGeneration();
    void scheduleStalledTurnSync();
    void cancelStalledTurnTimer();
    void reconcileStalledTurn(const QString &conversationId);
    bool awaitsApproval(const QString &conversationId) const;
    void recordConversationActivity(const QString &conversationId);
    void onConnectionState(session::SocketConnectionState state);
    void publishConnectionState(session::SocketConnectionState state);
    ChatConnectionCoordinator::SyncSender syncSender();
    void resumeStep(std::shared_ptr<struct ResumePass> pass);

    void handleIncomingMessage(const QJsonValue &data);
    void noteServerConversation(const ChatMessage &row);
    void handleTimelineEvent(const QJsonValue &data);
    void handleRuntimeStatus(const QJsonValue &data);
    void handleAssistantStream(const QJsonValue &data);
    void handleActivitySnapshot(const QJsonValue &data);

    // The conversation's cursor as it stood when the running catch-up began, or the latest one outside a
    // catch-up: live events during the catch-up move the latest cursor past rows missed while offline.
    std::optional<QString> catchUpCursor(const QString &conversationId) const;

    QString inflight() const { return _inflightConversationId.value_or(QString()).trimmed(); }
    QString openConversation() const;

    Services _s;
    Parts _p;
    bool _bound = false;
    bool _disposed = false;
    QMetaObject::Connection _stateConnection;
    QMetaObject::Connection _resumeConnection; // the resume listener
    core::Scheduler::TimerId _reconnectTimer = 0;
    bool _connectAttempt = false;
    bool _refreshedThisOutage = false; // until the next connected state
    core::Scheduler::TimerId _stalledTimer = 0;
    std::optional<QString> _inflightConversationId;
    std::optional<int> _syncingGeneration;
    std::optional<core::Future<core::Done>> _runningSync;
    std::optional<QHash<QString, std::optional<QString>>> _catchUpCursors;
    int _catchUps = 0; // catch-ups begun, so that only the newest clears its cursors
};

} // namespace osvara::chat
