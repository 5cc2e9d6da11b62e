/*
 * Keeps display rows in step with a tracker that groups messages into items, and answers each role
 * from the stored row. update() runs the tracker, tries takeFrontItems() for an older page,
 * rebuilds the rows after the kept ones and lets syncRows apply the difference, then reports what
 * happened as a TimelineChange. _prefixKeyCounts and _prefixCounted live across updates and must
 * describe the same leading rows, because row ids are numbered from them. data() and
 * changedRoles() both read through valueOf(), so a reported change is one a view can see.
 */
#include "feature/chat/controller/chat_render_item_model.h"

#include "feature/chat/controller/attachment/attachment_strip_layout.h"
#include "feature/chat/controller/interactive_input/interactive_ask_surface_data.h"
#include "feature/chat/controller/timeline/assistant_bubble_text.h"
#include "feature/chat/controller/timeline/timeline_render_items.h"
#include "feature/chat/controller/timeline/work_summary_text.h"
#include "feature/chat/controller/timeline/work_summary_timeline.h"
#include "feature/chat/controller/timeline_row_views.h"
#include "feature/chat/model/attachment_locator.h"
#include "feature/chat/model/chat_model_keys.h"
#include "feature/chat/model/scheduled_result_data.h"
#include "feature/chat/runtime/timeline_row_rules.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

QString itemTrimmedOf(const std::optional<QString> &text)
{
    return text.value_or(QString()).trimmed();
}

bool isType(const ChatMessage &row, MessageType type)
{
    // A row without a type matches no type here, whereas isAgentTextItem() takes such a row as
    // text.
    return row.type && *row.type == type;
}

bool isAgentTextItem(const ChatRenderItem &item)
{
    return !item.isWorkGroup() && item.message().sender == MessageSender::agent &&
           (!item.message().type || *item.message().type == MessageType::text);
}

bool isAgentItem(const ChatRenderItem &item)
{
    return item.isWorkGroup() || item.message().sender == MessageSender::agent;
}

// The first assistant text of each run leads it, even after work groups.
bool showAvatarAt(const TimelineItemsTracker &items, qsizetype index)
{
    const ChatRenderItem &item = items.itemAt(index);
    // User messages, work groups and other assistant rows lead only where the side changes. In
    // user, work group, thinking, text, the group leads because a user row precedes it, thinking
    // does not, and the text does because the walk back meets the user before any other text.
    if (!isAgentTextItem(item))
        return index == 0 || isAgentItem(items.itemAt(index - 1)) != isAgentItem(item);
    for (qsizetype i = index - 1; i >= 0; --i) {
        const ChatRenderItem &before = items.itemAt(i);
        if (before.isWorkGroup())
            continue;
        if (before.message().sender == MessageSender::user)
            return true;
        if (isAgentTextItem(before))
            return false;
    }
    return true;
}

QString scheduledBody(const QString &text)
{
    // "Report\n Done " gives "Done"; a single line, or only blanks after the break, gives the
    // fixed sentence, so the result is never empty.
    const qsizetype lineBreak = text.indexOf(u'\n');
    const QString rest = lineBreak < 0 ? QString() : text.mid(lineBreak + 1).trimmed();
    return rest.isEmpty() ? u"The scheduled task finished. Open Scheduled Tasks to view its result."_s : rest;
}

