/*
 * Turns the rows of one work group into what its summary draws. buildWorkTimeline first merges the
 * events of each tool call, then cuts the merged list into runs of neighbouring tool steps and
 * single rows. toolSectionHeader takes one such run and picks its title, icon and body, while
 * workSummaryRowText gives the text of a single row. toolIdentity links the stages, as it is the
 * basis of the merge, the section keys and the header's identity. Nothing is kept between calls,
 * so the results follow from the arguments.
 */
#include "feature/chat/controller/timeline/work_summary_timeline.h"

#include "core/json/json_read.h"
#include "feature/chat/controller/timeline/work_summary_text.h"
#include "feature/chat/model/chat_model_keys.h"
#include "feature/chat/runtime/timeline_row_rules.h"

#include <QHash>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::chat {

bool isToolWorkMessage(const ChatMessage &row)
{
    // Wider than isToolActivityMessage: a "work." row that is no tool activity passes here, but is
    // neither merged nor gathered into a section below.
    return isToolActivityMessage(row) || timelineEventType(row).startsWith(u"work."_s);
}

bool isFailedToolMessage(const ChatMessage &row)
{
    if (timelineEventType(row).endsWith(u".failed"_s))
        return true;
    // The wording counts whatever the event type says. The blank after the phrase is part of the
    // match, so "Could not open a.txt" fails and "Couldn" does not.
    const QString text = row.content.text.trimmed().toLower();
    return text.startsWith(u"could not "_s) || text.startsWith(u"couldn't "_s);
}

bool isActiveToolMessage(const ChatMessage &row)
{
    // Failure is tested first, so a row that still streams but reads "Could not open a.txt" is not
    // active.
    if (!isToolWorkMessage(row) || isFailedToolMessage(row))
        return false;
    const QString event = timelineEventType(row);
    // A finished event outranks the streaming flag and a started row kind tested below.
    if (event.endsWith(u".completed"_s) || event.endsWith(u".failed"_s))
        return false;
    const QString kind = lowerTrimmed(row.rowKind);
    return row.isStreaming || kind == keys::rowKindActivityToolStarted ||
           kind == keys::rowKindActivityToolProgress || event.endsWith(u".started"_s);
}

QString toolIdentity(const ChatMessage &row)
{
    const QString call = row.toolCallId ? row.toolCallId->trimmed() : QString();
    // A blank call id counts as none; such rows merge only when they share a render key.
    if (call.isEmpty())
        return messageRenderKey(row);
    const QString phase = core::json::textOrEmpty(row.content.metadata.value(u"activityPhaseId"_s)).trimmed();
    if (phase.isEmpty())
        return u"call:"_s % call;
    // Call "c1" in phase "p2" gives "call:c1:p2", so the phases of one call stay separate steps.
    return u"call:"_s % call % u':' % phase;
}

qint64 activitySequence(const ChatMessage &row)
{
    const core::JsonValue value = row.content.metadata.value(u"activitySequence"_s);
    std::optional<qint64> sequence;
    // Both 7 and the text " 7 " give 7, while -3 or unreadable text falls back to 0. Such a row
    // then loses to a row of its identity with a positive sequence.
    if (value.isInteger())
        sequence = value.toInteger();
    else if (const std::optional<QString> text = core::json::textForm(value))
        sequence = core::json::parseIntegerText(text->trimmed());
    return sequence && *sequence >= 0 ? *sequence : 0;
}

namespace {

// A template because callers hold either a QList or SharedRows. The passes run in a fixed order:
// phases per call, then the best row per identity, then the filtered copy.
template <typename Rows> QList<ChatMessage> mergeToolLifecycleOf(const Rows &rows)
{
    struct Best {
        qint64 sequence;
        qsizetype position;
    };
    // The one phase each call shows in the group; a call of several phases has none here.
    QHash<QString, QString> callPhases;
    for (const ChatMessage &row : rows) {
        const QString call = row.toolCallId ? row.toolCallId->trimmed() : QString();
        const QString phase =
            core::json::textOrEmpty(row.content.metadata.value(u"activityPhaseId"_s)).trimmed();
        if (call.isEmpty() || phase.isEmpty() || !isToolActivityMessage(row))
            continue;
        // An empty stored phase marks a call seen with several phases. It stays that way, because
        // a further phase, never empty here, differs from it too.
        const auto it = callPhases.constFind(call);
        if (it == callPhases.cend())
            callPhases.insert(call, phase);
        else if (*it != phase)
            callPhases.insert(call, QString());
    }
    QHash<QString, Best> best;
    // Parallel to rows by index; rows that are no tool activity keep an empty identity, which is
    // not looked up.
    QList<QString> identities(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!isToolActivityMessage(rows.at(i)))
            continue;
        // With only phase "p1" seen for "c1", a row of "c1" without a phase becomes "call:c1:p1"
        // and merges with it. With "p1" and "p2" seen it stays "call:c1", since its phase would be
        // ambiguous.
        identities[i] = toolIdentity(rows.at(i));
        // A row of a call without a phase id (its history form) is that call's row of its one phase.
        if (const QString call = rows.at(i).toolCallId ? rows.at(i).toolCallId->trimmed() : QString();
            !call.isEmpty() && identities.at(i) == u"call:"_s % call && !callPhases.value(call).isEmpty())
            identities[i] = u"call:"_s % call % u':' % callPhases.value(call);
        // Sequences 3, 5, 5 keep the third row, and a 4 arriving after a 5 is dropped: position
        // decides only between equal sequences.
        const qint64 sequence = activitySequence(rows.at(i));
        auto it = best.find(identities.at(i));
        if (it == best.end())
            best.insert(identities.at(i), {sequence, i});
        else if (sequence >= it->sequence)
            *it = {sequence, i};
    }
    QList<ChatMessage> merged;
    merged.reserve(rows.size());
    // The winner stays where it stands, not where the call began: tool (1), commentary, the same
    // tool (2) becomes commentary, tool (2).
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!isToolActivityMessage(rows.at(i)) || best.value(identities.at(i)).position == i)
            merged.append(rows.at(i));
    }
    return merged;
}

} // namespace

