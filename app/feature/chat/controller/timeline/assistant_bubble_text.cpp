/*
 * Derives short display strings from message text and rows, without any state. toolNoticeRow
 * combines the row's event type, text and duration into one value, with the helpers from the row
 * rules and the work summary.
 */
#include "feature/chat/controller/timeline/assistant_bubble_text.h"

#include "feature/chat/controller/timeline/work_summary_text.h"
#include "feature/chat/runtime/timeline_row_rules.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

constexpr qsizetype summaryLineLimit = 120;

} // namespace

QString thinkingTitle(const QString &text)
{
    const QString title = text.simplified();
    return title.isEmpty() ? u"Thinking"_s : title;
}

bool shouldCollapseSummary(const QString &text)
{
    return text.contains(u'\n') || text.size() > summaryLineLimit;
}

QString truncateNoteText(const QString &text)
{
    QString line = text.section(u'\n', 0, 0);
    // Trimmed before measuring, so trailing white space cannot push a line over the limit.
    while (!line.isEmpty() && line.back().isSpace())
        line.chop(1);
    if (line.size() > summaryLineLimit)
        return line.left(summaryLineLimit) % u"..."_s;
    // "Plan: " followed by a second line becomes "Plan:...", which shows that more text follows.
    if (line.size() < text.size())
        return line % u"..."_s;
    return line;
}

ToolNoticeRow toolNoticeRow(const ChatMessage &row)
{
    ToolNoticeRow notice;
    const QString event = timelineEventType(row);
    const bool toolEvent = event.startsWith(u"tool."_s);
    // Only tool events get the placeholder or lose a trailing duration, which has its own label;
    // other rows keep their text.
    QString text = row.content.text.trimmed();
    if (toolEvent && text.isEmpty())
        text = u"Working..."_s;
    else if (toolEvent)
        text = stripTrailingDuration(text);
    notice.text = text.simplified();
    const std::optional<qint64> duration = parseDurationMs(row);
    if (duration)
        notice.durationLabel = formatToolDuration(*duration);
    // A known duration ends the progress state even for a ".started" event, though a streaming row
    // still shimmers.
    notice.inProgress = toolEvent && event.endsWith(u".started"_s) && !duration;
    notice.shimmer = notice.inProgress || row.isStreaming;
    return notice;
}

} // namespace osvara::chat
