/*
 * Keeps chat rows unique and in a stable order, merges new variants into held rows, and tells
 * running activity from finished transcript. Rows are matched mainly by stream part id, else by
 * id. List merges find a target for each row, combine the two variants, and leave uniqueness and
 * order to sortUniqueMessages at the end. For shared lists, isPlainOrder recognises a list that
 * needs no sorting, and placeRow changes one row in such a list or gives up so that a full sort
 * can decide. Both routes use the same pairwise rules and must keep giving the same order.
 */
#include "feature/chat/runtime/chat_message_processor.h"

#include "core/json/json_read.h"
#include "feature/chat/model/chat_model_keys.h"
#include "feature/chat/runtime/timeline_row_rules.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <deque>
#include <functional>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace osvara::chat {

// The result points into the given text and must not outlive it. Looking at the two end characters
// first spares a full trim in the usual case.
QStringView trimmedView(QStringView text)
{
    if (text.isEmpty() || (!text.front().isSpace() && !text.back().isSpace()))
        return text;
    return text.trimmed();
}

// A missing text and a blank one both give an empty view, so callers need one test for either.
QStringView trimmedView(const std::optional<QString> &text)
{
    return text ? trimmedView(QStringView(*text)) : QStringView();
}

namespace {

QString trimmedOrBlank(const std::optional<QString> &text)
{
    return text ? text->trimmed() : QString();
}

QString partIdOf(const ChatMessage &row)
{
    return trimmedOrBlank(row.agentStreamPartId);
}

// The row's identity key as sortUniqueMessages takes it, empty for a row it keys by place.
QStringView keyView(const ChatMessage &row)
{
    // The part id outranks the id: part " p1 " with id "m5" gives "p1".
    const QStringView part = trimmedView(row.agentStreamPartId);
    return part.isEmpty() ? trimmedView(QStringView(row.id)) : part;
}

// The row's runtime epoch when it also carries a sequence number, else empty.
QStringView sequencedEpoch(const ChatMessage &row)
{
    // A sequence number means something only within its epoch, so a row with just one of the two
    // is ordered by time instead.
    return row.agentEventSeq ? trimmedView(row.agentRuntimeEpoch) : QStringView();
}

bool hasSelectedMiniApps(const ChatMessage &row)
{
    // The second spelling is read only when the first is absent, so an empty array under the first
    // still hides the second.
    core::JsonValue value = row.content.metadata.value(u"selectedMiniapps"_s);
    if (value.isUndefined())
        value = row.content.metadata.value(u"selectedMiniApps"_s);
    return value.isArray() && !value.toArray().isEmpty();
}

// Reads the spellings in the same order as hasSelectedMiniApps, so a merge copies the very array
// that test accepted.
core::JsonValue selectedMiniAppsMetadata(const ChatMessage &row)
{
    core::JsonValue value = row.content.metadata.value(u"selectedMiniapps"_s);
    if (value.isUndefined())
        value = row.content.metadata.value(u"selectedMiniApps"_s);
    return value;
}

// Keys for ordering: the row's own time, its dealt time (see sortUniqueMessages), the first
// position of its identity key, and its protocol and insertion order.
struct OrderEntry {
    // An index into the kept rows in sortUniqueMessages, but an offset from the start of the run
    // in runOrder.
    qsizetype row = 0;
    qint64 timestamp = 0;
    // Differs from timestamp only after sortUniqueMessages has dealt an epoch's times out again.
    // The pairwise rules read timestamp, not this.
    qint64 orderTime = 0;
    qsizetype position = 0;
    QString epoch; // set only when the row also has a sequence number
    qint64 sequence = 0;
    std::optional<qint64> insertionOrder;
};

// Compares instead of subtracting, since the difference of two 64-bit values can overflow.
int compareValues(qint64 a, qint64 b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// The pairwise rules: protocol order inside one epoch, time, insertion order, first position.
int compareRules(const OrderEntry &a, const OrderEntry &b)
{
    // Sequence outranks time here, which can make a cycle across epochs. Take A (epoch e, sequence
    // 1, time 300), B (epoch e, sequence 2, time 100) and C (another epoch, time 200): A precedes
    // B by sequence, B precedes C by time, and C precedes A by time.
    if (!a.epoch.isEmpty() && a.epoch == b.epoch) {
        if (const int c = compareValues(a.sequence, b.sequence))
            return c;
    }
    if (const int c = compareValues(a.timestamp, b.timestamp))
        return c;
    // Insertion order counts only when both rows have one, so a cycle is possible even at equal
    // times: with insertion orders 2, none and 1 at positions 0, 1 and 2, the first precedes the
    // second, the second the third, and the third the first. std::sort must not be given such a
    // comparison.
    if (a.insertionOrder && b.insertionOrder) {
        if (const int c = compareValues(*a.insertionOrder, *b.insertionOrder))
            return c;
    }
    return compareValues(qint64(a.position), qint64(b.position));
}

// Bottom-up merge sort: stays in bounds and yields a permutation for any comparison, and the one
// order the comparison defines whenever it is consistent.
void mergeSort(std::vector<OrderEntry> &items)
{
    std::vector<OrderEntry> buffer(items.size());
    const size_t n = items.size();
    // Each pass merges neighbouring runs of width rows. With five rows, width 1 makes runs of 2, 2
    // and 1, width 2 makes runs of 4 and 1, and width 4 joins them.
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            // The bounds are cut to n, so a last run without a partner has mid equal to hi and is
            // copied across as it is.
            const size_t mid = std::min(lo + width, n);
            const size_t hi = std::min(lo + 2 * width, n);
            size_t i = lo;
            size_t j = mid;
            size_t k = lo;
            // The right row goes first only when it is strictly smaller, so ties keep their order.
            while (i < mid && j < hi)
                buffer[k++] = compareRules(items[j], items[i]) < 0 ? items[j++] : items[i++];
            while (i < mid)
                buffer[k++] = items[i++];
            while (j < hi)
                buffer[k++] = items[j++];
        }
        items.swap(buffer);
    }
}

// The caller supplies the position because a row that has moved may have to be ranked by where it
// stood before.
OrderEntry entryOf(const ChatMessage &row, qsizetype index, qsizetype position)
{
    OrderEntry entry;
    entry.row = index;
    entry.timestamp = ChatMessageProcessor::messageTimestamp(row);
    entry.orderTime = entry.timestamp;
    entry.position = position;
    entry.insertionOrder = row.streamInsertionOrder;
    const QStringView epoch = sequencedEpoch(row);
    // Epoch and sequence are set together, so a filled epoch is enough for compareRules to trust
    // the sequence.
    if (!epoch.isEmpty()) {
        entry.epoch = epoch.toString();
        entry.sequence = *row.agentEventSeq;
    }
    return entry;
}