bool isBlank(const QString &text)
{
    // Gives the same answer as trimmed().isEmpty() without building a trimmed copy, and stops at
    // the first visible character.
    for (const QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

qint64 msOf(const std::optional<ChatDateTime> &t)
{
    return t ? t->microsecondsSinceEpoch / 1000 : 0;
}

} // namespace

RenderItemVariant::Value ChatRenderItemModel::variantOf(const ChatMessage &row)
{
    // The order of the tests decides rows that fit several variants: an interactive ask wins even
    // when its text carries the scheduled marker.
    if (isInteractiveAskRow(row))
        return RenderItemVariant::Interactive;
    // Both scheduled forms carry the marker: a text without it (a long streamed answer, read for
    // every role) is searched once and never copied.
    const bool marked = row.content.text.contains(keys::scheduledResultMarker);
    // Only a marked text that also parses becomes a result card. Marked thinking rows skip the
    // parse and end as Scheduled, not Thinking, because the marker is tested before the type.
    if (marked && !isType(row, MessageType::thinking) &&
        parseScheduledResultMessage(row.content.text.trimmed()))
        return RenderItemVariant::ScheduledResult;
    if (marked)
        return RenderItemVariant::Scheduled;
    if (isType(row, MessageType::thinking))
        return RenderItemVariant::Thinking;
    // The dot is part of the prefix: "tool.done" is a tool notice, "toolbox" a plain notice.
    if (isType(row, MessageType::notify))
        return timelineEventType(row).startsWith(u"tool."_s) ? RenderItemVariant::ToolNotice
                                                             : RenderItemVariant::Notice;
    if (isType(row, MessageType::compaction))
        return RenderItemVariant::Summary;
    return RenderItemVariant::Default;
}

QStringList ChatRenderItemModel::attachmentLocatorsOf(const ChatMessage &m)
{
    QStringList locators;
    // Blank locators are dropped, the others are kept untrimmed. One usable locator is enough for
    // the stored attachments to be ignored.
    for (const QString &locator : m.content.attachments) {
        if (!locator.trimmed().isEmpty())
            locators.append(locator);
    }
    if (!locators.isEmpty())
        return locators;
    // A row read back from history names its files by the stored attachments only.
    for (const ChatAttachmentPayloadDto &a : m.content.attachmentItems) {
        // The url wins over the path, and attachmentLocator() is asked only when both are blank.
        // An attachment that yields nothing is left out, so the result can be shorter than the
        // stored list.
        QString locator = itemTrimmedOf(a.url).isEmpty() ? itemTrimmedOf(a.path) : itemTrimmedOf(a.url);
        if (locator.isEmpty())
            locator = attachmentLocator(a);
        if (!locator.isEmpty())
            locators.append(locator);
    }
    return locators;
}

ChatRenderItemModel::ChatRenderItemModel(QObject *parent) : KeyedRowsModel(parent) {}

ChatRenderItemModel::~ChatRenderItemModel()
{
    // The entries models are made without a parent, so the hash is their owner. Those given to
    // deleteLater() were taken out of it first and are not deleted twice.
    qDeleteAll(_workEntries);
}

WorkEntriesModel *ChatRenderItemModel::workEntriesAt(int row) const
{
    if (row < 0 || row >= _rows.size() || !_rows.at(row).item.isWorkGroup())
        return nullptr;
    const Row &r = _rows.at(row);
    // This is a reference to the slot in the hash, so the assignment below stores the new model.
    // The member is mutable because data(), which is const, may be the first to ask for it.
    WorkEntriesModel *&model = _workEntries[r.id];
    if (!model) {
        model = new WorkEntriesModel();
        model->update(r.item);
    }
    return model;
}

void ChatRenderItemModel::dropWorkEntries(const QString &id)
{
    // A view may still hold it until its delegate goes.
    if (WorkEntriesModel *model = _workEntries.take(id))
        model->deleteLater();
}

QHash<int, QByteArray> ChatRenderItemModel::roleNames() const
{
    // QML reads roles by these names, so a new Role value needs an entry here as well.
    return {{ItemIdRole, "itemId"},
            {KindRole, "kind"},
            {VariantRole, "variant"},
            {TextRole, "text"},
            {IsStreamingRole, "isStreaming"},
            {FailedRole, "failed"},
            {AttachmentsRole, "attachments"},
            {ShowAvatarRole, "showAvatar"},
            {InReadingColumnRole, "inReadingColumn"},
            {MessageIdRole, "messageId"},
            {ConversationIdRole, "conversationId"},
            {SeenTrackedRole, "seenTracked"},
            {TitleRole, "title"},
            {CollapsibleRole, "collapsible"},
            {CollapsedTextRole, "collapsedText"},
            {DurationLabelRole, "durationLabel"},
            {ShimmerRole, "shimmer"},
            {WorkActiveRole, "workActive"},
            {WorkStartedAtRole, "workStartedAt"},
            {WorkDurationRole, "workDuration"},
            {WorkEntriesRole, "workEntries"},
            {ScheduledCardRole, "scheduledCard"},
            {UserViewRole, "userView"},
            {InteractiveAskRole, "interactiveAsk"},
            {HasTextRole, "hasText"},
            {UserTextRole, "userText"},
            {ActionKeyRole, "actionKey"}};
}

QString ChatRenderItemModel::conversationOf(const ChatMessage &row) const
{
    // The fallback makes this value depend on _conversationId, which is not part of a Row;
    // update() therefore reports the affected roles itself when the conversation changes.
    const QString own = row.conversationId.value_or(QString()).trimmed();
    return own.isEmpty() ? _conversationId : own;
}

QVariant ChatRenderItemModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= _rows.size())
        return {};
    const Row &r = _rows.at(index.row());
    return valueOf(r, variantOfRow(r), index.row(), role);
}

