#pragma once
// ChatController: the state holder of the chat runtime. It owns the published ChatState, creates
// the per-conversation collections and every store and coordinator, and offers the chat's
// operations. Each change is one stateChanged; the views see it as the ChatUiState of the base.
#include "core/async/qt_scheduler.h"
#include "core/logging/qent_logger.h"
#include "core/socketio/client_socket_service.h"
#include "feature/chat/controller/chat_composer_bridge.h"
#include "feature/chat/controller/chat_controller_base.h"
#include "feature/chat/controller/chat_history_port.h"
#include "feature/chat/controller/composer/chat_composer_controller.h"
#include "feature/chat/controller/history/conversation_history_controller.h"
#include "feature/chat/runtime/chat_connection_coordinator.h"
#include "feature/chat/runtime/chat_connection_lifecycle_coordinator.h"
#include "feature/chat/runtime/chat_conversation_coordinator.h"
#include "feature/chat/runtime/chat_conversation_manager.h"
#include "feature/chat/runtime/chat_cursor_ack_manager.h"
#include "feature/chat/runtime/chat_message_coordinator.h"
#include "feature/chat/runtime/chat_runtime_state_coordinator.h"
#include "feature/chat/runtime/chat_session_state_store.h"
#include "feature/chat/runtime/chat_state_port.h"
#include "feature/chat/runtime/chat_timeline_event_handler.h"
#include "feature/chat/runtime/notification_response_tracker.h"

#include <QObject>
#include <memory>
#include <vector>

namespace osvara::chat {

class AttachmentPreviewCoordinator;

class ChatController : public ChatControllerBase {
    Q_OBJECT
public:
    // The services it runs on; the scheduler and the address are the app's unless a test gives its own.
    struct Services {
        MessageNetworkService *messages = nullptr;
        session::ClientSocketService *socket = nullptr;
        QString address;
        std::function<std::optional<QString>()> token;
        std::function<core::Future<std::optional<QString>>()> refreshToken;
        std::function<std::optional<QString>()> deviceId;
        std::function<QString()> userId;
        // The attachment upload pipeline; absent where nothing uploads.
        ChatUploadService *uploads = nullptr;
        // The attachment previews (open, save, share, the files the user picked); required, shared
        // with the views that preview attachments.
        AttachmentPreviewCoordinator *previews = nullptr;
        // How the image preview's dialog is made and opened; the preview saves and shares through
        // the previews above. Absent: images open no preview.
        MessageImagePreview::Opener openImagePreview;
        // The notifications' clearing of a delivered event by its key; absent where there are none.
        std::function<core::Future<core::Done>(const QString &eventKey)> clearDeliveredEvent;
        // Told when a new chat's local id is seen to be a server conversation before its send reply
        // came (the gateway echoed the user's message under the server's id); absent: nobody asks.
        std::function<void(const QString &localId, const QString &serverId)> conversationIdentified;
        // Where the latest cursors and the first page of the conversation list are kept across
        // restarts; left out, the application's key-value storage.
        core::KeyValueAccess storage = core::KeyValueAccess::app();
        // The desktop asks for no animations, as it did when the controller was built.
        bool reducedMotion = false;
        // Owners of the services above, kept alive as long as the controller runs on them.
        std::vector<std::shared_ptr<void>> keepAlive;
        // The composer's platform; a piece left out is the desktop's own (the system clipboard,
        // the default microphone, error toasts, the stored privacy notice) or a private slot.
        struct Composer {
            WorkspaceSlots *workspace = nullptr;
            ScheduledReplyContextProvider *replyContext = nullptr;
            ComposerClipboard *clipboard = nullptr;
            core::QentHapticsFeedback *haptics = nullptr;
            AudioRecorder *recorder = nullptr;
            MicrophonePermission *permission = nullptr;
            std::function<void(const QString &)> showError;
            std::function<void(const ChatUploadException &)> reportUploadFailure;
            std::function<bool()> privacyNoticeSeen;
            std::function<void()> markPrivacyNoticeSeen;
            std::function<void()> openMicrophoneSettings;
            std::function<QString()> temporaryDirectory;
            // The application's agent mentions (outliving the controller); null: none.
            ComposerMiniAppController *mentions = nullptr;
            ModelStrengthController *modelStrength = nullptr; // outliving the controller; null: none
            std::function<void(const QString &title, const QString &message)> showHint;
            std::function<std::optional<core::Future<core::Done>>(const QString &packId)> openAgentDetail;
            std::function<void()> browseAgents;
            std::function<void()> openScheduledTasks;
            core::ProductEducation *education = nullptr; // outliving the controller; null: none
        } composer;
        // The work history's toasts (QentToast when left out) and whether the journey is on.
        struct History {
            std::function<void(const QString &)> showSuccess;
            std::function<void(const QString &)> showError;
            std::function<bool()> journeyEnabled;
            std::function<void(const QString &conversationId, const QString &title)> chooseJourneyGoal;
        } history;
    };

    explicit ChatController(Services services, QObject *parent = nullptr);
    ~ChatController() override;

    const ChatState &state() const { return _state; }
    // The conversations that may stay tracked for a reply window: every busy one, and the open one
    // while it shows processing, thinking or typing.
    static QSet<QString> activeConversations(const ChatState &state);
    NotificationResponseTracker &notificationResponseTracker() { return *_tracker; }

