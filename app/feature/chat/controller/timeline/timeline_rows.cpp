/*
 * Decides which chat rows the timeline shows and in what order, and words the greeting of an empty
 * chat. renderableMessages gathers a state's messages and then its activity rows, drops the ones
 * isHiddenRuntimeMessage names and hands the rest to sortTimelineRows. Rows are not compared
 * directly: keysOfRows builds one key per row, a list of places is sorted by those keys, and the
 * rows are then moved out in that order. The keys must come from one call over the whole set,
 * because other rows of the same epoch can raise a row's time.
 */
#include "feature/chat/controller/timeline/timeline_rows.h"

#include "feature/chat/model/chat_model_keys.h"
#include "feature/chat/runtime/chat_state.h"
#include "feature/chat/runtime/timeline_row_rules.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

// An agent status row is generic when it names no event or only the start or end of an agent, turn
// or message. A status row with another event passes this test and can still be shown.
bool isGenericBackendStatusRow(const ChatMessage &row)
{
    if (lowerTrimmed(row.rowKind) != keys::rowKindActivityAgentStatus)
        return false;
    const QString event = timelineEventType(row);
    return event.isEmpty() || event == u"agent.started"_s || event == u"turn.started"_s ||
           event == u"agent.completed"_s || event == u"turn.completed"_s ||
           event == u"assistant.message.completed"_s;
}

// The longest progress phrase has 28 characters besides its spaces; a text with more characters
// that survive the trimming, the trailing punctuation and the spaces is none of them. Counting stops
// there, so a long answer is not lowered and simplified on every streamed revision.
bool hasMoreSignificantCharactersThan(const QString &text, qsizetype limit)
{
    qsizetype n = 0;
    for (const QChar c : text) {
        if (c.isSpace() || c == u'.' || c == u'!' || c == u'?')
            continue;
        // The limit itself is still allowed: "finished working on your request" counts exactly 28
        // and goes on to the full comparison.
        if (++n > limit)
            return true;
    }
    return false;
}

bool isAgentProgressText(const QString &content)
{
    if (hasMoreSignificantCharactersThan(content, 28))
        return false;
    const QString text = content.trimmed().toLower();
    // These two are compared before the punctuation is stripped, so only these exact spellings
    // count: "thinking!" is no progress text, while "working on it!" is one.
    if (text == u"thinking"_s || text == u"thinking..."_s)
        return true;
    static const QRegularExpression trailing(u"[.!?]+$"_s);
    // Example: "Working on  it!!" is lowered, loses "!!" and has its double space collapsed, which
    // gives the listed "working on it".
    const QString plain = QString(text).remove(trailing).simplified();
    static const QStringList phrases = {u"finished working on your request"_s,
                                        u"finished working on request"_s,
                                        u"worked on your request"_s,
                                        u"worked on request"_s,
                                        u"working on your request"_s,
                                        u"working on request"_s,
                                        u"working on it"_s,
                                        u"processing"_s};
    return phrases.contains(plain);
}

qint64 rowTime(const ChatMessage &row)
{
    if (row.streamStartedAt)
        return row.streamStartedAt->microsecondsSinceEpoch;
    if (row.createdAt)
        return row.createdAt->microsecondsSinceEpoch;
    // Rows without a time therefore sort ahead of rows dated after 1970.
    return 0;
}

} // namespace

bool isHiddenRuntimeMessage(const ChatMessage &row)
{
    // This test must stay first: the later ones, such as that for the tool.user.ask event, could
    // otherwise hide an ask.
    if (isInteractiveAskRow(row))
        return false;
    if ((row.metadata && row.metadata->interactiveResponse) ||
        row.content.metadata.value(u"interactiveResponse"_s).isMap())
        return true;
    const QString clientId = lowerTrimmed(row.clientMessageId);
    if (clientId.startsWith(u"status:agent.completed:"_s) || clientId.startsWith(u"status:turn.completed:"_s))
        return true;
    // The row kind only has to contain the thinking word, so longer kinds built around it are
    // hidden too.
    if ((row.type && *row.type == MessageType::thinking) ||
        lowerTrimmed(row.rowKind).contains(keys::rowKindThinkingWord))
        return true;
    const QString event = timelineEventType(row);
    if (event == u"tool.user.ask"_s || event.contains(u"thinking"_s))
        return true;
    if (isGenericBackendStatusRow(row))
        return true;
    return row.sender == MessageSender::agent && isAgentProgressText(row.content.text);
}

QString TimelineSortKey::epochOf(const ChatMessage &row)
{
    // Both fields are needed, because an epoch without a sequence gives the row no place within
    // it.
    return row.agentEventSeq && row.agentRuntimeEpoch ? row.agentRuntimeEpoch->trimmed() : QString();
}

qint64 TimelineSortKey::timeOf(const ChatMessage &row)
{
    return rowTime(row);
}

