#pragma once
// ChatConversationCoordinator: the sidebar's conversation list from the backend, page by page with
// the folders, seeded from the stored copy of the first page, and the user's edits of
// conversations and folders once the backend has accepted them.
#include "core/async/future.h"
#include "core/network/server_response.h"
#include "core/storage/key_value_access.h"
#include "feature/chat/model/network/message_network_service.h"
#include "feature/chat/runtime/chat_conversation_manager.h"
#include "feature/chat/runtime/chat_cursor_ack_manager.h"
#include "feature/chat/runtime/chat_session_collections.h"
#include "feature/chat/runtime/chat_state.h"
#include "feature/chat/runtime/chat_state_port.h"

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
        // Keeps the first page's copy for the next start, under the signed-in user's keys.
        core::KeyValueAccess storage;
        // The clock in milliseconds since the epoch; the system clock when none is given.
        std::function<qint64()> nowMs = {};
        // The signed-in user now; a reply that lands under another user is dropped. None: no check.
        std::function<QString()> userId = {};
    };
    // How recent a first-page load must be to serve a connect's catch-up without another request.
    static constexpr int catchUpReuseMs = 500;

    ChatConversationCoordinator(Rest rest, ErrorCheck errorOccured, Parts parts, QObject *parent = nullptr);

    // A load asked for while one runs joins it (no second request).
    core::Future<core::Done> loadConversations(bool appendOlder = false);
    // The first page for a connect's catch-up: a load that runs serves it, and so does, for the
    // first catch-up, a load that finished a moment ago; the page's first load and the catch-up
    // at sign-in thus make one request.
    core::Future<core::Done> loadConversationsForCatchUp();
    core::Future<core::Done> loadMoreConversations() { return loadConversations(true); }
    // The first page after a change on the server (a conversation just created): a load that runs
    // may have been answered before the change, so one more load follows it; several such asks
    // while it runs share that one follow-up.
    core::Future<core::Done> reloadConversations();
    core::Future<bool> renameConversation(const QString &conversationId, const QString &title);
    core::Future<bool> moveConversationToFolder(const QString &conversationId,
                                                const std::optional<QString> &folderId);
    core::Future<bool> deleteConversation(const QString &conversationId);
    core::Future<bool> createConversationFolder(const QString &name);
    core::Future<bool> renameConversationFolder(const QString &folderId, const QString &name);
    core::Future<bool> deleteConversationFolder(const QString &folderId);
    // Ends the coordinator with its user's sign-in: replies still on their way change nothing,
    // neither the list nor the stored copy, and no further load starts.
    void dispose();
    bool isDisposed() const { return _disposed; }

private:
    QString currentUser() const;
    // The reply belongs to the sign-in that asked for it.
    bool stillOwner(const QString &askedBy) const;
    qint64 now() const;
    void seedFromCache();
    void writeCache(const QJsonObject &conversations, const QJsonObject &folders);
    void publishList(const QList<Conversation> &conversations, const QList<ConversationFolder> &folders);
    core::Future<bool> edit(core::Future<RestResult> request, std::function<void(const QJsonObject &)> apply);

    Rest _rest;
    ErrorCheck _errorOccured;
    Parts _parts;
    bool _isLoadingConversations = false;
    std::optional<core::Future<core::Done>> _runningLoad;
    std::optional<core::Future<core::Done>> _queuedReload;
    std::optional<qint64> _firstPageLoadedAtMs; // when the last first-page load succeeded
    bool _caughtUp = false;                     // a catch-up has asked for the list before
    std::optional<QString> _conversationsCursor;
    bool _hasReachedConversationsEnd = false;
    bool _disposed = false;
};

} // namespace osvara::chat