    core::Future<OlderHistoryLoadResult> loadMessages(const QString &conversationId, int limit = 30,
                                                      bool appendOlder = false,
                                                      const std::optional<QString> &cursor = std::nullopt,
                                                      bool forceRefresh = false);
    core::Future<OlderHistoryLoadResult> loadMoreMessages(int limit = 30);
    bool canLoadMoreMessages(const std::optional<QString> &conversationId = std::nullopt) const;
    core::Future<core::Done> loadConversations(bool forceRefresh = false);
    // The list again after a change on the server, even when a load is already running.
    core::Future<core::Done> reloadConversations();
    core::Future<core::Done> loadMoreConversations();
    void clearMessages();
    void addConversation(const QString &conversationId);
    bool isNewConversation() const { return !_state.conversationId().has_value(); }
    QString createConversationId();
    QString createConversationInFolder(const QString &folderId);
    void optimisticUpsertConversation(const QString &conversationId, const QString &preview,
                                      const std::optional<QString> &folderId = std::nullopt);
    void removeConversationById(const QString &conversationId);
    void remapConversationListId(const QString &oldId, const QString &newId);
    ChatConversationCoordinator &conversations() { return *_conversationCoordinator; }

    core::Future<SendMessageResult>
    sendMessage(const QString &text, const std::optional<QString> &conversationId,
                const core::JsonObject &metadata, const QStringList &attachmentPaths = {},
                const QList<ChatAttachmentPayloadDto> &inboundAttachments = {});
    core::Future<core::Expected<ChatMessageCoordinator::UploadedAttachments, UploadFailure>>
    uploadAttachmentPaths(const QStringList &paths, const ChatUploadService::CancelTokens &cancelTokens,
                          ChatUploadService::Progress progress,
                          ChatUploadService::StateReport onAttachmentUploadState = {},
                          const QHash<QString, QString> &resumeMultipartUploadIds = {});
    core::Future<bool> stopAgent();
    core::Future<bool> resolveApproval(const QString &approvalId, const QString &decision) override;
    void dismissPendingApproval(const QString &approvalId, const QString &conversationId) override;
    core::Future<core::Expected<bool, core::QentAppException>>
    deleteSingleMessage(const ChatMessage &message) override;
    // Marks as recovered every low-credit failure whose credits at failure are below the balance,
    // in the given conversation or (none) in every stored one and the open one; the state's
    // actionable failure follows.
    void resolveRecoveredLowCreditFailures(qint64 balanceCredits,
                                           const std::optional<QString> &conversationId);

    ChatConnectionLifecycleCoordinator &lifecycle() { return *_lifecycle; }
    ChatCursorAckManager &cursors() { return *_cursors; }
    ChatSessionStateStore &sessionStore() { return *_store; }

    void dispose();
    bool isDisposed() const { return _disposed; }

    core::Future<core::Done> loadConversationList() override { return loadConversations(); }
    core::Future<OlderHistoryLoadResult> loadHistory(const QString &conversationId) override
    {
        return loadMessages(conversationId, 30, false, std::nullopt, true);
    }
    core::Future<OlderHistoryLoadResult> loadOlderHistory(int limit) override
    {
        return loadMoreMessages(limit);
    }
    bool canLoadOlderHistory() const override { return canLoadMoreMessages(); }
    void resolveRecoveredLowCreditFailures(qint64 balanceCredits) override
    {
        resolveRecoveredLowCreditFailures(balanceCredits, std::nullopt);
    }

    // The page's actions.
    void viewOpened() override;
    void newConversation() override;
    void openConversation(const QString &conversationId) override;
    void requestMoreConversations() override;
    void saveAttachment(const QString &locator, const QString &fileName) override;

signals:
    void stateChanged();

private:
    void publishUiState();
    // The composer's and the history's ports over this controller and its services.
    void makeParts();
    void publishState(const ChatState &state);
    void replaceState(const ChatState &state);
    void remapConversationId(const std::optional<QString> &oldId, const QString &newId);
    void logAnswerProgress();
    QString inflight() const { return _lifecycle->inflightConversationId().value_or(QString()).trimmed(); }

    // How the collaborators read and publish _state.
    class StatePort : public ChatStatePort {
    public:
        explicit StatePort(ChatController &controller) : _controller(controller) {}
        ChatState readState() const override { return _controller._state; }
        void publish(const ChatState &next) override { _controller.publishState(next); }
        void publishFlags(const ChatState &next) override { _controller.replaceState(next); }
        void clearOpenConversation() override { _controller.clearMessages(); }

    private:
        ChatController &_controller;
    };

    Services _services;
    ChatState _state;
    StatePort _port{*this};
    bool _disposed = false;
    int _sendSequence = 0;
    QHash<QString, int> _latestSendByConversation;
    QSet<QString> _stoppingConversations;
    core::QentLogger _log;
    QString _loggedAnswer; // the answer row, revision and length last logged
    QSet<QString> _recoveredLowCreditKeys;
    ChatSessionCollections _collections;
    core::QtScheduler _scheduler;
    std::unique_ptr<NotificationResponseTracker> _tracker;
    std::unique_ptr<ChatCursorAckManager> _cursors;
    std::unique_ptr<ChatConversationManager> _conversationManager;
    std::unique_ptr<ChatSessionStateStore> _store;
    std::unique_ptr<ChatRuntimeStateCoordinator> _runtime;
    std::unique_ptr<ChatTimelineEventHandler> _events;
    std::unique_ptr<ChatMessageCoordinator> _messageCoordinator;
    std::unique_ptr<ChatConnectionCoordinator> _connectionCoordinator;
    std::unique_ptr<ChatConversationCoordinator> _conversationCoordinator;
    std::unique_ptr<ChatConnectionLifecycleCoordinator> _lifecycle;
    AttachmentPreviewCoordinator &_previews;
    std::vector<std::shared_ptr<void>> _composerParts; // the platform pieces the services left out
    std::unique_ptr<ChatComposerBridge> _composerBridge;
    ChatHistoryPort _historyPort{*this};
};

} // namespace osvara::chat