// Orders rows[start, end), one run of equal times, as sortUniqueMessages orders a run: by the
// pairwise rules, the rows given in the order of their positions. Returns the run's offsets.
std::vector<qsizetype> runOrder(const SharedRows &rows, qsizetype start, qsizetype end,
                                const std::function<qsizetype(qsizetype)> &positionOf)
{
    // In the result, {2, 0, 1} means that the row at start + 2 comes first, followed by those at
    // start and start + 1.
    std::vector<OrderEntry> run;
    run.reserve(size_t(end - start));
    auto row = rows.begin() + start;
    for (qsizetype i = start; i < end; ++i, ++row)
        run.push_back(entryOf(*row, i - start, positionOf(i)));
    mergeSort(run);
    std::vector<qsizetype> order;
    order.reserve(run.size());
    for (const OrderEntry &entry : run)
        order.push_back(entry.row);
    return order;
}

bool isIdentity(const std::vector<qsizetype> &order)
{
    for (size_t k = 0; k < order.size(); ++k)
        if (order[k] != qsizetype(k))
            return false;
    return true;
}

// Puts rows[start, start + order.size()) into the given order of their offsets; the rows move
// shared, not copied.
void reorder(SharedRows &rows, qsizetype start, const std::vector<qsizetype> &order)
{
    // The old list is kept because a slot may be overwritten before its row has been read. For
    // order {1, 0}, slot 1 needs the row that slot 0 held at the start.
    const SharedRows before = rows;
    for (size_t k = 0; k < order.size(); ++k)
        if (order[k] != qsizetype(k))
            rows.replaceShared(start + qsizetype(k), before, start + order[k]);
}

// The position function for a list whose rows are ranked by where they stand now.
qsizetype samePlace(qsizetype index)
{
    return index;
}

} // namespace

SharedRows ChatMessageProcessor::sortUniqueRows(const SharedRows &rows) const
{
    // A list already in order is returned as it is, which spares the conversion to a QList and
    // back.
    if (rows.isEmpty() || isPlainOrder(rows))
        return rows;
    return sortUniqueMessages(rows.toList());
}

// True has to mean that sortUniqueMessages would leave the list unchanged: times never fall, no
// key repeats, no epoch's sequence runs against its times, and each run of equal times already
// follows the pairwise rules. The walk stops at the first breach.
bool ChatMessageProcessor::isPlainOrder(const SharedRows &ordered) const
{
    // Per epoch, walking its rows by time: the largest sequence of its earlier times, and of the
    // time being walked. A sequence below an earlier time's is one against the times.
    struct EpochWalk {
        qint64 time = 0;
        // The smallest value stands for an epoch with no earlier time, so the test against it
        // cannot fail.
        qint64 largestBefore = std::numeric_limits<qint64>::min();
        qint64 largestAtTime = 0;
    };
    // The keys are views into the rows of the list, which stays unchanged while they are in use.
    QHash<QStringView, EpochWalk> epochs;
    QSet<QStringView> keys;
    keys.reserve(ordered.size());
    qsizetype runStart = 0;
    qint64 previous = 0;
    auto it = ordered.begin();
    for (qsizetype i = 0; i < ordered.size(); ++i, ++it) {
        const ChatMessage &row = *it;
        const qint64 time = messageTimestamp(row);
        if (i > 0 && time < previous)
            return false;
        if (i > 0 && time != previous) {
            // A change of time closes the run before it. A run of one row has nothing to compare.
            if (i - runStart > 1 && !isIdentity(runOrder(ordered, runStart, i, samePlace)))
                return false;
            runStart = i;
        }
        previous = time;
        const QStringView key = keyView(row);
        // Rows without a key are left out, since the sort keys them by their place and does not
        // merge them with each other.
        if (!key.isEmpty()) {
            if (keys.contains(key))
                return false;
            keys.insert(key);
        }
        const QStringView epoch = sequencedEpoch(row);
        if (epoch.isEmpty())
            continue;
        const qint64 sequence = *row.agentEventSeq;
        const auto found = epochs.find(epoch);
        if (found == epochs.end()) {
            epochs.insert(epoch, EpochWalk{time, std::numeric_limits<qint64>::min(), sequence});
            continue;
        }
        EpochWalk &walk = *found;
        // Once the epoch reaches a later time, the sequences of the time just left count as
        // earlier. Sequence 5 at time 10 and then 4 at time 20 fails, because 4 is below 5. Both
        // at time 10 pass here and are left to the run check.
        if (time > walk.time) {
            walk.largestBefore = std::max(walk.largestBefore, walk.largestAtTime);
            walk.time = time;
            walk.largestAtTime = sequence;
        } else {
            // Times do not fall at this point, so this branch is for rows of the same time.
            walk.largestAtTime = std::max(walk.largestAtTime, sequence);
        }
        if (sequence < walk.largestBefore)
            return false;
    }
    // No later time closes the last run, so it is checked after the loop.
    const qsizetype end = ordered.size();
    return end - runStart < 2 || isIdentity(runOrder(ordered, runStart, end, samePlace));
}

