/*
 * Adapts the ChatController to the interface the history works with, so the history needs no
 * knowledge of the controller's type.
 */
#pragma once
// ChatHistoryPort: the history's port over the application's ChatController.
#include "feature/chat/controller/history/conversation_history_port.h"

namespace osvara::chat {

// The forward declaration is enough for a reference member; the source file includes the full type
// before it calls anything on it.
class ChatController;

class ChatHistoryPort final : public ConversationHistoryPort {
public:
    // Only binds the reference and calls nothing on the controller.
    explicit ChatHistoryPort(ChatController &controller) : _controller(controller) {}

    core::Future<core::Done> refreshConversations() override;
    void loadMoreConversations() override;
    void openConversation(const QString &conversationId) override;
    void startNewWork() override;
    QString createConversationInFolder(const QString &folderId) override;
    core::Future<bool> renameConversation(const QString &conversationId, const QString &name) override;
    core::Future<bool> moveConversationToFolder(const QString &conversationId,
                                                const std::optional<QString> &folderId) override;
    core::Future<bool> deleteConversation(const QString &conversationId) override;
    core::Future<bool> createConversationFolder(const QString &name) override;
    core::Future<bool> renameConversationFolder(const QString &folderId, const QString &name) override;
    core::Future<bool> deleteConversationFolder(const QString &folderId) override;

private:
    // Not owned: the controller must outlive this port, since each method goes through the
    // reference.
    ChatController &_controller;
};

} // namespace osvara::chat
