#pragma once
// ChatConnectionCoordinator: brings a conversation's rows from the server into the runtime. History
// comes over HTTP in batches that never start in the middle of a turn; a "timeline.sync" reply is
// staged the same way; each first-page load also fetches the pending approvals. Everything it
// writes lives in the controller's shared collections.
#include "core/async/future.h"
#include "core/logging/qent_logger.h"
#include "core/network/server_response.h"
#include "core/socketio/client_socket_service.h"
#include "feature/chat/model/network/message_network_service.h"
#include "feature/chat/runtime/chat_message_processor.h"
#include "feature/chat/runtime/chat_session_collections.h"
#include "feature/chat/runtime/chat_session_state_store.h"
#include "feature/chat/runtime/chat_state.h"
#include "feature/chat/runtime/chat_state_port.h"
#include "feature/chat/runtime/older_history_load_result.h"
#include "feature/chat/runtime/older_page_merge.h"

#include <QJsonObject>
#include <QObject>
#include <functional>
#include <optional>

namespace osvara::chat {

class ChatConnectionCoordinator : public QObject {
    Q_OBJECT
public:
    static constexpr int maxBatchRequests = 20;
    static constexpr int maxStagedRows = 600;

    using FetchHistory =
        std::function<core::Future<RestResult>(const QString &, const std::optional<QString> &, int)>;
    using FetchApprovals = std::function<core::Future<RestResult>(const QString &)>;
    using ErrorCheck = std::function<bool(const std::optional<core::ServerResponse> &)>;
    using SyncSender = std::function<core::Future<session::ClientSocketService::RequestResult>(
        const QString &conversationId, int limit, const std::optional<QString> &cursor)>;

    // What it reads and writes; all of it outlives the coordinator.
    struct Parts {
        ChatStatePort &state;
        ChatSessionStateStore &store;
        ChatSessionCollections &collections;
        QHash<QString, std::optional<QString>> &latestCursors;
    };

    ChatConnectionCoordinator(core::QentLogger logger, FetchHistory fetchHistory,
                              FetchApprovals fetchApprovals, ErrorCheck errorOccured, Parts parts,
                              QObject *parent = nullptr);
    // Over the chat REST service.
    static ChatConnectionCoordinator *create(core::QentLogger logger, MessageNetworkService *service,
                                             ErrorCheck errorOccured, Parts parts, QObject *parent = nullptr);

    core::Future<OlderHistoryLoadResult> loadMessages(const QString &conversationId, bool appendOlder,
                                                      const std::optional<QString> &cursor, bool forceRefresh,
                                                      int limit = 30);
    // True when the reply was applied.
    core::Future<bool> syncLatestMessages(const QString &conversationId, const std::optional<QString> &cursor,
                                          const SyncSender &send);

    // Helpers with rules of their own, public for their tests.
    static bool isHiddenTimelineMessage(const ChatMessage &row);
    static std::optional<QString> extractNextCursor(const QJsonObject &payload);
    static std::optional<QString> extractLatestCursor(const QJsonObject &payload);
    static QList<PendingApproval>
    extractPendingApprovals(const QJsonObject &body, const QString &conversationId, const ChatDateTime &now);

private:
    struct Batch;
    void fetchBatchStep(std::shared_ptr<Batch> batch);
    void applyMessagesResponse(const QString &conversationId, bool older, const QJsonObject &payload,
                               bool mergeWithExisting, bool keepOlderHistory = false);
    void loadConversationApprovals(const QString &conversationId);
    QList<ChatMessage> withoutHidden(const QList<ChatMessage> &rows) const;
    QList<ChatMessage> withoutHidden(const SharedRows &rows) const;
    void setLoadingMessages(bool loading);

    core::QentLogger _logger;
    FetchHistory _fetchHistory;
    FetchApprovals _fetchApprovals;
    ErrorCheck _errorOccured;
    Parts _parts;
    OlderPageMerge _olderPages;
};

} // namespace osvara::chat