RenderItemVariant::Value ChatRenderItemModel::variantOfRow(const Row &r)
{
    const ChatMessage &m = r.item.message();
    // The sender is tested before variantOf(), so a user message that quotes the scheduled marker
    // stays a user row.
    return r.item.isWorkGroup()              ? RenderItemVariant::Work
           : m.sender == MessageSender::user ? RenderItemVariant::User
                                             : variantOf(m);
}

QList<int> ChatRenderItemModel::changedRoles(const Row &before, const Row &after) const
{
    // Each form's variant is worked out once for the whole loop, since variantOf() may search a
    // long text.
    const RenderItemVariant::Value variantBefore = variantOfRow(before);
    const RenderItemVariant::Value variantAfter = variantOfRow(after);
    QList<int> roles;
    // Relies on the roles being consecutive and LastRole being the highest; a role beyond it would
    // never be reported as changed.
    for (int role = ItemIdRole; role <= LastRole; ++role) {
        // A changed group reports its entries, which follow it in their own model.
        if (role == WorkEntriesRole) {
            // With row -1 both forms would read as null and seem equal, so this role is reported
            // whenever either form is a group.
            if (before.item.isWorkGroup() || after.item.isWorkGroup())
                roles.append(role);
        } else if (valueOf(before, variantBefore, -1, role) != valueOf(after, variantAfter, -1, role)) {
            roles.append(role);
        }
    }
    return roles;
}

QVariant ChatRenderItemModel::valueOf(const Row &r, RenderItemVariant::Value variant, int row, int role) const
{
    const ChatRenderItem &item = r.item;
    const ChatMessage &m = item.message();
    const bool work = item.isWorkGroup();
    switch (role) {
    case ItemIdRole:
        return r.id;
    case KindRole:
        return int(work                              ? RenderItemKind::Work
                   : m.sender == MessageSender::user ? RenderItemKind::User
                                                     : RenderItemKind::Assistant);
    case VariantRole:
        return int(variant);
    case TextRole:
        if (work)
            return QString();
        return variant == RenderItemVariant::Scheduled ? scheduledBody(m.content.text)
                                                       : m.content.text.trimmed();
    case HasTextRole:
        // A scheduled row has text whatever its content, because scheduledBody() falls back to a
        // sentence.
        return !work && (variant == RenderItemVariant::Scheduled || !isBlank(m.content.text));
    case UserTextRole:
        return variant == RenderItemVariant::User ? m.content.text.trimmed() : QString();
    case IsStreamingRole:
        return !work && m.isStreaming;
    case FailedRole:
        // A user message without a status does not count as failed.
        return !work && m.sender == MessageSender::user && m.status && *m.status == MessageStatus::failed;
    case AttachmentsRole:
        return work ? QVariantList()
                    : attachmentEntriesOf(attachmentLocatorsOf(m), m.content.attachmentItems);
    case ShowAvatarRole:
        return r.showAvatar;
    case InReadingColumnRole:
        return work || m.sender == MessageSender::user || isFinalAssistantResult(m) ||
               isStandaloneScheduledResult(m);
    case MessageIdRole:
        return work ? QString() : m.id.trimmed();
    case ActionKeyRole:
        return work ? QString() : m.id.trimmed().isEmpty() ? messageRenderKey(m) : m.id.trimmed();
    case ConversationIdRole:
        return conversationOf(m);
    case SeenTrackedRole: {
        const QString conversation = conversationOf(m);
        // update() applies the same explicit test when it collects newFinalAnswers.
        return !work && !m.id.trimmed().isEmpty() && !conversation.isEmpty() &&
               isFinalAssistantResult(m, true);
    }
    case TitleRole:
        if (variant == RenderItemVariant::Thinking)
            return thinkingTitle(m.content.text);
        if (variant == RenderItemVariant::ToolNotice)
            return toolNoticeRow(m).text;
        return QString();
    case CollapsibleRole:
        return variant == RenderItemVariant::Summary && shouldCollapseSummary(m.content.text.trimmed());
    case CollapsedTextRole:
        return variant == RenderItemVariant::Summary ? truncateNoteText(m.content.text.trimmed()) : QString();
    case DurationLabelRole:
        return variant == RenderItemVariant::ToolNotice ? toolNoticeRow(m).durationLabel.value_or(QString())
                                                        : QString();
    case ShimmerRole:
        return variant == RenderItemVariant::ToolNotice && toolNoticeRow(m).shimmer;
    case WorkActiveRole:
        return work && item.isActive();
    case WorkStartedAtRole:
        return work ? msOf(item.startedAt()) : 0;
    case WorkDurationRole:
        return work ? formatWorkDuration(item.startedAt(), item.endedAt()) : QString();
    case WorkEntriesRole:
        // Only a real row number creates a model; comparisons pass -1 and so leave _workEntries
        // untouched.
        return QVariant::fromValue(work && row >= 0 ? workEntriesAt(row) : nullptr);
    case ScheduledCardRole:
        // Other variants get a default value of the same type, here and in the two roles below, so
        // a binding always receives the object it expects.
        return QVariant::fromValue(variant == RenderItemVariant::ScheduledResult ? ScheduledCardView::of(m)
                                                                                 : ScheduledCardView());
    case UserViewRole:
        return QVariant::fromValue(variant == RenderItemVariant::User ? UserMessageView::of(m)
                                                                      : UserMessageView());
    case InteractiveAskRole:
        // Both dereferences rest on isInteractiveAskRow() holding only for a row that has metadata
        // and a request.
        return QVariant::fromValue(variant == RenderItemVariant::Interactive
                                       ? InteractiveAskSurfaceData::of(*m.metadata->interactiveRequest)
                                       : InteractiveAskSurfaceData{});
    default:
        return {};
    }
}

