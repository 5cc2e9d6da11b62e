/*
 * Finds the JSON line in an assistant message, reads it into a result and derives from it what the
 * card shows and the run the report shows. Data flows from parseScheduledResultMessage through
 * fromJson into the fields, with the source object kept in raw. The question and blocker kind are
 * looked up in raw at each call, so a result built without raw has neither.
 */
#include "feature/chat/model/scheduled_result_data.h"

#include "core/json/json_read.h"
#include "core/json/json_text.h"
#include "feature/chat/model/chat_model_keys.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

QString textOf(const core::JsonObject &object, const QString &key)
{
    return core::json::textForm(object.value(key)).value_or(QString());
}

std::optional<QString> optionalTextOf(const core::JsonObject &object, const QString &key)
{
    return core::json::textForm(object.value(key));
}

} // namespace

ScheduledResultData ScheduledResultData::fromJson(const core::JsonObject &object)
{
    ScheduledResultData d;
    const QString status = textOf(object, u"status"_s).toLower();
    d.status = status == u"succeeded"_s ? Status::success
               : status == u"blocked"_s ? Status::blocked
                                        : Status::failed;
    d.title = optionalTextOf(object, u"title"_s).value_or(u"Scheduled task"_s);
    d.summary = textOf(object, u"summary"_s);
    d.taskId = textOf(object, u"taskId"_s);
    d.runId = textOf(object, u"runId"_s);
    // A missing or unreadable time leaves finishedAt empty, which toRun later replaces with its
    // now for the schedule only.
    if (const auto finished = optionalTextOf(object, u"finishedAt"_s))
        d.finishedAt = ChatDateTime::parse(finished->trimmed());
    d.resultKind = optionalTextOf(object, u"resultKind"_s);
    d.raw = object;
    return d;
}

QString ScheduledResultData::question() const
{
    return textOf(raw, u"question"_s).trimmed();
}

QString ScheduledResultData::blockerKind() const
{
    return textOf(raw, u"blockerKind"_s).trimmed();
}

bool ScheduledResultData::needsConversationalInput() const
{
    // The status was lowered while reading, but the blocker kind is compared with its case kept:
    // "Input_Required" does not count as waiting.
    return status == Status::blocked && blockerKind() == u"input_required"_s;
}

QString ScheduledResultData::statusName() const
{
    switch (status) {
    case Status::success:
        return u"SUCCESS"_s;
    case Status::blocked:
        return u"BLOCKED"_s;
    case Status::failed:
        // Leaves the switch for the return below it, so the function ends with a value on each
        // path.
        break;
    }
    return u"FAILED"_s;
}

QString ScheduledResultData::cleanedSummary() const
{
    static const QRegularExpression headings(u"^#{1,6}\\s*"_s, QRegularExpression::MultilineOption);
    static const QRegularExpression space(u"\\s+"_s);
    QString s = summary;
    // Headings go first because the pattern needs line starts, which the white space step turns
    // into blanks. For example "## Done\n\nAll  sent" becomes "Done\n\nAll  sent" and then "Done
    // All sent".
    s.replace(headings, QString());
    return s.replace(space, u" "_s).trimmed();
}

ScheduledTaskRun ScheduledResultData::toRun(const ChatDateTime &now) const
{
    ScheduledTaskRun run;
    run.runId = runId;
    // These are the lower-case spellings that ScheduledTaskRun compares with; "BLOCKED" from
    // statusName() would make its needsConversationalInput() false.
    run.state = status == Status::success   ? u"succeeded"_s
                : status == Status::blocked ? u"blocked"_s
                                            : u"failed"_s;
    run.scheduledFor = finishedAt.value_or(now);
    // The run reads its summary, question and blocker kind from this object, so the whole of it is
    // passed on.
    run.result = raw;
    run.finishedAt = finishedAt;
    run.taskId = taskId;
    run.taskName = title;
    run.resultKind = resultKind;
    return run;
}

std::optional<ScheduledResultData> parseScheduledResultMessage(const QString &text)
{
    const qsizetype marker = text.indexOf(keys::scheduledResultMarker);
    if (marker < 0)
        return std::nullopt;
    const qsizetype start = marker + keys::scheduledResultMarker.size();
    const qsizetype end = text.indexOf(u'\n', start);
    // Without a line break after the marker, end is -1 and the length -1 takes all the remaining
    // text. With start 30 and a break at 80, 50 characters are taken, so the JSON must fit on the
    // marker's line.
    const QString line = text.mid(start, end < 0 ? -1 : end - start).trimmed();
    if (line.isEmpty())
        return std::nullopt;
    const auto value = core::JsonText::parse(line.toUtf8());
    if (!value || !value.value().isMap())
        return std::nullopt;
    return ScheduledResultData::fromJson(value.value().toMap());
}

} // namespace osvara::chat
