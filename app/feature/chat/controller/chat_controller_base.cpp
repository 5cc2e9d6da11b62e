#include "feature/chat/controller/chat_controller_base.h"

namespace osvara::chat {

ChatControllerBase::ChatControllerBase(QObject *parent) : QObject(parent) {}

ChatControllerBase::~ChatControllerBase() = default;

void ChatControllerBase::setUiState(ChatUiState next)
{
    if (next == _uiState)
        return;
    _timeline.update(next.messages, next.activityMessages);
    _conversations.update(next.conversations, next.conversationId, next.busyConversationIds);
    _approvals.update(next.approvals);
    _uiState = std::move(next);
    emit uiStateChanged();
}

} // namespace osvara::chat
