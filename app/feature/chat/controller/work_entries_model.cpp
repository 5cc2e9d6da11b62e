/*
 * Serves the timeline of one work group to QML as a list model. update builds a fresh list of
 * entries from the group and hands it to syncRows together with the current list, the key of an
 * entry and changedRoles; data then reads the stored entries by role. A tool section is one entry
 * that carries its body as a list of maps, while other rows are entries of their own. Keys must be
 * unique within the list, because entries are matched by them.
 */
#include "feature/chat/controller/work_entries_model.h"

#include "feature/chat/controller/timeline/work_summary_text.h"
#include "feature/chat/controller/timeline/work_summary_timeline.h"
#include "feature/chat/runtime/activity_icon.h"
#include "feature/chat/runtime/timeline_row_rules.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

constexpr qsizetype maxLineLength = 512; // more than the widest column shows on one line

// asActive picks the running form of the text and the key that goes with it. A tool or active row
// fills line and leaves text empty; any other row does the reverse.
WorkEntriesModel::Entry rowEntry(const ChatMessage &row, bool asActive)
{
    WorkEntriesModel::Entry entry;
    entry.tool = isToolWorkMessage(row);
    entry.active = asActive;
    // For a row with a call id this key rests on the call and phase, so it holds when a later
    // event of the same step replaces the row.
    entry.key = asActive ? u"concurrent-active-tool-"_s + toolIdentity(row) : messageRenderKey(row);
    entry.failed = entry.tool && isFailedToolMessage(row);
    // Only a one-line step shows its icon; commentary's icon would read its whole text (an answer
    // streaming in the summary) on every revision, so it keeps the default.
    entry.icon = entry.tool || asActive ? activityIconName(activityIconOf(row)) : u"command"_s;
    entry.isStreaming = row.isStreaming;
    if (entry.tool || asActive)
        entry.line = WorkEntriesModel::oneLine(asActive ? activeActivityText(row) : workSummaryRowText(row));
    else
        entry.text = workSummaryRowText(row);
    return entry;
}

// The body rows of a section reach QML as these maps, not through roles. Their names differ in
// part from roleNames: "active" and "isStreaming" here are "running" and "streaming" there.
QVariantMap rowMap(const WorkEntriesModel::Entry &e)
{
    return QVariantMap{
        {u"key"_s, e.key},   {u"line"_s, e.line},     {u"text"_s, e.text}, {u"active"_s, e.active},
        {u"tool"_s, e.tool}, {u"failed"_s, e.failed}, {u"icon"_s, e.icon}, {u"isStreaming"_s, e.isStreaming}};
}

// Lists the roles in which two entries of the same key differ, which is why the key itself is not
// compared. A new field shown through a role needs a check here, or its change goes unlisted.
QList<int> changedRoles(const WorkEntriesModel::Entry &a, const WorkEntriesModel::Entry &b)
{
    using M = WorkEntriesModel;
    QList<int> roles;
    const auto check = [&roles](bool differs, int role) {
        if (differs)
            roles.append(role);
    };
    check(a.section != b.section, M::KindRole);
    check(a.line != b.line, M::LineRole);
    check(a.text != b.text, M::TextRole);
    check(a.active != b.active, M::ActiveRole);
    check(a.tool != b.tool, M::ToolRole);
    check(a.failed != b.failed, M::FailedRole);
    check(a.icon != b.icon, M::IconRole);
    check(a.isStreaming != b.isStreaming, M::IsStreamingRole);
    check(a.headerTool != b.headerTool, M::HeaderToolRole);
    check(a.rows != b.rows, M::RowsRole);
    return roles;
}

} // namespace

QString WorkEntriesModel::oneLine(const QString &text)
{
    // Cuts at the first line break or at maxLineLength, whichever comes first: "ab\ncd" gives
    // "ab", and a line of 600 units gives 512, or 511 when the cut would split a pair.
    qsizetype end = text.indexOf(u'\n');
    if (end < 0)
        end = text.size();
    end = std::min(end, maxLineLength);
    // A surrogate pair is not split.
    if (end > 0 && end < text.size() && text.at(end - 1).isHighSurrogate())
        --end;
    return end == text.size() ? text : text.left(end);
}

QList<WorkEntriesModel::Entry> WorkEntriesModel::entriesOf(const ChatRenderItem &group)
{
    QList<Entry> entries;
    for (const WorkTimelineEntry &timelineEntry : buildWorkTimeline(group.messages(), group.isActive())) {
        if (timelineEntry.kind == WorkTimelineEntry::Kind::row) {
            // A row outside a section is drawn in its finished form, even while it streams.
            entries.append(rowEntry(timelineEntry.rows.first(), false));
            continue;
        }
        const ToolSectionHeader header = toolSectionHeader(timelineEntry);
        if (!header.visible)
            continue;
        Entry section;
        section.section = true;
        section.key = timelineEntry.key;
        section.line = oneLine(header.title);
        section.icon = activityIconName(header.icon);
        section.failed = header.failed;
        // Taken from the timeline entry, not from the header's tool: the last run of a running
        // group is active though its tools may all have finished.
        section.active = timelineEntry.active;
        section.tool = true;
        section.headerTool = header.headerToolIdentity;
        // In a live section, body rows that are still active run alongside the header's tool and
        // get the running form. A summary shows all its rows as finished.
        for (const ChatMessage &m : header.bodyRows)
            section.rows.append(rowMap(rowEntry(m, !header.summaryMode && isActiveToolMessage(m))));
        entries.append(std::move(section));
    }
    // Rows without ids can share a key: later ones are told apart by their occurrence.
    QHash<QString, int> seen;
    for (Entry &e : entries) {
        // The count belongs to the original key and the first entry keeps it unchanged: three
        // entries "a" become "a", "a#1" and "a#2". The suffix follows list order.
        const int n = seen[e.key]++;
        if (n > 0)
            e.key += u'#' + QString::number(n);
    }
    return entries;
}

void WorkEntriesModel::update(const ChatRenderItem &group)
{
    // The range spans the whole stored list, so entries absent from the fresh list are part of the
    // comparison too.
    syncRows(
        _entries, 0, _entries.size(), entriesOf(group), [](const Entry &e) { return e.key; }, changedRoles);
}

QHash<int, QByteArray> WorkEntriesModel::roleNames() const
{
    // Delegates bind to these names, so renaming one here breaks the QML that reads it.
    return {{EntryKeyRole, "entryKey"},
            {KindRole, "kind"},
            {LineRole, "line"},
            {TextRole, "text"},
            {ActiveRole, "running"},
            {ToolRole, "tool"},
            {FailedRole, "failed"},
            {IconRole, "icon"},
            {IsStreamingRole, "streaming"},
            {HeaderToolRole, "headerTool"},
            {RowsRole, "rows"}};
}

QVariant WorkEntriesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= _entries.size())
        return {};
    const Entry &e = _entries.at(index.row());
    switch (role) {
    case EntryKeyRole:
        return e.key;
    case KindRole:
        // The kind is not stored but follows from the section flag, which is why changedRoles
        // compares that flag for KindRole.
        return int(e.section ? SectionEntry : RowEntry);
    case LineRole:
        return e.line;
    case TextRole:
        return e.text;
    case ActiveRole:
        return e.active;
    case ToolRole:
        return e.tool;
    case FailedRole:
        return e.failed;
    case IconRole:
        return e.icon;
    case IsStreamingRole:
        return e.isStreaming;
    case HeaderToolRole:
        return e.headerTool;
    case RowsRole:
        return e.rows;
    default:
        return {};
    }
}

} // namespace osvara::chat
