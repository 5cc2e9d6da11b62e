#pragma once
// ChatMessageProcessor: every rule that turns optimistic, historical, pushed and streamed rows
// into one ordered timeline without duplicates. Stateless; every operation returns new lists.
#include "feature/chat/model/chat_message.h"
#include "feature/chat/runtime/shared_rows.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace osvara::chat {

// The text without white space around it. Ids and keys rarely have any, so their ends are looked
// at first: trimming is a call into the library per row of every search.
QStringView trimmedView(QStringView text);
QStringView trimmedView(const std::optional<QString> &text);

class ChatMessageProcessor {
public:
    struct MergeOptions {
        bool allowOptimisticReplacement = false;
        bool collapseTranscriptVariants = true;
    };

    // Duplicates collapsed (the preferred variant stays), then ordered: protocol sequence within
    // one runtime epoch, then time, then insertion order, then first appearance. The order is
    // computed from per-row keys, so it is total even when epochs mix.
    QList<ChatMessage> sortUniqueMessages(const QList<ChatMessage> &rows) const;
    // The same order over shared rows: the list itself when it is in plain order (isPlainOrder),
    // so its rows stay shared; otherwise a new list.
    SharedRows sortUniqueRows(const SharedRows &rows) const;
    // Whether sortUniqueMessages gives back this ordered list as it is and orders it by the rows'
    // own times: times never fall along it, no runtime epoch's sequence runs against its times,
    // each run of equal times stands as the pairwise rules order it, and no key is met twice.
    // One pass over the rows.
    bool isPlainOrder(const SharedRows &ordered) const;
    // A plain ordered list (isPlainOrder) whose row at `index` becomes `row`, or which takes `row`
    // after its last one when index is its size: what sortUniqueMessages makes of that list, by
    // moving that one row (binary search by time) and the rows of the equal-time runs it leaves
    // and joins; every other row keeps its place. Nothing when the change could move other rows
    // as well (the row's key held by another row, its sequence against its epoch's times); the
    // caller sorts the whole list then.
    struct PlacedRow {
        SharedRows rows;    // the other rows shared with `ordered`
        qsizetype at = 0;   // where the row went
        bool plain = false; // the result is plain ordered too
    };
    // keys, when given, are the keys of `ordered` (rowKey, each held by one row, as a plain order
    // holds them): the row's key is looked up there instead of among the rows.
    std::optional<PlacedRow> placeRow(const SharedRows &ordered, qsizetype index, const ChatMessage &row,
                                      const QSet<QString> *keys = nullptr) const;
    // The key that sorting collapses rows by: the stream part id, else the id (trimmed).
    static QString rowKey(const ChatMessage &row);
    // The activity rows only (no thinking rows), collapsed and ordered, superseded tool phases removed.
    QList<ChatMessage> sortActivityMessages(const QList<ChatMessage> &rows) const;
    bool isActivityMessage(const ChatMessage &row) const;
    // The rows without the other activity phases of the row's tool call.
    QList<ChatMessage> replaceActiveToolPhase(const QList<ChatMessage> &rows, const ChatMessage &row) const;
    QList<ChatMessage> mergeRealtimeMessage(const QList<ChatMessage> &rows, const ChatMessage &incoming,
                                            MergeOptions options) const;
    QList<ChatMessage> mergeRealtimeMessage(const QList<ChatMessage> &rows, const ChatMessage &incoming) const
    {
        return mergeRealtimeMessage(rows, incoming, MergeOptions{});
    }
    ChatMessage mergeMessageVariants(const ChatMessage &existing, const ChatMessage &incoming) const;
    // The row of the list that mergeRealtimeMessage merges the incoming one with, or -1 when it
    // appends it.
    qsizetype mergeTarget(const QList<ChatMessage> &rows, const ChatMessage &incoming,
                          MergeOptions options) const;
    qsizetype mergeTarget(const SharedRows &rows, const ChatMessage &incoming, MergeOptions options) const;
    QList<ChatMessage> mergeLatestMessages(const QList<ChatMessage> &held,
                                           const QList<ChatMessage> &latest) const;
    QList<ChatMessage> mergeOlderHistoryMessages(const QList<ChatMessage> &held,
                                                 const QList<ChatMessage> &older) const;
    QList<ChatMessage> dropSupersededActivityMessages(const QList<ChatMessage> &activityRows,
                                                      const ChatMessage &row) const;
    QList<ChatMessage> promotableActivityMessages(const QList<ChatMessage> &activityRows,
                                                  const ChatMessage &row) const;
    ChatMessage withActivityRenderIdentity(const ChatMessage &row,
                                           const QList<ChatMessage> &activityRows) const;
    // Whether both lists hold the same rows in the same order (shared lists compare at once).
    static bool sameMessageSequence(const QList<ChatMessage> &a, const QList<ChatMessage> &b);

    // Row facts shared with the event handler and the runtime coordinator.
    static QString toolEventType(const ChatMessage &row);
    static bool isToolStartedEvent(const QString &type);
    static bool isToolTerminalEvent(const QString &type);
    static bool isThinkingLike(const ChatMessage &row);
    // streamStartedAt, else createdAt, else the epoch instant, in microseconds.
    static qint64 messageTimestamp(const ChatMessage &row);
    static bool isCompletedToolTranscript(const ChatMessage &row);
    static QString activityPhaseId(const ChatMessage &row);

private:
    // Finds the row the incoming one merges with and merges it, or appends it; no ordering.
    void mergeInPlace(QList<ChatMessage> &list, const ChatMessage &incoming, MergeOptions options) const;
    QString fallbackMessageKey(const ChatMessage &row, qsizetype index) const;
    ChatMessage preferredVariant(const ChatMessage &existing, const ChatMessage &incoming) const;
    ChatMessage mergeToolLifecycleVariant(const ChatMessage &started, const ChatMessage &terminal) const;
    bool isSupersededActivityMessage(const ChatMessage &activityRow, const ChatMessage &row) const;
    bool shouldPromoteVisibleActivity(const ChatMessage &activityRow, const ChatMessage &row) const;
};

} // namespace osvara::chat
