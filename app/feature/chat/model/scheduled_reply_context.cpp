/*
 * Builds a reply context from a loosely typed value and writes a context out as message metadata.
 * The QVariant overload unwraps a stored record or converts the value to JSON and passes it to the
 * JSON overload, which alone checks the required texts.
 */
#include "feature/chat/model/scheduled_reply_context.h"

#include "core/json/json_read.h"
#include "feature/chat/model/route_object.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

std::optional<ScheduledReplyContext> ScheduledReplyContext::fromObject(const QVariant &object)
{
    // A variant that already holds the record skips the blank checks below, so its fields come
    // back exactly as stored.
    if (object.metaType() == QMetaType::fromType<ScheduledReplyContext>())
        return object.value<ScheduledReplyContext>();
    if (const auto json = routeObjectAsJson(object))
        return fromObject(core::JsonValue(*json));
    return std::nullopt;
}

std::optional<ScheduledReplyContext> ScheduledReplyContext::fromObject(const core::JsonValue &object)
{
    if (!object.isMap())
        return std::nullopt;
    const core::JsonObject json = object.toMap();
    const QString taskId = core::json::textOrEmpty(json.value(u"taskId"_s)).trimmed();
    const QString runId = core::json::textOrEmpty(json.value(u"runId"_s)).trimmed();
    const QString blockerKind = core::json::textOrEmpty(json.value(u"blockerKind"_s)).trimmed();
    // The texts are trimmed before this test, so a "runId" of two spaces refuses the whole object.
    if (taskId.isEmpty() || runId.isEmpty() || blockerKind.isEmpty())
        return std::nullopt;
    return ScheduledReplyContext{
        taskId, runId, core::json::textForm(json.value(u"taskName"_s)).value_or(u"scheduled task"_s),
        blockerKind};
}

core::JsonObject ScheduledReplyContext::messageMetadata() const
{
    core::JsonObject out;
    out.insert(u"scheduledTaskId"_s, scheduledTaskId);
    out.insert(u"scheduledRunId"_s, scheduledRunId);
    out.insert(u"scheduledBlockerKind"_s, blockerKind);
    return out;
}

} // namespace osvara::chat
