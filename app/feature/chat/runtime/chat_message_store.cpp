#include "feature/chat/runtime/chat_message_store.h"

namespace osvara::chat {

void ChatMessageStore::setMessages(const QString &conversationId, const SharedRows &rows)
{
    _c.messagesByConversation.insert(conversationId, rows);
    _c.historyLoadedConversations.insert(conversationId);
}

void ChatMessageStore::remap(const QString &oldId, const QString &newId, const SharedRows &rows)
{
    _c.messagesByConversation.remove(oldId);
    _c.messagesByConversation.insert(newId, rows);
    _c.historyLoadedConversations.remove(oldId);
    _c.historyLoadedConversations.insert(newId);
    if (_c.historyLoadingConversations.remove(oldId))
        _c.historyLoadingConversations.insert(newId);
    if (_c.historyExhaustedConversations.remove(oldId))
        _c.historyExhaustedConversations.insert(newId);
    // A paging cursor the new id already has stands: it comes from the server's own history.
    if (const auto it = _c.olderHistoryCursors.constFind(oldId); it != _c.olderHistoryCursors.cend()) {
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the entry is removed before it is used
        const std::optional<QString> cursor = *it;
        _c.olderHistoryCursors.remove(oldId);
        if (!_c.olderHistoryCursors.contains(newId))
            _c.olderHistoryCursors.insert(newId, cursor);
    }
}

} // namespace osvara::chat
