#pragma once
// TimelineItemsTracker: the timeline's render items across published states, at a cost that does
// not grow with the conversation when only the activity rows changed (a streamed revision). The
// transcript is filtered, sorted and walked once; its last turn and the activity rows form the
// tail, rebuilt on each update, while the items before the tail are kept. A new transcript that
// changes only rows of the last turn, or adds rows after it (an answer promoted, a message sent),
// updates the tail and moves turns that ended into the kept items, without sorting the rest again.
// New rows in front of the transcript (an older page) that sort before its first turn become
// items in front of the kept ones, at a cost that follows the page.
// When a row would sort into an earlier turn the whole list is rebuilt. The items always equal
// renderItemsFromMessages(renderableMessages(state), turnActive). Not thread-safe.
#include "feature/chat/controller/timeline/chat_render_item.h"
#include "feature/chat/controller/timeline/timeline_rows.h"
#include "feature/chat/runtime/shared_rows.h"

#include <QHash>
#include <QList>

namespace osvara::chat {

class TimelineItemsTracker {
public:
    // Follows the next lists; gives how many leading items are the previous update's, unchanged.
    qsizetype update(const SharedRows &messages, const QList<ChatMessage> &activityMessages, bool turnActive);

    // After an update that put items in front of the last update's: how many went in front, and
    // how many of the last update's items follow them unchanged (all before its tail). Both 0
    // after any other update.
    qsizetype frontItemCount() const { return _frontItems; }
    qsizetype keptAfterFront() const { return _keptAfterFront; }

    qsizetype itemCount() const { return prefixItemCount() + _tailItems.size(); }
    const ChatRenderItem &itemAt(qsizetype i) const
    {
        return i < prefixItemCount() ? _prefixItems.at(i) : _tailItems.at(i - prefixItemCount());
    }
    // The items before the tail, and the tail's.
    qsizetype prefixItemCount() const { return _whole ? 0 : _prefixItems.size(); }
    const QList<ChatRenderItem> &tailItems() const { return _tailItems; }
    QList<ChatRenderItem> items() const;

    // The shown rows in display order: the prefix's, then the tail's.
    qsizetype rowCount() const { return prefixRowCount() + _tailRows.size(); }
    const ChatMessage &rowAt(qsizetype i) const
    {
        return i < prefixRowCount() ? *_sortedTranscript.at(i) : _tailRows.at(i - prefixRowCount());
    }
    qsizetype prefixRowCount() const { return _whole ? 0 : _tailStart; }
    const QList<ChatMessage> &tailRows() const { return _tailRows; }
    QList<ChatMessage> rows() const;

private:
    qsizetype placeAt(qsizetype i) const { return _sortedPlaces.at(i) + _placeShift; }
    void rebuildTranscript(bool turnActive);
    // Follows a new transcript that differs from the last one only in the last turn's rows and rows
    // that sort after its opening row; false (nothing changed) when it does not.
    bool advanceTranscript(const SharedRows &messages, bool turnActive);
    // Follows a new transcript that holds the last one's rows after new ones, which all sort before
    // them, share no runtime epoch with them and end before the first turn's opening row; false
    // (nothing changed) when it does not.
    bool prependTranscript(const SharedRows &messages, bool turnActive);
    // The ask flag and epoch figures of the prefix take in these rows.
    void notePrefixRows(const QList<const ChatMessage *> &rows);
    void addToPrefix(qsizetype count, bool turnActive);
    bool buildTail(const QList<ChatMessage> &activityMessages, bool turnActive);
    void rebuildWhole(const QList<ChatMessage> &activityMessages, bool turnActive);

    SharedRows _messages; // the lists of the last update, for the identity check
    QList<ChatMessage> _activity;
    bool _turnActive = false;
    bool _updated = false;
    bool _whole = false; // the last update rebuilt everything into the tail
    qsizetype _frontItems = 0;
    qsizetype _keptAfterFront = 0;

    // Shown transcript rows, display order: rows of _messages, whose rows keep their addresses in
    // every list that shares them, so a new transcript is never copied row by row. With each, its
    // place in _messages less _placeShift (rows put in front move every place at once).
    QList<const ChatMessage *> _sortedTranscript;
    QList<qsizetype> _sortedPlaces;
    qsizetype _placeShift = 0;
    qsizetype _tailStart = 0; // the first row of the transcript's last turn
    bool _prefixHasAsk = false;
    QHash<QString, qint64> _prefixEpochMaxSequence;
    QHash<QString, qint64> _prefixEpochMaxTime;

    QList<ChatRenderItem> _prefixItems; // the items of the transcript's rows before its last turn
    QList<ChatMessage> _tailRows;
    QList<ChatRenderItem> _tailItems;
};

} // namespace osvara::chat
