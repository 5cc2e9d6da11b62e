#include "feature/chat/controller/chat_controller_base.h"

namespace osvara::chat {

ChatControllerBase::ChatControllerBase(QObject *parent) : QObject(parent) {}

ChatControllerBase::~ChatControllerBase() = default;

core::Future<core::Done> ChatControllerBase::loadConversationList()
{
    return core::Future<core::Done>::ready({});
}

core::Future<OlderHistoryLoadResult> ChatControllerBase::loadHistory(const QString &)
{
    return core::Future<OlderHistoryLoadResult>::ready(OlderHistoryLoadResult::ignored());
}

core::Future<OlderHistoryLoadResult> ChatControllerBase::loadOlderHistory(int)
{
    return core::Future<OlderHistoryLoadResult>::ready(OlderHistoryLoadResult::exhausted());
}

void ChatControllerBase::resolveRecoveredLowCreditFailures(qint64) {}

void ChatControllerBase::setUiState(ChatUiState next)
{
    if (next == _uiState)
        return;
    _timeline.update(next.messages, next.activityMessages);
    const TimelineChange change =
        _items.update(next.messages, next.activityMessages, next.turnActive, next.conversationId);
    _conversations.update(next.conversations, next.conversationId, next.busyConversationIds);
    _approvals.update(next.approvals);
    const ChatUiState previous = std::exchange(_uiState, std::move(next));
    emit uiStateChanged();
    _page.uiStateChanged(previous, _uiState, change);
    if (_interactive && previous.messages.constData() != _uiState.messages.constData())
        _interactive->setMessages(_uiState.messages);
}

void ChatControllerBase::setInteractive(InteractiveInputController *interactive)
{
    _interactive = interactive;
    if (_interactive)
        _interactive->setMessages(_uiState.messages);
}

} // namespace osvara::chat
