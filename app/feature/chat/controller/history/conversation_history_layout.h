#pragma once
// How the history lays out the chat state's lists for a search text: which folders show, which
// conversations go into each folder's group and which are listed outside folders, or which of the
// loading and empty states shows instead. A pure function, linear in the lists.
#include "feature/chat/model/conversation.h"
#include "feature/chat/model/conversation_folder.h"

#include <QList>
#include <QString>
#include <functional>

namespace osvara::chat::history {

// The groups point into the conversation list the layout was made from.
struct HistoryFolderGroup {
    ConversationFolder folder;
    QString folderId; // trimmed
    QList<const Conversation *> conversations;
    qsizetype index = 0; // the folder's place in the list the layout was made from
};

struct HistoryLayout {
    enum class View { List, Loading, NoWork, NoMatch };
    View view = View::List;
    QList<HistoryFolderGroup> folders;   // the visible folders, in the state's order
    QList<const Conversation *> unfiled; // no folder, or a folder that is not shown
};

// A conversation matches when its name, first message, last message or id contains the query
// (trimmed and lower-cased).
bool conversationMatches(const Conversation &conversation, const QString &query);
using ConversationMatcher = std::function<bool(const Conversation &, const QString &query)>;

// `matches` answers as conversationMatches does (a caller may answer from texts it keeps
// lower-cased); none uses conversationMatches.
HistoryLayout layoutHistory(const QList<Conversation> &conversations,
                            const QList<ConversationFolder> &folders, bool loadingConversations,
                            const QString &searchText, const ConversationMatcher &matches = {});

// A dragged row carries its conversation's folder id; a folder's section takes it unless it is
// already there, the section outside folders (sectionFolderId none) only when it is in a folder.
bool acceptsDrop(const QString &payloadFolderId, const std::optional<QString> &sectionFolderId);

} // namespace osvara::chat::history