// Replaces the row at index, or adds one when index equals the size. The list must already pass
// isPlainOrder, as the binary searches and the epoch test rely on it, and a given key set must
// hold exactly the list's keys. Nullopt means a bad index or a case that only the full sort can
// settle, such as two rows sharing a key.
std::optional<ChatMessageProcessor::PlacedRow> ChatMessageProcessor::placeRow(const SharedRows &ordered,
                                                                              qsizetype index,
                                                                              const ChatMessage &row,
                                                                              const QSet<QString> *keys) const
{
    const qsizetype size = ordered.size();
    if (index < 0 || index > size)
        return std::nullopt;
    const bool appended = index == size;
    // A key held by another row would merge the two rows.
    const QStringView key = keyView(row);
    if (!key.isEmpty() && keys) {
        // Each key is held once: a held key is another row's unless the replaced row holds it.
        if (keys->contains(key.toString()) && (appended || keyView(ordered.at(index)) != key))
            return std::nullopt;
    } else if (!key.isEmpty()) {
        // Without a key set, each other row's key is compared, so the cost grows with the list.
        qsizetype i = 0;
        for (const ChatMessage &other : ordered) {
            if (i != index && keyView(other) == key)
                return std::nullopt;
            ++i;
        }
    }
    // The other rows, in order, as the row leaves them; their places in the changed list.
    const qsizetype restSize = appended ? size : size - 1;
    // Maps a place among the other rows to one in the list. With five rows and index 2, places 0,
    // 1, 2, 3 become 0, 1, 3, 4.
    const auto restPlace = [&](qsizetype j) { return !appended && j >= index ? j + 1 : j; };
    // One cursor reads the rows, so walking neighbours stays within a leaf of the list.
    SharedRows::const_iterator cursor = ordered.begin();
    const auto rest = [&](qsizetype j) -> const ChatMessage & {
        cursor += restPlace(j) - cursor.index();
        return *cursor;
    };
    const auto timeAt = [&](qsizetype j) { return messageTimestamp(rest(j)); };
    const qint64 time = messageTimestamp(row);
    // Finds the first other row that is not earlier than the new one. The next search finds the
    // first that is later. With other times 10, 20, 20, 30 and a new time of 20, lo is 1 and hi is
    // 3.
    qsizetype lo = 0;
    for (qsizetype count = restSize; count > 0;) {
        const qsizetype half = count / 2;
        if (timeAt(lo + half) < time) {
            lo += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    qsizetype hi = lo;
    for (qsizetype count = restSize - lo; count > 0;) {
        const qsizetype half = count / 2;
        if (timeAt(hi + half) <= time) {
            hi += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    // The row's sequence must agree with its epoch's times: no earlier time of the epoch holds a
    // larger sequence, no later one a smaller. The epoch's other rows agree among themselves, so
    // the nearest time of the epoch on each side settles it.
    const QStringView epoch = sequencedEpoch(row);
    if (!epoch.isEmpty()) {
        const qint64 sequence = *row.agentEventSeq;
        // Looks back for the nearest row of the epoch and then tests all of the epoch's rows at
        // that time. Rows at the new row's own time are not tested, since the rules inside a run
        // put them in sequence order.
        for (qsizetype j = lo - 1; j >= 0; --j) {
            if (sequencedEpoch(rest(j)) != epoch)
                continue;
            const qint64 groupTime = timeAt(j);
            for (qsizetype k = j; k >= 0 && timeAt(k) == groupTime; --k)
                if (sequencedEpoch(rest(k)) == epoch && *rest(k).agentEventSeq > sequence)
                    return std::nullopt;
            break;
        }
        // The same test forwards, where a smaller sequence at the next time of the epoch is the
        // conflict.
        for (qsizetype j = hi; j < restSize; ++j) {
            if (sequencedEpoch(rest(j)) != epoch)
                continue;
            const qint64 groupTime = timeAt(j);
            for (qsizetype k = j; k < restSize && timeAt(k) == groupTime; ++k)
                if (sequencedEpoch(rest(k)) == epoch && *rest(k).agentEventSeq < sequence)
                    return std::nullopt;
            break;
        }
    }
    // Where the old row's equal-time run lies among the others, before the row moves.
    qsizetype oldLo = 0;
    qsizetype oldHi = 0;
    if (!appended) {
        const qint64 oldTime = messageTimestamp(ordered.at(index));
        // When the time stays the same, the old run is the one between lo and hi and is settled
        // with it. When it changes, the run left behind needs settling too, since rules that can
        // form a cycle may order it differently without this row.
        if (oldTime != time) {
            oldLo = index;
            // Among the other rows, those before the old one end at index - 1 and those after it
            // begin at index, so the search spreads both ways from there.
            while (oldLo > 0 && timeAt(oldLo - 1) == oldTime)
                --oldLo;
            oldHi = index;
            while (oldHi < restSize && timeAt(oldHi) == oldTime)
                ++oldHi;
        }
    }

    // The row goes after the rows of its time that stood before it (by their positions), then
    // its run is ordered by the pairwise rules.
    const qsizetype slot = std::clamp(index, lo, hi);
    PlacedRow placed;
    SharedRows &out = placed.rows;
    out = ordered;
    if (appended) {
        out.insert(slot, row);
    } else if (slot == index) {
        out.replace(index, row);
    } else {
        // Removal comes first because the slot is counted among the other rows.
        out.removeAt(index);
        out.insert(slot, row);
    }
    placed.at = slot;
    placed.plain = true;
    // Orders one run of the new list and follows the placed row to its new place, so that
    // placed.at stays right.
    const auto settleRun = [&](qsizetype start, qsizetype end,
                               const std::function<qsizetype(qsizetype)> &position) {
        if (end - start < 2)
            return;
        const std::vector<qsizetype> order = runOrder(out, start, end, position);
        if (!isIdentity(order)) {
            for (size_t k = 0; k < order.size(); ++k)
                if (start + order[k] == placed.at) {
                    placed.at = start + qsizetype(k);
                    // The loop must stop here: placed.at has just changed, and a later entry could
                    // match its new value.
                    break;
                }
            reorder(out, start, order);
        }
        // The order just made used the old positions. The result is plain only if ranking the rows
        // by their new places would leave each settled run as it is.
        placed.plain = placed.plain && isIdentity(runOrder(out, start, end, samePlace));
    };
    // Positions in the changed list: the row's own, the others' as they stood.
    settleRun(lo, hi + 1, [&](qsizetype i) {
        // The placed row ranks by its old index and the others by their old places, skipping the
        // inserted row. With index 4 and slot 2, the row at 3 ranks as 2, the row at 4 as 3, and
        // the placed row as 4.
        if (i == slot)
            return index;
        return restPlace(i < slot ? i : i - 1);
    });
    if (oldHi - oldLo > 1) {
        // If the run that lost the row lies at or after the slot, the insertion has pushed it
        // along by one.
        const qsizetype shift = oldLo >= slot ? 1 : 0;
        settleRun(oldLo + shift, oldHi + shift, [&](qsizetype i) { return restPlace(i - shift); });
    }
    return placed;
}

// The owning form of keyView, empty when both ids are blank. If the view has the same start and
// length as the stored string, nothing was trimmed, and returning that string shares its data
// instead of allocating.
QString ChatMessageProcessor::rowKey(const ChatMessage &row)
{
    const QStringView key = keyView(row);
    // The row's own string, shared, when it needs no trimming.
    if (row.agentStreamPartId && key.size() == row.agentStreamPartId->size() &&
        key.data() == row.agentStreamPartId->constData())
        return *row.agentStreamPartId;
    if (key.size() == row.id.size() && key.data() == row.id.constData())
        return row.id;
    return key.toString();
}

QString ChatMessageProcessor::toolEventType(const ChatMessage &row)
{
    return core::json::lowerTrimmed(row.content.metadata.value(u"eventType"_s));
}

bool ChatMessageProcessor::isToolStartedEvent(const QString &type)
{
    // The two tests may share a dot, so "tool.started" counts as well as "tool.exec.started".
    return type.startsWith(u"tool."_s) && type.endsWith(u".started"_s);
}

bool ChatMessageProcessor::isToolTerminalEvent(const QString &type)
{
    // A failure ends a call just as a completion does, and the callers treat the two alike.
    return type.startsWith(u"tool."_s) && (type.endsWith(u".completed"_s) || type.endsWith(u".failed"_s));
}

// Any one sign is enough. The row kind and event type need only contain the word, while the text
// must consist of it: "Thinking..." counts, "Thinking about it" does not.
bool ChatMessageProcessor::isThinkingLike(const ChatMessage &row)
{
    if (row.type && *row.type == MessageType::thinking)
        return true;
    if (lowerTrimmed(row.rowKind).contains(keys::rowKindThinkingWord))
        return true;
    if (toolEventType(row).contains(u"thinking"_s))
        return true;
    // Lowering never shortens a text, so only a short one can read "thinking...": a streamed
    // answer of many kilobytes is neither copied nor lowered on every revision.
    const QStringView trimmed = QStringView(row.content.text).trimmed();
    if (trimmed.size() > 11)
        return false;
    const QString text = trimmed.toString().toLower();
    return text == u"thinking..."_s || text == u"thinking"_s;
}

// The start of streaming outranks the creation time. The unit is microseconds, and a row with
// neither time gives 0, which sorts before rows dated after 1970.
qint64 ChatMessageProcessor::messageTimestamp(const ChatMessage &row)
{
    if (row.streamStartedAt)
        return row.streamStartedAt->microsecondsSinceEpoch;
    if (row.createdAt)
        return row.createdAt->microsecondsSinceEpoch;
    return 0;
}

// The row kind alone is enough. Otherwise the row must be durable transcript and carry the event
// that ended a tool, whether completed or failed.
bool ChatMessageProcessor::isCompletedToolTranscript(const ChatMessage &row)
{
    if (lowerTrimmed(row.rowKind) == keys::rowKindTranscriptToolCompleted)
        return true;
    return lowerTrimmed(row.durability) == keys::durabilityTranscript &&
           isToolTerminalEvent(toolEventType(row));
}

QString ChatMessageProcessor::activityPhaseId(const ChatMessage &row)
{
    return core::json::textOrEmpty(row.content.metadata.value(u"activityPhaseId"_s)).trimmed();
}

// Decides by the first marker that applies, so the order of the tests is part of the rule.
bool ChatMessageProcessor::isActivityMessage(const ChatMessage &row) const
{
    const QString durability = lowerTrimmed(row.durability);
    const QString kind = lowerTrimmed(row.rowKind);
    const QString phase = lowerTrimmed(row.phase);
    // For a row with a part id, durability and row kind outrank the phase, and transcript outranks
    // activity when both are marked. An agent row marked as activity with phase final_answer is
    // thus activity if it has a part id, and transcript if it has none.
    if (!partIdOf(row).isEmpty()) {
        if (durability == keys::durabilityTranscript || kind == keys::rowKindTranscriptAssistant)
            return false;
        if (durability == keys::durabilityActivity || kind.startsWith(keys::rowKindActivityPrefix))
            return true;
    }
    const bool agent = row.sender == MessageSender::agent;
    // Comes before the streaming test, so a final answer still being streamed is not activity
    // unless the markers above said so.
    if (phase == u"final_answer"_s && agent)
        return false;
    if ((phase == u"commentary"_s || phase == u"provisional"_s) && agent)
        return true;
    if (durability == keys::durabilityActivity || kind.startsWith(keys::rowKindActivityPrefix))
        return true;
    if (row.isStreaming || isThinkingLike(row))
        return true;
    // Only a tool's event type marks a running step; a notice that records the event it came
    // from ("agent.failed") belongs to the transcript.
    const QString eventType = toolEventType(row);
    return eventType.startsWith(u"tool."_s) && !isToolTerminalEvent(eventType);
}

QString ChatMessageProcessor::fallbackMessageKey(const ChatMessage &row, qsizetype index) const
{
    const QString type = row.type ? row.type->jsonValue() : u"unknown-type"_s;
    const QString created = row.createdAt ? row.createdAt->toIso8601() : u"no-created-at"_s;
    const size_t hash = qHash(row.content.text.trimmed(), size_t(0));
    // The index leads the key, so two rows without ids stay apart even when their contents are
    // equal. It also means the key holds only for the list it was made from. The hash seed is
    // fixed at 0 instead of the process's own.
    return QString::number(index) + u'|' + row.sender.jsonValue() + u'|' + type + u'|' + created + u'|' +
           QString::number(quint64(hash), 16);
}

ChatMessage ChatMessageProcessor::mergeToolLifecycleVariant(const ChatMessage &started,
                                                            const ChatMessage &terminal) const
{
    core::JsonObject metadata = started.content.metadata;
    // The terminal row's values replace the started row's under the same name, and names found
    // only in the started row survive.
    for (auto it = terminal.content.metadata.cbegin(); it != terminal.content.metadata.cend(); ++it)
        metadata.insert(it.key(), it.value());
    const qint64 startedAt = messageTimestamp(started);
    const qint64 endedAt = messageTimestamp(terminal);
    // Times are in microseconds and the duration in milliseconds: 1,000,000 to 3,500,000 gives
    // 2500. If the end is before the start, no duration is computed and one already in the
    // metadata stays.
    if (endedAt >= startedAt)
        metadata.insert(u"durationMs"_s, (endedAt - startedAt) / 1000);
    ChatMessage result = terminal;
    // The call keeps the creation time of its start, which holds its place in the order unless the
    // terminal row has a streamStartedAt, which messageTimestamp reads first.
    result.createdAt = started.createdAt ? started.createdAt : terminal.createdAt;
    result.content = terminal.content.copyWith(metadata);
    return result;
}

ChatMessage ChatMessageProcessor::preferredVariant(const ChatMessage &existing,
                                                   const ChatMessage &incoming) const
{
    const QString existingPart = partIdOf(existing);
    if (!existingPart.isEmpty() && existingPart == partIdOf(incoming)) {
        // For the same part the higher revision wins whichever way round the rows arrive, so a
        // late older one cannot undo newer text. A missing revision counts as -1, below revision
        // 0.
        const qint64 existingRevision = existing.streamRevision.value_or(-1);
        const qint64 incomingRevision = incoming.streamRevision.value_or(-1);
        if (existingRevision != incomingRevision)
            return existingRevision > incomingRevision ? existing : incoming;
        // At equal revisions the finished transcript row beats the activity row. If both are of
        // one kind, the rules below decide.
        const bool existingActivity = isActivityMessage(existing);
        const bool incomingActivity = isActivityMessage(incoming);
        if (existingActivity != incomingActivity)
            return existingActivity ? incoming : existing;
    }
    const QString existingType = toolEventType(existing);
    const QString incomingType = toolEventType(incoming);
    // A start and an end are joined whichever arrived first. The ids are not compared here, so the
    // caller must already have matched the two rows.
    if (isToolStartedEvent(existingType) && isToolTerminalEvent(incomingType))
        return mergeToolLifecycleVariant(existing, incoming);
    if (isToolStartedEvent(incomingType) && isToolTerminalEvent(existingType))
        return mergeToolLifecycleVariant(incoming, existing);
    return incoming;
}

// Takes the preferred variant whole and then fills its gaps from both rows, so a newer row that
// lacks an id or a time does not erase a known one.
ChatMessage ChatMessageProcessor::mergeMessageVariants(const ChatMessage &existing,
                                                       const ChatMessage &incoming) const
{
    ChatMessage result = preferredVariant(existing, incoming);
    // Keeps the user's selection when the winning variant arrives without it. It is stored under
    // the first spelling, whichever one it was read from.
    if (result.sender == MessageSender::user && !hasSelectedMiniApps(result) &&
        hasSelectedMiniApps(existing)) {
        core::JsonObject metadata = result.content.metadata;
        metadata.insert(u"selectedMiniapps"_s, selectedMiniAppsMetadata(existing));
        result.content = result.content.copyWith(metadata);
    }
    // Gives the first text that is not blank, trimmed, or nothing, in which case the field is left
    // alone.
    const auto firstOf = [](std::initializer_list<const OptionalText *> candidates) {
        for (const auto *candidate : candidates) {
            const QString text = trimmedOrBlank(*candidate);
            if (!text.isEmpty())
                return std::optional<QString>(text);
        }
        return std::optional<QString>();
    };
    // For these two ids the incoming row comes first, even when the existing variant was
    // preferred.
    if (const auto v = firstOf({&incoming.clientMessageId, &existing.clientMessageId}))
        result.clientMessageId = v;
    if (const auto v = firstOf({&incoming.agentMessageId, &existing.agentMessageId}))
        result.agentMessageId = v;
    const ChatMessage preferred = result;
    // Here the preferred variant's own epoch leads, then the existing row's. The sequence below is
    // filled in the same order, because a sequence has meaning only beside its epoch.
    if (const auto v =
            firstOf({&preferred.agentRuntimeEpoch, &existing.agentRuntimeEpoch, &incoming.agentRuntimeEpoch}))
        result.agentRuntimeEpoch = v;
    if (!result.agentEventSeq)
        result.agentEventSeq = existing.agentEventSeq ? existing.agentEventSeq : incoming.agentEventSeq;
    if (!result.createdAt)
        result.createdAt = existing.createdAt ? existing.createdAt : incoming.createdAt;
    // A blank conversation id counts as missing. The existing row's value is tried before the
    // incoming one and is copied untrimmed.
    if (trimmedOrBlank(result.conversationId).isEmpty()) {
        if (!trimmedOrBlank(existing.conversationId).isEmpty())
            result.conversationId = existing.conversationId;
        else if (!trimmedOrBlank(incoming.conversationId).isEmpty())
            result.conversationId = incoming.conversationId;
    }
    return result;
}

// Works in three steps: collapse rows that share a key, make each epoch's times agree with its
// sequence, then sort by time and apply the pairwise rules within equal times.
QList<ChatMessage> ChatMessageProcessor::sortUniqueMessages(const QList<ChatMessage> &rows) const
{
    if (rows.isEmpty())
        return {};
    // Rows are held by address (a merged variant lives in `merged`), so a list that is already in
    // order comes back as itself and any other is copied once.
    std::vector<const ChatMessage *> kept;
    // A deque leaves its elements in place when it grows at the end. In a vector, growth could
    // move them and leave the addresses in `kept` dangling.
    std::deque<ChatMessage> merged;
    QList<qsizetype> firstPositions;
    QHash<QString, qsizetype> slotByKey;
    kept.reserve(size_t(rows.size()));
    firstPositions.reserve(rows.size());
    slotByKey.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ChatMessage &row = rows.at(i);
        QString key = partIdOf(row);
        if (key.isEmpty())
            key = row.id.trimmed();
        // Last resort for a row with neither id, which keeps it in the list as a row of its own.
        if (key.isEmpty())
            key = fallbackMessageKey(row, i);
        const auto found = slotByKey.constFind(key);
        if (found == slotByKey.cend()) {
            // The slot is an index into `kept`, with which firstPositions runs in parallel. The
            // two drift from the input's indices after the first duplicate.
            slotByKey.insert(key, qsizetype(kept.size()));
            kept.push_back(&row);
            firstPositions.append(i);
        } else {
            // A duplicate stays in the slot and position of its first occurrence. Only the
            // preferred variant is taken: the gap filling of mergeMessageVariants does not happen
            // here.
            merged.push_back(preferredVariant(*kept[size_t(*found)], row));
            kept[size_t(*found)] = &merged.back();
        }
    }

    std::vector<OrderEntry> entries(kept.size());
    QHash<QString, std::vector<size_t>> epochs;
    for (qsizetype i = 0; i < qsizetype(kept.size()); ++i) {
        const ChatMessage &row = *kept[size_t(i)];
        OrderEntry &entry = entries[size_t(i)];
        entry.row = i;
        entry.timestamp = messageTimestamp(row);
        entry.orderTime = entry.timestamp;
        entry.position = firstPositions.at(i);
        entry.insertionOrder = row.streamInsertionOrder;
        const QString epoch = trimmedOrBlank(row.agentRuntimeEpoch);
        if (!epoch.isEmpty() && row.agentEventSeq) {
            entry.epoch = epoch;
            entry.sequence = *row.agentEventSeq;
            epochs[epoch].push_back(size_t(i));
        }
    }
    // Rows of one epoch follow their sequence numbers, while rows across epochs follow time; the
    // two disagree when an epoch's times run against its sequence. Dealing the epoch's times out
    // again in sequence order makes one total order; it changes nothing when they agree.
    for (auto it = epochs.begin(); it != epochs.end(); ++it) {
        std::vector<size_t> &members = it.value();
        // An epoch with one row has no times to exchange.
        if (members.size() < 2)
            continue;
        // In an epoch with sequence 1 at time 300 and sequence 2 at time 100, the first is dealt
        // 100 and the second 300. A row of another epoch at time 200 then falls between them, and
        // the cycle is gone.
        std::vector<qint64> times;
        times.reserve(members.size());
        for (size_t m : members)
            times.push_back(entries[m].timestamp);
        std::sort(times.begin(), times.end());
        // Equal sequences fall back to time and then to the unique position, which gives std::sort
        // the strict order it needs.
        std::sort(members.begin(), members.end(), [&](size_t a, size_t b) {
            const OrderEntry &x = entries[a];
            const OrderEntry &y = entries[b];
            if (x.sequence != y.sequence)
                return x.sequence < y.sequence;
            if (x.timestamp != y.timestamp)
                return x.timestamp < y.timestamp;
            return x.position < y.position;
        });
        for (size_t k = 0; k < members.size(); ++k)
            entries[members[k]].orderTime = times[k];
    }
    // Dealt time and then position is a strict order too, and it hands each run of equal times to
    // the merge sort by position.
    std::sort(entries.begin(), entries.end(), [](const OrderEntry &a, const OrderEntry &b) {
        if (a.orderTime != b.orderTime)
            return a.orderTime < b.orderTime;
        return a.position < b.position;
    });
    // Inside a run of equal times the pairwise rules decide (sequence, time, insertion, position).
    for (size_t start = 0; start < entries.size();) {
        size_t end = start + 1;
        while (end < entries.size() && entries[end].orderTime == entries[start].orderTime)
            ++end;
        // Runs are grouped by dealt time, while compareRules reads each row's own time, so rows in
        // one run may still differ in time there.
        if (end - start > 1) {
            std::vector<OrderEntry> run(entries.begin() + qsizetype(start), entries.begin() + qsizetype(end));
            mergeSort(run);
            std::copy(run.begin(), run.end(), entries.begin() + qsizetype(start));
        }
        start = end;
    }
    // Any duplicate puts an entry in `merged`, so an empty one also shows that no row was dropped.
    // Returning the input keeps its storage shared, which sameMessageSequence can recognise
    // without comparing rows.
    bool unchanged = merged.empty();
    for (size_t k = 0; k < entries.size() && unchanged; ++k)
        unchanged = entries[k].row == qsizetype(k);
    if (unchanged)
        return rows;
    QList<ChatMessage> result;
    result.reserve(qsizetype(kept.size()));
    for (const OrderEntry &entry : entries)
        result.append(*kept[size_t(entry.row)]);
    return result;
}

QList<ChatMessage> ChatMessageProcessor::replaceActiveToolPhase(const QList<ChatMessage> &rows,
                                                                const ChatMessage &row) const
{
    const QString callId = trimmedOrBlank(row.toolCallId);
    const QString phaseId = activityPhaseId(row);
    // Without both a call id and a phase id, or for a row that is not activity, there is nothing
    // to replace.
    if (!isActivityMessage(row) || callId.isEmpty() || phaseId.isEmpty())
        return rows;
    QList<ChatMessage> result;
    result.reserve(rows.size());
    for (const ChatMessage &candidate : rows) {
        // Drops rows of the same call in another phase: a row of call c1 in phase p2 removes c1 in
        // p1 and c1 with no phase, but keeps c1 in p2. The new row itself is not added here.
        if (trimmedOrBlank(candidate.toolCallId) != callId || activityPhaseId(candidate) == phaseId)
            result.append(candidate);
    }
    return result;
}

QList<ChatMessage> ChatMessageProcessor::sortActivityMessages(const QList<ChatMessage> &rows) const
{
    QList<ChatMessage> result;
    for (const ChatMessage &row : sortUniqueMessages(rows)) {
        // Transcript rows and thinking rows have no place in the activity list, so passing a row
        // through here can remove it.
        if (!isActivityMessage(row) || isThinkingLike(row))
            continue;
        // The rows come in sorted order, so the phase sorted last is the one that remains for a
        // call.
        result = replaceActiveToolPhase(result, row);
        result.append(row);
    }
    return result;
}

namespace {

// The first row of the list that passes the test, or -1; `last`: the last such row.
template <typename List, typename Test> qsizetype indexOfRow(const List &list, Test test, bool last = false)
{
    qsizetype found = -1;
    qsizetype i = 0;
    for (const ChatMessage &row : list) {
        if (test(row)) {
            found = i;
            if (!last)
                break;
        }
        ++i;
    }
    return found;
}

// Tries identity, then a completed tool call, then an optimistic user row, each only if the one
// before found nothing. Returns -1 when the row is new.
template <typename List>
qsizetype mergeTargetIn(const List &list, const ChatMessage &incoming,
                        ChatMessageProcessor::MergeOptions options)
{
    // Compared as views: a trimmed copy of every row's id would cost an allocation per row.
    qsizetype found = -1;
    const QStringView partId = trimmedView(incoming.agentStreamPartId);
    const QStringView id = trimmedView(QStringView(incoming.id));
    // A row with a part id is looked up by that alone. Its plain id is not tried, even if a held
    // row has the same one.
    if (!partId.isEmpty())
        found = indexOfRow(
            list, [&](const ChatMessage &row) { return trimmedView(row.agentStreamPartId) == partId; });
    else if (!id.isEmpty())
        found =
            indexOfRow(list, [&](const ChatMessage &row) { return trimmedView(QStringView(row.id)) == id; });
    const QStringView callId = trimmedView(incoming.toolCallId);
    // Two records of one finished call may have different ids, so the call id joins them, provided
    // both are completed transcripts.
    if (found < 0 && !callId.isEmpty() && ChatMessageProcessor::isCompletedToolTranscript(incoming)) {
        found = indexOfRow(list, [&](const ChatMessage &row) {
            return trimmedView(row.toolCallId) == callId &&
                   ChatMessageProcessor::isCompletedToolTranscript(row);
        });
    }
    const QStringView clientId = trimmedView(incoming.clientMessageId);
    // Matches a user row whose own id is the client id now arriving, which is how the "temp-" row
    // of ChatMessageCoordinator::sendMessage is replaced. If several match, the last is taken.
    if (found < 0 && options.allowOptimisticReplacement && incoming.sender == MessageSender::user &&
        !clientId.isEmpty()) {
        found = indexOfRow(
            list,
            [&](const ChatMessage &row) {
                return row.sender == MessageSender::user && trimmedView(QStringView(row.id)) == clientId;
            },
            true);
    }
    return found;
}

} // namespace

qsizetype ChatMessageProcessor::mergeTarget(const QList<ChatMessage> &list, const ChatMessage &incoming,
                                            MergeOptions options) const
{
    return mergeTargetIn(list, incoming, options);
}

qsizetype ChatMessageProcessor::mergeTarget(const SharedRows &list, const ChatMessage &incoming,
                                            MergeOptions options) const
{
    return mergeTargetIn(list, incoming, options);
}

void ChatMessageProcessor::mergeInPlace(QList<ChatMessage> &list, const ChatMessage &incoming,
                                        MergeOptions options) const
{
    const qsizetype found = mergeTarget(list, incoming, options);
    if (found >= 0) {
        // The merged row stays in its slot even if its time has changed, so the list may be out of
        // order until it is sorted.
        list[found] = mergeMessageVariants(list.at(found), incoming);
        return;
    }
    // A shared list is copied to append anyway: copied to its new size, it does not keep the
    // growth room (up to twice the rows) that an append's own copy would reserve.
    if (!list.isDetached())
        list.reserve(list.size() + 1);
    list.append(incoming);
}

QList<ChatMessage> ChatMessageProcessor::mergeRealtimeMessage(const QList<ChatMessage> &rows,
                                                              const ChatMessage &incoming,
                                                              MergeOptions options) const
{
    QList<ChatMessage> list = rows;
    mergeInPlace(list, incoming, options);
    // The option picks the kind of list. The activity sort also filters, so an incoming row that
    // is not activity is gone from its result.
    return options.collapseTranscriptVariants ? sortUniqueMessages(list) : sortActivityMessages(list);
}

QList<ChatMessage> ChatMessageProcessor::mergeLatestMessages(const QList<ChatMessage> &held,
                                                             const QList<ChatMessage> &latest) const
{
    // With nothing to merge, the held list comes back as it is, unsorted.
    if (latest.isEmpty())
        return held;
    // Rows are matched one by one and the list is ordered once at the end: keys are unique
    // after collapsing, so the matches do not depend on the order in between, and a page costs
    // one sort rather than one per row.
    QList<ChatMessage> result = held;
    QHash<QString, qsizetype> byPart;
    QHash<QString, qsizetype> byId;
    // Adds a row under its part id and its id without displacing a row already listed there.
    const auto index = [&](qsizetype i) {
        const QString part = partIdOf(result.at(i));
        if (!part.isEmpty() && !byPart.contains(part))
            byPart.insert(part, i);
        const QString id = result.at(i).id.trimmed();
        if (!id.isEmpty() && !byId.contains(id))
            byId.insert(id, i);
    };
    for (qsizetype i = 0; i < result.size(); ++i)
        index(i); // the first row of a key wins, as in a scan from the front
    // These lookups follow the same order as mergeTargetIn with optimistic replacement allowed, so
    // a change to one belongs in the other too.
    for (const ChatMessage &row : latest) {
        const QString part = partIdOf(row);
        const QString id = row.id.trimmed();
        qsizetype found = -1;
        if (!part.isEmpty())
            found = byPart.value(part, -1);
        else if (!id.isEmpty())
            found = byId.value(id, -1);
        const QString callId = trimmedOrBlank(row.toolCallId);
        if (found < 0 && !callId.isEmpty() && isCompletedToolTranscript(row)) {
            // Only a finished tool call that matched no id pays for this walk through the list.
            for (qsizetype i = 0; i < result.size() && found < 0; ++i)
                if (isCompletedToolTranscript(result.at(i)) &&
                    trimmedOrBlank(result.at(i).toolCallId) == callId)
                    found = i;
        }
        const QString clientId = trimmedOrBlank(row.clientMessageId);
        if (found < 0 && row.sender == MessageSender::user && !clientId.isEmpty()) {
            // Ids are unique once collapsed, so the last row with that id is the only one.
            const qsizetype optimistic = byId.value(clientId, -1);
            if (optimistic >= 0 && result.at(optimistic).sender == MessageSender::user)
                found = optimistic;
        }
        if (found < 0) {
            result.append(row);
            // Listed at once, so a later row of the same page can merge into it.
            index(result.size() - 1);
            continue;
        }
        const QString previousId = result.at(found).id.trimmed();
        result[found] = mergeMessageVariants(result.at(found), row);
        // When "temp-5" becomes "m9", the old id must stop leading to this row. It is removed only
        // if it pointed here, and index then adds the new id.
        if (result.at(found).id.trimmed() != previousId && byId.value(previousId, -1) == found)
            byId.remove(previousId);
        index(found);
    }
    return sortUniqueMessages(result);
}

QList<ChatMessage> ChatMessageProcessor::mergeOlderHistoryMessages(const QList<ChatMessage> &held,
                                                                   const QList<ChatMessage> &older) const
{
    // A completed call that an older page holds in its history form (its own id, no phase id) is
    // the call a held row already shows: the held row takes it in instead of standing beside it.
    QHash<QString, qsizetype> completedCalls;
    // Notes the first completed row of each call, which is the one that will take in an older
    // record.
    for (qsizetype i = 0; i < held.size(); ++i) {
        const QString call = trimmedOrBlank(held.at(i).toolCallId);
        if (!call.isEmpty() && isCompletedToolTranscript(held.at(i)) && !completedCalls.contains(call))
            completedCalls.insert(call, i);
    }
    // The older rows go first. For a key found in both lists the held row is then the later
    // variant, and it wins unless a revision, transcript or tool rule says otherwise.
    if (completedCalls.isEmpty())
        return sortUniqueMessages(older + held);
    QList<ChatMessage> page;
    page.reserve(older.size());
    QList<ChatMessage> kept = held;
    for (const ChatMessage &row : older) {
        const QString call = trimmedOrBlank(row.toolCallId);
        // Only a completed row with a call id and no phase id is looked up. The rest get the end
        // iterator and go into the page as they are.
        const auto it = call.isEmpty() || !activityPhaseId(row).isEmpty() || !isCompletedToolTranscript(row)
                            ? completedCalls.cend()
                            : completedCalls.constFind(call);
        // Rows with the same key are left for sortUniqueMessages to collapse. The end test has to
        // come first, as the iterator is read after it.
        if (it == completedCalls.cend() || rowKey(row) == rowKey(kept.at(*it))) {
            page.append(row);
            continue;
        }
        // The held row is passed as the incoming one, so it is normally preferred and the older
        // record only fills its gaps.
        kept[*it] = mergeMessageVariants(row, kept.at(*it));
    }
    return sortUniqueMessages(page + kept);
}

// Tells whether a new row makes an activity row obsolete. Ids are tried from the most specific
// down.
bool ChatMessageProcessor::isSupersededActivityMessage(const ChatMessage &activityRow,
                                                       const ChatMessage &row) const
{
    const QString partId = partIdOf(row);
    // A part id settles the matter alone: if the parts differ, equal message or call ids do not
    // count.
    if (!partId.isEmpty())
        return partIdOf(activityRow) == partId;
    const QString agentMessageId = trimmedOrBlank(row.agentMessageId);
    if (!agentMessageId.isEmpty() && agentMessageId == trimmedOrBlank(activityRow.agentMessageId))
        return true;
    const QString id = row.id.trimmed();
    if (!id.isEmpty() && id == activityRow.id.trimmed())
        return true;
    const QString callId = trimmedOrBlank(row.toolCallId);
    if (callId.isEmpty() || callId != trimmedOrBlank(activityRow.toolCallId))
        return false;
    const QString phase = activityPhaseId(row);
    const QString activityPhase = activityPhaseId(activityRow);
    // When both phases are known they must be equal. If either is missing, the whole call matches,
    // so a row without a phase replaces the activity of p1 and p2 alike.
    if (!phase.isEmpty() && !activityPhase.isEmpty())
        return phase == activityPhase;
    return true;
}

// promotableActivityMessages picks from rows that pass this same test, so it has to see the
// activity list before they are dropped.
QList<ChatMessage>
ChatMessageProcessor::dropSupersededActivityMessages(const QList<ChatMessage> &activityRows,
                                                     const ChatMessage &row) const
{
    QList<ChatMessage> result;
    result.reserve(activityRows.size());
    for (const ChatMessage &activity : activityRows)
        if (!isSupersededActivityMessage(activity, row))
            result.append(activity);
    return result;
}

// Finds agent text that would vanish from view when the row replaces it. Only a finished final
// answer with text of its own qualifies.
bool ChatMessageProcessor::shouldPromoteVisibleActivity(const ChatMessage &activityRow,
                                                        const ChatMessage &row) const
{
    if (activityRow.sender != MessageSender::agent || isThinkingLike(activityRow))
        return false;
    const QString kind = lowerTrimmed(activityRow.rowKind);
    if (kind.startsWith(keys::rowKindActivityToolPrefix))
        return false;
    const QString text = activityRow.content.text.trimmed();
    if (text.isEmpty())
        return false;
    const QString rowText = row.content.text.trimmed();
    // Text the new row already contains is not lost: "Done" within "Done. Files saved." needs no
    // row of its own.
    if (rowText == text || rowText.contains(text))
        return false;
    const QString phase = lowerTrimmed(activityRow.phase);
    if (phase == u"commentary"_s || phase == u"provisional"_s || activityRow.isStreaming)
        return false;
    if (phase != u"final_answer"_s)
        return false;
    // The kind is compared as stored here, without trimming or lowering, unlike the prefix test
    // above.
    const QString rawKind = activityRow.rowKind.value_or(QString());
    return rawKind == keys::rowKindActivityAssistantStreaming || rawKind == keys::rowKindActivityAgentStatus;
}

QList<ChatMessage> ChatMessageProcessor::promotableActivityMessages(const QList<ChatMessage> &activityRows,
                                                                    const ChatMessage &row) const
{
    QList<ChatMessage> result;
    for (const ChatMessage &activity : activityRows) {
        if (!isSupersededActivityMessage(activity, row) || !shouldPromoteVisibleActivity(activity, row))
            continue;
        // The copy keeps its ids and changes only its markers. With transcript durability,
        // isActivityMessage answers false for it, so it belongs to the transcript from then on.
        ChatMessage promoted = activity;
        promoted.durability = keys::durabilityTranscript;
        promoted.rowKind = keys::rowKindTranscriptAssistant;
        promoted.isStreaming = false;
        result.append(promoted);
    }
    return result;
}

// Passes the client id of an activity row on to the row that follows it, so that both carry the
// same one. A row that already has a client id keeps it.
ChatMessage ChatMessageProcessor::withActivityRenderIdentity(const ChatMessage &row,
                                                             const QList<ChatMessage> &activityRows) const
{
    if (!trimmedOrBlank(row.clientMessageId).isEmpty())
        return row;
    const QString partId = partIdOf(row);
    const QString agentMessageId = trimmedOrBlank(row.agentMessageId);
    if (partId.isEmpty() && agentMessageId.isEmpty())
        return row;
    // Searches from the end, so the last matching activity row that has a client id decides.
    for (qsizetype i = activityRows.size() - 1; i >= 0; --i) {
        const ChatMessage &activity = activityRows.at(i);
        const bool matches = !partId.isEmpty() ? partIdOf(activity) == partId
                                               : trimmedOrBlank(activity.agentMessageId) == agentMessageId;
        const QString clientId = trimmedOrBlank(activity.clientMessageId);
        if (!matches || clientId.isEmpty())
            continue;
        // An activity row due for promotion lives on as a row of its own and keeps its client id,
        // so the new row must not take it as well.
        if (shouldPromoteVisibleActivity(activity, row))
            return row;
        ChatMessage identified = row;
        identified.clientMessageId = clientId;
        return identified;
    }
    return row;
}

bool ChatMessageProcessor::sameMessageSequence(const QList<ChatMessage> &a, const QList<ChatMessage> &b)
{
    // Lists that share storage are equal without a look at the rows, which makes the check cheap
    // after a sort that returned its input.
    if (a.isSharedWith(b))
        return true;
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!(a.at(i) == b.at(i)))
            return false;
    return true;
}

} // namespace osvara::chat