QList<ChatMessage> mergeToolLifecycle(const QList<ChatMessage> &rows)
{
    return mergeToolLifecycleOf(rows);
}

QList<WorkTimelineEntry> buildWorkTimeline(const SharedRows &rows, bool groupActive)
{
    // Merging comes first because lastTool and the run bounds below are indices into the merged
    // list.
    const QList<ChatMessage> merged = mergeToolLifecycleOf(rows);
    qsizetype lastTool = -1;
    for (qsizetype i = 0; i < merged.size(); ++i) {
        if (isToolActivityMessage(merged.at(i)))
            lastTool = i;
    }
    QList<WorkTimelineEntry> entries;
    // The header has no increment: each branch must move i on itself, or the loop would not end.
    for (qsizetype i = 0; i < merged.size();) {
        if (!isToolActivityMessage(merged.at(i))) {
            entries.append(
                {WorkTimelineEntry::Kind::row, messageRenderKey(merged.at(i)), {merged.at(i)}, false, false});
            ++i;
            continue;
        }
        // j stops one past the run, so j - 1 is its last step.
        qsizetype j = i;
        WorkTimelineEntry section;
        section.kind = WorkTimelineEntry::Kind::toolSection;
        while (j < merged.size() && isToolActivityMessage(merged.at(j))) {
            section.rows.append(merged.at(j));
            section.active = section.active || isActiveToolMessage(merged.at(j));
            ++j;
        }
        // Taken from the first step, so steps appended to the run leave the section's key as it
        // is.
        const QString first = toolIdentity(merged.at(i));
        if (groupActive) {
            section.key = u"tool-activity-section-"_s % first;
            // The last run of a running group stays active even when its steps have all finished,
            // for instance between two tools, and even when commentary follows it.
            section.active = section.active || j - 1 == lastTool;
        } else {
            section.key = u"completed-tool-activity-section-"_s % first;
            // The end of the group outranks its rows: a step left in a started state does not keep
            // the section active.
            section.active = false;
            section.completed = true;
        }
        entries.append(std::move(section));
        i = j;
    }
    return entries;
}

ToolSectionHeader toolSectionHeader(const WorkTimelineEntry &section)
{
    ToolSectionHeader header;
    const QList<ChatMessage> &run = section.rows;
    // The latest active tool: the latest row of each identity, from the end, the first active one.
    qsizetype headerIndex = -1;
    QSet<QString> seen;
    // Going backwards, the first row met of an identity is its latest. Recording it before the
    // active test keeps an older "started" row from being chosen once a later row of that tool has
    // finished.
    for (qsizetype i = run.size() - 1; i >= 0 && headerIndex < 0; --i) {
        if (!isToolActivityMessage(run.at(i)))
            continue;
        const QString identity = toolIdentity(run.at(i));
        if (seen.contains(identity))
            continue;
        seen.insert(identity);
        if (isActiveToolMessage(run.at(i)))
            headerIndex = i;
    }
    // With no active tool, the last tool step gives the header.
    for (qsizetype i = run.size() - 1; i >= 0 && headerIndex < 0; --i) {
        if (isToolActivityMessage(run.at(i)))
            headerIndex = i;
    }
    if (headerIndex < 0)
        return header;
    const ChatMessage &tool = run.at(headerIndex);
    header.visible = true;
    header.summaryMode = section.completed && !section.active;
    header.headerToolIdentity = toolIdentity(tool);
    if (header.summaryMode) {
        header.title = completedSectionSummary(run);
        header.icon = completedSectionIcon(header.title);
        // A summary speaks for the whole run, so one failed step marks it; the live header below
        // reports only its own tool.
        header.failed = std::any_of(run.cbegin(), run.cend(),
                                    [](const ChatMessage &r) { return isFailedToolMessage(r); });
        // The summary title stands for no single step, so the body keeps them all. The live form
        // leaves out the step its title already shows.
        header.bodyRows = run;
    } else {
        // The fallback step may be finished, and then needs the finished wording although the
        // section is live.
        header.title = isActiveToolMessage(tool) ? activeActivityText(tool) : completedActivityText(tool);
        header.icon = activityIconOf(tool);
        header.failed = isFailedToolMessage(tool);
        for (qsizetype i = 0; i < run.size(); ++i) {
            if (i != headerIndex)
                header.bodyRows.append(run.at(i));
        }
    }
    return header;
}

QString workSummaryRowText(const ChatMessage &row)
{
    // The ends are looked at in place: a tool step's text (which may be a streamed answer's) is
    // copied only when the row shows it and it has blanks to cut.
    const QString &whole = row.content.text;
    const QStringView trimmed = QStringView(whole).trimmed();
    if (trimmed.isEmpty())
        return {};
    // Equal sizes mean nothing was cut, so the row's own string is returned and Qt shares its
    // data; otherwise a new string is made from the view.
    const auto text = [&] { return trimmed.size() == whole.size() ? whole : trimmed.toString(); };
    if (!isToolWorkMessage(row))
        return text();
    return timelineEventType(row).startsWith(u"work."_s) ? text() : completedActivityText(row);
}

} // namespace osvara::chat
