#pragma once
// ChatConversationManager: the pure operations on the sidebar's conversation list and the table of
// folders chosen for conversations created locally. List edits read and publish the list through
// the two callbacks it is given; each publishes at most once.
#include "feature/chat/model/conversation.h"
#include "feature/chat/model/conversation_folder.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace osvara::core {
class ServerResponse;
}

namespace osvara::chat {

class ChatConversationManager {
public:
    using ReadConversations = std::function<QList<Conversation>()>;
    using PublishConversations = std::function<void(const QList<Conversation> &)>;
    using Clock = std::function<ChatDateTime()>;

    ChatConversationManager(ReadConversations read, PublishConversations publish,
                            Clock clock = &ChatDateTime::now);

    // Newest first by updatedAt, else lastActivityAt, else createdAt; undated last; on a tie a
    // WhatsApp conversation first. Stable for entries that compare equal.
    static QList<Conversation> sortedConversations(QList<Conversation> conversations);
    // By lower-cased name, then by creation time (none counts as the start of 1970).
    static QList<ConversationFolder> sortedFolders(QList<ConversationFolder> folders);
    // The folders of a folders response's raw "data" list; anything else gives none.
    static QList<ConversationFolder> parseConversationFolders(const QJsonValue &data);
    // A page merged into the list by trimmed id (page entries replace in place), blank ids dropped, sorted.
    static QList<Conversation> mergePage(const QList<Conversation> &current, const QList<Conversation> &page);

    void optimisticUpsertConversation(const QString &conversationId, const std::optional<QString> &folderId,
                                      const QString &preview);
    void removeConversationById(const QString &conversationId);
    void remapConversationListId(const QString &oldId, const QString &newId);
    void carryPendingConversationFolder(const QString &oldId, const QString &newId);
    void moveConversationLocallyToFolder(const QString &conversationId, const QString &folderId);

    QHash<QString, QString> &pendingConversationFolders() { return _pendingConversationFolders; }

private:
    ReadConversations _read;
    PublishConversations _publish;
    Clock _clock;
    QHash<QString, QString> _pendingConversationFolders;
};

} // namespace osvara::chat
