/*
 * Forwards each history action to the ChatController and keeps no state between calls. Listing,
 * opening and starting go to the controller itself, while renaming, moving, deleting and the
 * folder actions go to the object its conversations() returns. Futures are handed back as
 * received, so the caller sees the outcome the controller's side produced.
 */
#include "feature/chat/controller/chat_history_port.h"

#include "feature/chat/controller/chat_controller.h"

namespace osvara::chat {

core::Future<core::Done> ChatHistoryPort::refreshConversations()
{
    return _controller.loadConversations(true);
}

void ChatHistoryPort::loadMoreConversations()
{
    _controller.loadMoreConversations();
}

void ChatHistoryPort::openConversation(const QString &conversationId)
{
    _controller.openConversation(conversationId);
}

void ChatHistoryPort::startNewWork()
{
    _controller.newConversation();
}

QString ChatHistoryPort::createConversationInFolder(const QString &folderId)
{
    // The id comes back directly rather than in a future, unlike the folder and rename actions.
    return _controller.createConversationInFolder(folderId);
}

core::Future<bool> ChatHistoryPort::renameConversation(const QString &conversationId, const QString &name)
{
    return _controller.conversations().renameConversation(conversationId, name);
}

core::Future<bool> ChatHistoryPort::moveConversationToFolder(const QString &conversationId,
                                                             const std::optional<QString> &folderId)
{
    // The optional is passed on as it is, so no folder and an empty folder id stay distinct for
    // the callee.
    return _controller.conversations().moveConversationToFolder(conversationId, folderId);
}

core::Future<bool> ChatHistoryPort::deleteConversation(const QString &conversationId)
{
    return _controller.conversations().deleteConversation(conversationId);
}

core::Future<bool> ChatHistoryPort::createConversationFolder(const QString &name)
{
    return _controller.conversations().createConversationFolder(name);
}

core::Future<bool> ChatHistoryPort::renameConversationFolder(const QString &folderId, const QString &name)
{
    return _controller.conversations().renameConversationFolder(folderId, name);
}

core::Future<bool> ChatHistoryPort::deleteConversationFolder(const QString &folderId)
{
    return _controller.conversations().deleteConversationFolder(folderId);
}

} // namespace osvara::chat
