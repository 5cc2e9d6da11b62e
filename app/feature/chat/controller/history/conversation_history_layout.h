#pragma once
// How the history lays out the chat state's lists for a search text: which folders show, which
// conversations go into each folder's group and which are listed outside folders, or which of the
// loading and empty states shows instead. A pure function, linear in the lists.
#include "feature/chat/controller/history/history_view.h"
#include "feature/chat/model/conversation.h"
#include "feature/chat/model/conversation_folder.h"

#include <QList>
#include <QString>
#include <array>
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
    using View = HistoryView::Value;
    View view = View::List;
    QList<HistoryFolderGroup> folders;   // the visible folders, in the state's order
    QList<const Conversation *> unfiled; // no folder, or a folder that is not shown
};

// A conversation matches when its name, first message, last message or id contains the query
// (trimmed and lower-cased).
bool conversationMatches(const Conversation &conversation, const QString &query);

// What a search reads of one state's lists, made once per state: each conversation's searched
// texts, trimmed and lower-cased, side by side in one buffer, each folder's name the same way, and
// which folder takes each conversation. A letter then reads this memory in order and touches none
// of the state's records.
class HistorySearchIndex {
public:
    // A conversation's name, first message, last message and id, trimmed and lower-cased.
    using Texts = std::array<QString, 4>;
    using TextsOf = std::function<Texts(qsizetype conversation)>;

    HistorySearchIndex() = default;
    // `texts` gives the folded texts of each conversation (a caller may keep them folded); none
    // folds them here. The texts are read when a query first needs them, so a state that no search
    // reads copies none; `texts` must answer until then.
    HistorySearchIndex(const QList<Conversation> &conversations, const QList<ConversationFolder> &folders,
                       TextsOf texts = {});

    qsizetype conversationCount() const { return _folderOf.size(); }
    qsizetype folderCount() const { return _folderKey.size(); }
    bool conversationMatches(qsizetype conversation, QStringView query) const;
    // The conversations that match a query (trimmed and lower-cased, not empty), in order. `within`,
    // the matches of a query this one contains, narrows the test to them: a text that holds this
    // query holds that one too.
    QList<qsizetype> matching(QStringView query, const QList<qsizetype> *within = nullptr) const;
    bool folderNameMatches(qsizetype folder, QStringView query) const;
    // The first folder with the conversation's (trimmed) folder id, -1 for none.
    qsizetype folderOf(qsizetype conversation) const { return _folderOf.at(conversation); }
    // The first folder with the same (trimmed) id as this one, -1 for a folder without id.
    qsizetype folderKey(qsizetype folder) const { return _folderKey.at(folder); }

private:
    QStringView field(qsizetype at) const;
    void readTexts() const;

    QList<Conversation> _conversations; // shared with the caller's, until the texts are read
    QList<ConversationFolder> _folders;
    TextsOf _textsOf;
    mutable bool _textsRead = false;
    mutable QString _text;
    // Where each field starts in _text: four per conversation, then one per folder name, then the end.
    mutable QList<qint32> _starts;
    QList<qsizetype> _folderOf;
    QList<qsizetype> _folderKey;
};

HistoryLayout layoutHistory(const QList<Conversation> &conversations,
                            const QList<ConversationFolder> &folders, bool loadingConversations,
                            const QString &searchText);
// The same, reading the search from an index made from the same lists.
HistoryLayout layoutHistory(const QList<Conversation> &conversations,
                            const QList<ConversationFolder> &folders, bool loadingConversations,
                            const QString &searchText, const HistorySearchIndex &index);
// The same, given the conversations that match the search (all of them in order when it is empty).
HistoryLayout layoutHistory(const QList<Conversation> &conversations,
                            const QList<ConversationFolder> &folders, bool loadingConversations,
                            const QString &searchText, const HistorySearchIndex &index,
                            const QList<qsizetype> &matching);

// A dragged row carries its conversation's folder id; a folder's section takes it unless it is
// already there, the section outside folders (sectionFolderId none) only when it is in a folder.
bool acceptsDrop(const QString &payloadFolderId, const std::optional<QString> &sectionFolderId);

} // namespace osvara::chat::history
