#pragma once
// OlderPageMerge: an older history page put in front of a conversation's held rows at a cost that
// follows the page, not the conversation. It keeps what the merge needs to know of the held rows
// (their keys, their completed tool calls, the least sequence of each runtime epoch, whether they
// are in plain order and free of hidden rows), read once per held list and extended by each page
// it puts in front, so a scroll through older pages reads each row once.
#include "feature/chat/runtime/chat_message_processor.h"
#include "feature/chat/runtime/shared_rows.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace osvara::chat {

class OlderPageMerge {
public:
    using HiddenRule = bool (*)(const ChatMessage &row);

    // isHidden: the rows the merge leaves out of the held ones.
    OlderPageMerge(const ChatMessageProcessor &processor, HiddenRule isHidden);

    // The page (ordered, without hidden rows) in front of the held rows, sharing them: what
    // mergeOlderHistoryMessages(held without hidden rows, page) gives. Nothing when the page could
    // change a held row or its place (a key both hold, a completed call a held row shows, an epoch
    // whose sequences would run against the times, a time not before the first held row's);
    // the caller merges the whole lists then.
    std::optional<SharedRows> prepend(const SharedRows &held, const QList<ChatMessage> &page);

    // Forgets the rows it read (another conversation, or none).
    void clear();

private:
    struct Index {
        QSet<QString> keys;
        QSet<QString> completedCalls;
        QHash<QString, qint64> leastSequence; // per runtime epoch
    };
    // Reads the held rows when they are not the list it last read or made.
    bool follow(const SharedRows &held);
    // Adds rows to the index.
    void take(Index &index, const QList<ChatMessage> &rows) const;

    const ChatMessageProcessor &_processor;
    HiddenRule _isHidden;
    SharedRows _rows; // the list the index describes
    bool _known = false;
    bool _usable = false; // the list is in plain order and holds no hidden rows
    Index _index;
};

} // namespace osvara::chat
