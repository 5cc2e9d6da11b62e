#pragma once
// ConversationHistoryPort: what the history asks of the chat runtime. Every edit answers true
// once the backend accepted it and the chat state shows it, false for a refusal or a failure.
#include "core/async/future.h"

#include <QString>
#include <optional>

namespace osvara::chat {

class ConversationHistoryPort {
public:
    virtual ~ConversationHistoryPort() = default;
    virtual core::Future<core::Done> refreshConversations() = 0;
    // Ignored by the runtime while a load runs and after the last page.
    virtual void loadMoreConversations() = 0;
    // Makes it the open conversation and loads its messages.
    virtual void openConversation(const QString &conversationId) = 0;
    // An empty chat for new work.
    virtual void startNewWork() = 0;
    // A new local conversation first in the folder, opened; answers its id.
    virtual QString createConversationInFolder(const QString &folderId) = 0;
    virtual core::Future<bool> renameConversation(const QString &conversationId, const QString &name) = 0;
    virtual core::Future<bool> moveConversationToFolder(const QString &conversationId,
                                                        const std::optional<QString> &folderId) = 0;
    virtual core::Future<bool> deleteConversation(const QString &conversationId) = 0;
    virtual core::Future<bool> createConversationFolder(const QString &name) = 0;
    virtual core::Future<bool> renameConversationFolder(const QString &folderId, const QString &name) = 0;
    virtual core::Future<bool> deleteConversationFolder(const QString &folderId) = 0;
};

} // namespace osvara::chat