template <typename RowAt>
QList<TimelineSortKey> TimelineSortKey::keysOfRows(qsizetype count, RowAt rowAt,
                                                   const QHash<QString, qint64> &epochFloors)
{
    // keys stays in the order of the input; the epoch lists hold places in it, so a key can be
    // changed later without moving.
    QList<TimelineSortKey> keys(count);
    QHash<QString, QList<qsizetype>> epochs;
    for (qsizetype i = 0; i < count; ++i) {
        const ChatMessage &row = rowAt(i);
        TimelineSortKey &key = keys[i];
        key._time = rowTime(row);
        const QString epoch = row.agentRuntimeEpoch ? row.agentRuntimeEpoch->trimmed() : QString();
        // Rows that fail this test keep an empty epoch and sequence 0, so at equal times they sort
        // ahead of epoch rows. Their own time is final, as the pass below visits epoch members
        // only.
        if (!epoch.isEmpty() && row.agentEventSeq) {
            key._epoch = epoch;
            key._sequence = *row.agentEventSeq;
            epochs[epoch].append(i);
        }
        // Kept apart from the value so that a real insertion order of 0 differs from a missing
        // one.
        key._hasInsertion = row.streamInsertionOrder.has_value();
        key._insertion = row.streamInsertionOrder.value_or(0);
        key._renderKey = messageRenderKey(row);
    }
    // Within an epoch, times are made to rise with the sequence: each row takes the latest time
    // of the rows up to its sequence, so epoch order and time order never disagree.
    for (auto e = epochs.begin(); e != epochs.end(); ++e) {
        QList<qsizetype> &members = e.value();
        std::stable_sort(members.begin(), members.end(), [&](qsizetype a, qsizetype b) {
            return keys.at(a)._sequence < keys.at(b)._sequence;
        });
        // Without a floor the smallest possible value is used, so the first row's own time wins.
        qint64 latest = epochFloors.value(e.key(), std::numeric_limits<qint64>::min());
        // Rows with equal sequences form one group and share its latest time, so their input order
        // cannot change the result. Example: sequences 1, 2, 2, 3 with times 50, 40, 70, 60 end
        // with times 50, 70, 70, 70.
        for (qsizetype i = 0; i < members.size();) {
            qsizetype j = i;
            while (j < members.size() &&
                   keys.at(members.at(j))._sequence == keys.at(members.at(i))._sequence) {
                latest = std::max(latest, keys.at(members.at(j))._time);
                ++j;
            }
            for (qsizetype k = i; k < j; ++k)
                keys[members.at(k)]._time = latest;
            i = j;
        }
    }
    return keys;
}

QList<TimelineSortKey> TimelineSortKey::keysOf(const QList<ChatMessage> &rows,
                                               const QHash<QString, qint64> &epochFloors)
{
    return keysOfRows(
        rows.size(), [&](qsizetype i) -> const ChatMessage & { return rows.at(i); }, epochFloors);
}

QList<TimelineSortKey> TimelineSortKey::keysOf(const QList<const ChatMessage *> &rows,
                                               const QHash<QString, qint64> &epochFloors)
{
    return keysOfRows(
        rows.size(), [&](qsizetype i) -> const ChatMessage & { return *rows.at(i); }, epochFloors);
}

// Each field is consulted only when all before it are equal. Raised times often tie within an
// epoch, and the sequence then restores the event order. Comparing the sequence before the time
// would let epoch rows and plain rows form cycles, which std::stable_sort does not allow.
bool operator<(const TimelineSortKey &a, const TimelineSortKey &b)
{
    if (a._time != b._time)
        return a._time < b._time;
    if (a._epoch != b._epoch)
        return a._epoch < b._epoch;
    if (a._sequence != b._sequence)
        return a._sequence < b._sequence;
    // At a tie, rows with an insertion order come before rows without one.
    if (a._hasInsertion != b._hasInsertion)
        return a._hasInsertion;
    if (a._insertion != b._insertion)
        return a._insertion < b._insertion;
    return a._renderKey < b._renderKey;
}

QList<const ChatMessage *> sortTimelineRowRefs(QList<const ChatMessage *> rows)
{
    // The pointers must not be null, since building the keys dereferences each one. Sorting places
    // instead of pointers lets the comparison find the key that belongs to each row.
    const QList<TimelineSortKey> keys = TimelineSortKey::keysOf(rows);
    QList<qsizetype> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return keys.at(a) < keys.at(b); });
    QList<const ChatMessage *> sorted;
    sorted.reserve(rows.size());
    for (qsizetype i : std::as_const(order))
        sorted.append(rows.at(i));
    return sorted;
}

QList<ChatMessage> sortTimelineRows(QList<ChatMessage> rows)
{
    // Iterated mutably, the list is this function's own (detached), so its rows can be moved out.
    QList<const ChatMessage *> refs;
    refs.reserve(rows.size());
    // The pointers lead into rows, so that list must not grow, shrink or be copied from until the
    // last row has been moved out.
    for (ChatMessage &row : rows)
        refs.append(&row);
    QList<ChatMessage> sorted;
    sorted.reserve(rows.size());
    // Each row is pointed to once, so none is moved from twice. Casting the const away is valid
    // because the pointers were taken from mutable elements.
    for (const ChatMessage *row : sortTimelineRowRefs(std::move(refs)))
        sorted.append(std::move(*const_cast<ChatMessage *>(row)));
    return sorted;
}

QList<ChatMessage> renderableMessages(const ChatState &state)
{
    // Messages are added before activity rows, and the stable sort keeps that order where keys are
    // equal.
    QList<ChatMessage> rows;
    for (const ChatMessage &row : state.getMessages()) {
        if (!isHiddenRuntimeMessage(row))
            rows.append(row);
    }
    for (const ChatMessage &row : state.activityMessages()) {
        if (!isHiddenRuntimeMessage(row))
            rows.append(row);
    }
    return sortTimelineRows(std::move(rows));
}

std::optional<QString> greetingFirstName(const QString &fullName)
{
    const QString name = fullName.simplified();
    if (name.isEmpty() || name.compare(u"osvara user"_s, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    // With white space already collapsed, one space separates the words: "  First   Last " gives
    // "First".
    return name.section(u' ', 0, 0);
}

QString emptyChatGreeting(const std::optional<QString> &firstName)
{
    // An empty name counts as none, so the greeting never ends in a comma without a name.
    if (!firstName || firstName->isEmpty())
        return u"What should we work on?"_s;
    return QString(u"What should we work on, "_s % *firstName % u'?');
}

} // namespace osvara::chat