bool ChatRenderItemModel::hasActiveWork() const
{
    // Only the tail can hold the running turn.
    for (const ChatRenderItem &item : _tracker.tailItems())
        if (item.isWorkGroup() && item.isActive())
            return true;
    return false;
}

int ChatRenderItemModel::rowOfKey(const QString &key) const
{
    // Searched from the end, so when several items match the key the lowest row on screen wins.
    for (qsizetype i = _rows.size() - 1; i >= 0; --i)
        if (_rows.at(i).item.matchesAnchorKey(key))
            return int(i);
    return -1;
}

QString ChatRenderItemModel::tailSignature(const TimelineItemsTracker &items)
{
    if (items.rowCount() == 0)
        return u"empty"_s;
    const ChatMessage &last = items.rowAt(items.rowCount() - 1);
    // Unset fields stay as empty parts so the others keep their places: a settled row without time
    // or status reads key|hash||false|. The hash keeps the string short however long the answer
    // is.
    return QStringList{messageRenderKey(last), QString::number(qHash(last.content.text.trimmed())),
                       last.updatedAt ? QString::number(last.updatedAt->microsecondsSinceEpoch) : QString(),
                       last.isStreaming ? u"true"_s : u"false"_s,
                       last.status ? last.status->jsonValue() : QString()}
        .join(u'|');
}

bool ChatRenderItemModel::takeFrontItems()
{
    const qsizetype front = _tracker.frontItemCount();
    const qsizetype keptOld = _tracker.keptAfterFront();
    // Nothing was added in front, or the tracker's kept count does not fit the rows held here;
    // update() then takes its ordinary path.
    if (front == 0 || keptOld > _rows.size())
        return false;
    // The kept items' keys are counted, and the old tail's read: an id numbers the occurrences of
    // its key from the top, so a key the new items share would renumber rows below them.
    if (_prefixCounted > keptOld) {
        // Counts can be extended but not cut back. With 40 rows counted, keeping 45 adds only rows
        // 40 to 44, while keeping 30 starts again from row 0.
        _prefixKeyCounts.clear();
        _prefixCounted = 0;
    }
    for (qsizetype i = _prefixCounted; i < keptOld; ++i)
        ++_prefixKeyCounts[_rows.at(i).item.key()];
    _prefixCounted = keptOld;
    QSet<QString> tailKeys;
    for (qsizetype i = keptOld; i < _rows.size(); ++i)
        tailKeys.insert(_rows.at(i).item.key());
    QHash<QString, int> frontCounts;
    QList<Row> added;
    added.reserve(front);
    for (qsizetype i = 0; i < front; ++i) {
        const ChatRenderItem &item = _tracker.itemAt(i);
        // With a shared key k, the new item would be "k" and the row now shown as "k" would have
        // to become "k#1". Giving up here happens before any row is touched.
        if (_prefixKeyCounts.contains(item.key()) || tailKeys.contains(item.key()))
            return false;
        // n is the number of earlier items with this key in the page: the first gets "k", the
        // second "k#1".
        const int n = frontCounts[item.key()]++;
        added.append(Row{n == 0 ? item.key() : item.key() % u'#' % QString::number(n), item,
                         showAvatarAt(_tracker, i)});
    }
    beginInsertRows({}, 0, int(front - 1));
    // Prepending from last to first keeps the page's order: for a, b it puts in b and then a. The
    // rows must change between the begin and end calls, or attached views lose track of their
    // positions.
    for (qsizetype i = front - 1; i >= 0; --i)
        _rows.prepend(std::move(added[i]));
    endInsertRows();
    for (auto it = frontCounts.cbegin(); it != frontCounts.cend(); ++it)
        _prefixKeyCounts[it.key()] += it.value();
    // The new items join the counted ones: 20 in front of 30 kept makes 50, which update() then
    // uses as its kept count.
    _prefixCounted = front + keptOld;
    // The rows below lead their run by what comes before them: up to the first user message or
    // assistant text, which closes every walk back.
    for (qsizetype i = front; i < _prefixCounted; ++i) {
        Row &row = _rows[i];
        const bool avatar = showAvatarAt(_tracker, i);
        if (row.showAvatar != avatar) {
            row.showAvatar = avatar;
            emit dataChanged(index(int(i)), index(int(i)), {ShowAvatarRole});
        }
        // Tested after the row's own avatar is refreshed, because the row that ends the walk can
        // itself lose or gain the lead.
        if (!row.item.isWorkGroup() &&
            (row.item.message().sender == MessageSender::user || isAgentTextItem(row.item)))
            break;
    }
    return true;
}

