#pragma once
// ChatConversationCoordinator: the sidebar's conversation list from the backend, page by page with
// the folders, seeded from the stored copy of the first page, and the user's edits of
// conversations and folders once the backend has accepted them.
#include "core/async/future.h"
#include "core/network/server_response.h"
#include "feature/chat/controller/chat_conversation_manager.h"
#include "feature/chat/controller/chat_cursor_ack_manager.h"
#include "feature/chat/controller/chat_session_collections.h"
#include "feature/chat/controller/chat_state.h"
#include "feature/chat/controller/chat_state_port.h"
#include "feature/chat/model/network/message_network_service.h"

#include <QObject>
#include <functional>
#include <optional>

namespace osvara::chat {

class ChatConversationCoordinator : public QObject {
    Q_OBJECT
public:
    // The REST calls it makes (the chat REST service in the app).
    struct Rest {
        std::function<core::Future<RestResult>(const std::optional<QString> &)> getConversations;
        std::function<core::Future<RestResult>()> getConversationFolders;
        std::function<core::Future<RestResult>(const QString &, const QString &)> renameConversation;
        std::function<core::Future<RestResult>(const QString &, const std::optional<QString> &)>
            moveConversation;
        std::function<core::Future<RestResult>(const QString &)> deleteConversation;
        std::function<core::Future<RestResult>(const QString &)> createFolder;
        std::function<core::Future<RestResult>(const QString &, const QString &)> renameFolder;
        std::function<core::Future<RestResult>(const QString &)> deleteFolder;
        static Rest over(MessageNetworkService *service);
    };
    using ErrorCheck = std::function<bool(const std::optional<core::ServerResponse> &)>;
    // What it reads and writes; all of it outlives the coordinator.
    struct Parts {
        ChatStatePort &state;
        ChatConversationManager &manager;
        ChatCursorAckManager &cursors;
        ChatSessionCollections &collections;
    };

    ChatConversationCoordinator(Rest rest, ErrorCheck errorOccured, Parts parts, QObject *parent = nullptr);

    core::Future<core::Done> loadConversations(bool appendOlder = false);
    core::Future<core::Done> loadMoreConversations() { return loadConversations(true); }
    core::Future<bool> renameConversation(const QString &conversationId, const QString &title);
    core::Future<bool> moveConversationToFolder(const QString &conversationId,
                                                const std::optional<QString> &folderId);
    core::Future<bool> deleteConversation(const QString &conversationId);
    core::Future<bool> createConversationFolder(const QString &name);
    core::Future<bool> renameConversationFolder(const QString &folderId, const QString &name);
    core::Future<bool> deleteConversationFolder(const QString &folderId);

private:
    void seedFromCache();
    void writeCache(const QJsonObject &conversations, const QJsonObject &folders);
    void publishList(const QList<Conversation> &conversations, const QList<ConversationFolder> &folders);
    core::Future<bool> edit(core::Future<RestResult> request, std::function<void(const QJsonObject &)> apply);

    Rest _rest;
    ErrorCheck _errorOccured;
    Parts _parts;
    bool _isLoadingConversations = false;
    std::optional<QString> _conversationsCursor;
    bool _hasReachedConversationsEnd = false;
};

} // namespace osvara::chat
