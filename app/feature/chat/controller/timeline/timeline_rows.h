#pragma once
// The rows the timeline shows and their order, and the empty conversation's greeting.
#include "feature/chat/model/chat_message.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace osvara::chat {

class ChatState;

// Runtime bookkeeping the timeline never shows: interactive answers, completion status rows,
// thinking rows, generic agent status rows and the agent's own "working on it" texts. An
// interactive ask is always shown; the text test applies to agent rows only, so a user's own
// message saying "processing" stays.
bool isHiddenRuntimeMessage(const ChatMessage &row);

// The position of each row in display order: rows of one agent runtime epoch follow their event
// sequence; all others follow their stream start (else creation) time, then their insertion
// order, then their render key. A row of an epoch takes the latest time of the epoch's rows up to
// its sequence, so the order is a strict weak one over any mix of rows; it keeps the plain time
// order wherever an epoch's times rise with its sequence.
class TimelineSortKey {
public:
    // The keys of rows, in the same order; a key is only comparable with keys of the same call.
    // epochFloors: per epoch, the latest time of rows of that epoch that precede these (by lower
    // sequences) and are keyed elsewhere; each row of the epoch takes at least that time.
    static QList<TimelineSortKey> keysOf(const QList<ChatMessage> &rows,
                                         const QHash<QString, qint64> &epochFloors = {});
    static QList<TimelineSortKey> keysOf(const QList<const ChatMessage *> &rows,
                                         const QHash<QString, qint64> &epochFloors = {});
    // The trimmed epoch of a row that has a sequence, else empty.
    static QString epochOf(const ChatMessage &row);
    // The time a row sorts by before the epoch's adjustment: its stream start, else its creation
    // time, else 0, in microseconds.
    static qint64 timeOf(const ChatMessage &row);

    friend bool operator<(const TimelineSortKey &a, const TimelineSortKey &b);

private:
    template <typename RowAt>
    static QList<TimelineSortKey> keysOfRows(qsizetype count, RowAt rowAt,
                                             const QHash<QString, qint64> &epochFloors);

    qint64 _time = 0;     // microseconds since the epoch, 0 without a time
    QString _epoch;       // the trimmed runtime epoch when the row has a sequence, else empty
    qint64 _sequence = 0; // its event sequence within the epoch
    bool _hasInsertion = false;
    qint64 _insertion = 0;
    QString _renderKey;
};

// rows in display order (stable for rows with equal keys).
QList<ChatMessage> sortTimelineRows(QList<ChatMessage> rows);
// The same order over rows held elsewhere: a row is about 1.7 KB, so a long conversation is
// filtered and sorted by reference and never copied.
QList<const ChatMessage *> sortTimelineRowRefs(QList<const ChatMessage *> rows);

// The state's messages and activity rows without hidden ones, in display order.
QList<ChatMessage> renderableMessages(const ChatState &state);

// The first name the empty conversation greets: the first word of the full name with white space
// collapsed; none for an empty name or the default "Osvara User" (any letter case).
std::optional<QString> greetingFirstName(const QString &fullName);

// "What should we work on, " + first name + "?", or "What should we work on?" without a name.
QString emptyChatGreeting(const std::optional<QString> &firstName);

} // namespace osvara::chat
