#include "feature/chat/controller/history/conversation_history_layout.h"

#include <QHash>
#include <QSet>

namespace osvara::chat::history {

namespace {

bool contains(const std::optional<QString> &text, const QString &query)
{
    return text && text->trimmed().toLower().contains(query);
}

} // namespace

bool conversationMatches(const Conversation &conversation, const QString &query)
{
    return contains(conversation.conversationName, query) || contains(conversation.firstMessage, query) ||
           contains(conversation.lastMessage, query) || contains(conversation.id, query);
}

HistoryLayout layoutHistory(const QList<Conversation> &conversations,
                            const QList<ConversationFolder> &folders, bool loadingConversations,
                            const QString &searchText, const ConversationMatcher &matches)
{
    HistoryLayout layout;
    const QString query = searchText.trimmed().toLower();
    if (loadingConversations) {
        layout.view = HistoryLayout::View::Loading;
        return layout;
    }
    if (conversations.isEmpty() && folders.isEmpty()) {
        layout.view = HistoryLayout::View::NoWork;
        return layout;
    }
    QList<const Conversation *> matching;
    matching.reserve(conversations.size());
    for (const Conversation &c : conversations)
        if (query.isEmpty() || (matches ? matches(c, query) : conversationMatches(c, query)))
            matching.append(&c);
    QSet<QString> matchingFolderIds;
    if (!query.isEmpty())
        for (const Conversation *c : matching)
            if (const QString id = c->folderId.value_or(QString()).trimmed(); !id.isEmpty())
                matchingFolderIds.insert(id);

    QHash<QString, qsizetype> groupOf;
    for (qsizetype index = 0; index < folders.size(); ++index) {
        const ConversationFolder &folder = folders.at(index);
        const QString id = folder.id.value_or(QString()).trimmed();
        const bool visible = query.isEmpty() ||
                             folder.name.value_or(QString()).trimmed().toLower().contains(query) ||
                             matchingFolderIds.contains(id);
        if (!visible)
            continue;
        if (!id.isEmpty() && !groupOf.contains(id))
            groupOf.insert(id, layout.folders.size());
        layout.folders.append(HistoryFolderGroup{folder, id, {}, index});
    }
    if (matching.isEmpty() && layout.folders.isEmpty()) {
        layout.view = HistoryLayout::View::NoMatch;
        return layout;
    }
    for (const Conversation *c : matching) {
        const QString folderId = c->folderId.value_or(QString()).trimmed();
        const auto group = folderId.isEmpty() ? groupOf.constEnd() : groupOf.constFind(folderId);
        if (group != groupOf.constEnd())
            layout.folders[*group].conversations.append(c);
        else
            layout.unfiled.append(c);
    }
    return layout;
}

bool acceptsDrop(const QString &payloadFolderId, const std::optional<QString> &sectionFolderId)
{
    const QString from = payloadFolderId.trimmed();
    if (!sectionFolderId)
        return !from.isEmpty();
    return from != sectionFolderId->trimmed();
}

} // namespace osvara::chat::history