TimelineChange ChatRenderItemModel::update(const SharedRows &messages,
                                           const QList<ChatMessage> &activityMessages, bool turnActive,
                                           const QString &conversationId)
{
    TimelineChange change;
    const bool conversationChanged = conversationId != _conversationId;
    change.conversationChanged = conversationChanged;
    // Everything named old is read before the tracker and _rows are changed below, as neither
    // keeps its former state.
    const qsizetype oldRowCount = _tracker.rowCount();
    const QString oldSignature = tailSignature(_tracker);
    const QString oldFirstId = _rows.isEmpty() ? QString() : _rows.first().id;
    const qsizetype oldItems = _rows.size();
    const QString oldLastKey = oldRowCount ? messageRenderKey(_tracker.rowAt(oldRowCount - 1)) : QString();
    QSet<QString> oldTailIds;
    for (const ChatMessage &row : _tracker.tailRows())
        oldTailIds.insert(row.id.trimmed());
    _conversationId = conversationId;
    qsizetype kept = _tracker.update(messages, activityMessages, turnActive);
    // For another conversation no row counts as kept, so every row is built again and compared by
    // syncRows.
    if (conversationChanged)
        kept = 0;
    // Keeps the removed count given to syncRows from going negative.
    kept = std::min(kept, _rows.size());
    const bool inFront = !conversationChanged && takeFrontItems();
    if (inFront)
        kept = _prefixCounted;
    // Ids follow renderItemIds over all items: the occurrences among kept items are counted once.
    // Items kept from the last update that were counted then stay counted; a turn that ended joins.
    if (kept < _prefixCounted) {
        // A shorter kept range cannot be subtracted from the counts, so they are rebuilt from the
        // top.
        _prefixKeyCounts.clear();
        _prefixCounted = 0;
    }
    for (qsizetype i = _prefixCounted; i < kept; ++i)
        ++_prefixKeyCounts[_tracker.itemAt(i).key()];
    _prefixCounted = kept;
    // The kept items' counts are read, not copied: a revision touches only the tail's keys.
    QHash<QString, int> tailCounts;
    QList<Row> next;
    next.reserve(_tracker.itemCount() - kept);
    for (qsizetype i = kept; i < _tracker.itemCount(); ++i) {
        const ChatRenderItem &item = _tracker.itemAt(i);
        // Numbering goes on from the kept items: with k twice among them, the first k of the tail
        // becomes "k#2" and the next "k#3".
        const int n = _prefixKeyCounts.value(item.key()) + tailCounts[item.key()]++;
        next.append(Row{n == 0 ? item.key() : item.key() % u'#' % QString::number(n), item,
                        showAvatarAt(_tracker, i)});
    }
    QStringList leavingWork;
    // Collected before syncRows replaces the rows, since afterwards the old groups can no longer
    // be found. These are candidates only; groups that are still present are struck off below.
    for (qsizetype i = kept; i < _rows.size(); ++i)
        if (_rows.at(i).item.isWorkGroup() && _workEntries.contains(_rows.at(i).id))
            leavingWork.append(_rows.at(i).id);
    // A streamed revision reports only the roles it changed: the list's row rebinds none of the
    // others, and the answer's text is read by its Markdown view alone.
    syncRows(_rows, kept, _rows.size() - kept, next, keyOfRow,
             [this](const Row &before, const Row &after) { return changedRoles(before, after); });
    // The groups of the rebuilt tail: their entries follow, those of groups that left go.
    for (qsizetype i = kept; i < _rows.size(); ++i) {
        const Row &r = _rows.at(i);
        if (!r.item.isWorkGroup())
            continue;
        // A group that keeps its id keeps its model object, so a view bound to it stays valid. An
        // id that now names something other than a group stays on the list and its model is
        // dropped.
        leavingWork.removeOne(r.id);
        // value() adds nothing to the hash, so a group no view has asked about still gets no
        // model.
        if (WorkEntriesModel *model = _workEntries.value(r.id))
            model->update(r.item);
    }
    for (const QString &id : std::as_const(leavingWork))
        dropWorkEntries(id);
    // Rows equal in both conversations are not reported by syncRows, though their fallback
    // conversation id has changed.
    if (conversationChanged && !_rows.isEmpty())
        emit dataChanged(index(0), index(int(_rows.size() - 1)), {ConversationIdRole, SeenTrackedRole});
    const qsizetype rowCount = _tracker.rowCount();
    change.rowCount = rowCount;
    // The remaining fields compare against the previous rows, which belonged to another
    // conversation, so they keep their defaults.
    if (conversationChanged)
        return change;

    if (inFront && !oldFirstId.isEmpty())
        change.insertedBeforeAnchor = true;
    // Covers an older page that takeFrontItems() declined. If 30 rows became 50, the old first row
    // is looked for at rows 1 to 20; finding it still at row 0 means the growth was at the end.
    if (kept == 0 && !oldFirstId.isEmpty() && _rows.size() > oldItems) {
        for (qsizetype i = 1; i < _rows.size() && i <= _rows.size() - oldItems; ++i)
            if (_rows.at(i).id == oldFirstId) {
                change.insertedBeforeAnchor = true;
                break;
            }
    }
    // The count catches added and removed rows, the signature a last row that changed in place.
    change.tailChanged = rowCount != oldRowCount || tailSignature(_tracker) != oldSignature;
    // The rows after the previous last one (searched from the end, where new rows arrive).
    qsizetype after = oldRowCount == 0 ? 0 : -1;
    // If the old last row is gone, after stays -1 and no user message is reported as appended.
    for (qsizetype i = rowCount - 1; i >= 0 && after < 0; --i)
        if (messageRenderKey(_tracker.rowAt(i)) == oldLastKey)
            after = i + 1;
    // Growth is required, so a row replaced in place does not count as appended. With 5 rows
    // before and 7 now, and the old last row still at 4, rows 5 and 6 are looked at.
    if (after >= 0 && !change.insertedBeforeAnchor && rowCount > oldRowCount) {
        for (qsizetype i = after; i < rowCount; ++i)
            if (_tracker.rowAt(i).sender == MessageSender::user)
                change.appendedUserMessage = true;
    }
    // New final answers: rows no row had the id of before, among those after the previous last row
    // and those of the last turn, where an answer can sort above its turn's later steps. An older
    // page brings no new arrivals.
    if (change.insertedBeforeAnchor)
        return change;
    // Without a known old last row the search starts at the end and only the last turn is read. If
    // after is 12 and the turn opens at 9, rows 9 to 11 are read too.
    qsizetype first = after >= 0 ? after : rowCount;
    for (qsizetype i = rowCount - 1; i >= 0; --i) {
        if (timeline_detail::opensTurn(_tracker.rowAt(i))) {
            first = std::min(first, i);
            break;
        }
    }
    for (qsizetype i = first; i < rowCount; ++i) {
        const ChatMessage &row = _tracker.rowAt(i);
        const QString id = row.id.trimmed();
        // Both sides use trimmed ids. A row whose id was already in the old tail is not reported,
        // even if it has only now become final.
        if (!id.isEmpty() && !oldTailIds.contains(id) && isFinalAssistantResult(row, true))
            change.newFinalAnswers.append(row);
    }
    return change;
}

} // namespace osvara::chat
