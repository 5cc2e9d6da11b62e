/*
 * Reads a task run from JSON and answers the report's questions about it. Reading is lenient:
 * fromJson fills defaults instead of failing, and times go through readScheduledTime, which
 * accepts both numbers and text. The report texts are not copied into fields but looked up in
 * result at each call, with the error as the last fallback for the summary.
 */
#include "feature/chat/model/scheduled_task_run.h"

#include "core/json/json_read.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

QString resultText(const core::JsonObject &result, const QString &key)
{
    return core::json::trimmedText(result.value(key)).value_or(QString());
}

} // namespace

std::optional<ChatDateTime> readScheduledTime(const core::JsonValue &value)
{
    if (value.isInteger())
        return ChatDateTime::fromMillisecondsSinceEpoch(value.toInteger(), false);
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    // Digits are tried before a date, so the text "1700000000000" gives the same moment as that
    // integer.
    if (const auto ms = core::json::parseIntegerText(text))
        return ChatDateTime::fromMillisecondsSinceEpoch(*ms, false);
    return ChatDateTime::parse(text.trimmed());
}

ScheduledTaskRun ScheduledTaskRun::fromJson(const core::JsonObject &json)
{
    return fromJson(json, ChatDateTime::now());
}

ScheduledTaskRun ScheduledTaskRun::fromJson(const core::JsonObject &json, const ChatDateTime &now)
{
    using namespace core::json;
    ScheduledTaskRun run;
    run.runId = textOrEmpty(json.value(u"runId"_s));
    run.state = textOrEmpty(json.value(u"state"_s));
    run.scheduledFor = readScheduledTime(json.value(u"scheduledFor"_s)).value_or(now);
    const core::JsonValue result = json.value(u"result"_s);
    // A result that is not an object leaves run.result empty, so the later lookups in it simply
    // find nothing.
    if (result.isMap())
        run.result = result.toMap();
    run.error = textForm(json.value(u"error"_s));
    run.finishedAt = readScheduledTime(json.value(u"finishedAt"_s));
    // Only the presence of a value counts here; its time is neither parsed nor kept.
    run.checkpointContinued = !isAbsent(json.value(u"checkpointContinuedAt"_s));
    run.taskId = textOrEmpty(json.value(u"taskId"_s));
    run.taskName = textOrEmpty(json.value(u"taskName"_s));
    run.resultKind = textForm(json.value(u"resultKind"_s));
    // The run's own kind wins, and the one inside the result is used only when the run has none.
    if (!run.resultKind)
        run.resultKind = textForm(run.result.value(u"resultKind"_s));
    run.unread = json.value(u"unread"_s).isTrue();
    return run;
}

QString ScheduledTaskRun::summary() const
{
    if (const auto summary = core::json::trimmedText(result.value(u"summary"_s)))
        return *summary;
    return error.value_or(QString()).trimmed();
}

QString ScheduledTaskRun::reportMarkdown() const
{
    const QString markdown = resultText(result, u"reportMarkdown"_s);
    // A blank markdown falls back to the summary, which may itself fall back to the error: a run
    // with no result and the error "Timed out" reports "Timed out".
    return markdown.isEmpty() ? summary() : markdown;
}

QString ScheduledTaskRun::nextAction() const
{
    return resultText(result, u"nextAction"_s);
}

QString ScheduledTaskRun::question() const
{
    return resultText(result, u"question"_s);
}

QString ScheduledTaskRun::blockerKind() const
{
    return resultText(result, u"blockerKind"_s);
}

bool ScheduledTaskRun::needsConversationalInput() const
{
    // The state is kept as it was read, so this match is exact and "Blocked" would not pass.
    return state == u"blocked"_s && blockerKind() == u"input_required"_s;
}

bool ScheduledTaskRun::isRunning() const
{
    // A state outside these three, an empty or unknown one included, counts as not running.
    return state == u"queued"_s || state == u"starting_runtime"_s || state == u"running"_s;
}

} // namespace osvara::chat
