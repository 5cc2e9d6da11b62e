/*
 * Turns each new chat state into model updates and change signals for the views, and builds the
 * parts that run beside them. A state passes through the list models first, then replaces the
 * stored one, then reaches the page and the interactive requests. The virtual operations here are
 * fallbacks that answer at once with an already completed future, so a derived controller
 * overrides just what it supports.
 */
#include "feature/chat/controller/chat_controller_base.h"

#include "feature/chat/controller/workspace_slots.h"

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

core::Future<bool> ChatControllerBase::resolveApproval(const QString &, const QString &)
{
    return core::Future<bool>::ready(false);
}

void ChatControllerBase::dismissPendingApproval(const QString &, const QString &) {}

core::Future<core::Expected<bool, core::QentAppException>>
ChatControllerBase::deleteSingleMessage(const ChatMessage &)
{
    return core::Future<core::Expected<bool, core::QentAppException>>::ready(
        core::Expected<bool, core::QentAppException>(false));
}

void ChatControllerBase::setUiState(ChatUiState next)
{
    if (next == _uiState)
        return;
    // The models are fed while uiState() still returns the old state, so a slot on a model's
    // signal must not expect the new one there.
    const TimelineChange change =
        _items.update(next.messages, next.activityMessages, next.turnActive, next.conversationId);
    _conversations.update(next.conversations, next.conversationId, next.busyConversationIds);
    _approvals.update(next.approvals);
    // The old state is kept because the page and the sharing test below compare against it.
    const ChatUiState previous = std::exchange(_uiState, std::move(next));
    ChatUiState view = _uiState.withoutLists();
    const bool viewChanged = view != _viewState;
    _viewState = std::move(view);
    emit uiStateChanged();
    if (viewChanged)
        emit viewStateChanged();
    _page.uiStateChanged(previous, _uiState, change);
    // Null until buildParts and again after releaseParts. The test is on shared storage, not
    // content: an equal list in its own storage is passed on again.
    if (_interactive && !previous.messages.isSharedWith(_uiState.messages))
        _interactive->setMessages(_uiState.messages);
}

void ChatControllerBase::buildParts(Ports ports)
{
    _composer = std::make_unique<ChatComposerController>(ports.composer);
    InteractiveInputServices i;
    i.chat = ports.composer.chat;
    i.uploader = ports.composer.uploader;
    i.scheduler = ports.composer.scheduler;
    i.haptics = ports.composer.haptics;
    i.showError = ports.composer.showError;
    i.reducedMotion = ports.interactiveReducedMotion;
    _interactive = std::make_unique<InteractiveInputController>(i);
    // States set before this point skipped the missing controller, so it catches up here.
    _interactive->setMessages(_uiState.messages);
    // Must precede the move of ports.history below. The lambda copies the workspace pointer, since
    // ports ends with this call.
    if (!ports.history.closeSideBar && ports.composer.workspace)
        ports.history.closeSideBar = [workspace = ports.composer.workspace] {
            workspace->setSideBarOpen(false);
        };
    _history = std::make_unique<ConversationHistoryController>(*this, std::move(ports.history));
    _imagePreview = std::make_unique<MessageImagePreview>(std::move(ports.imagePreview));
}

void ChatControllerBase::releaseParts()
{
    // Reverse of the building order; the image preview stays until the base is destroyed.
    _history.reset();
    _interactive.reset();
    _composer.reset();
}

} // namespace osvara::chat
