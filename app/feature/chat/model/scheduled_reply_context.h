#pragma once
// ScheduledReplyContext: the pending answer to a scheduled task run that waits for the user.
#include "core/json/json_value.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

namespace osvara::chat {

struct ScheduledReplyContext {
    QString scheduledTaskId{};
    QString scheduledRunId{};
    QString taskName{};    // shown to the user
    QString blockerKind{}; // for example "input_required"

    // A record is itself; a JSON object needs non-blank "taskId", "runId" and "blockerKind"
    // (kept trimmed); "taskName" is kept as it is, "scheduled task" when absent.
    static std::optional<ScheduledReplyContext> fromObject(const QVariant &object);
    static std::optional<ScheduledReplyContext> fromObject(const core::JsonValue &object);

    // {"scheduledTaskId", "scheduledRunId", "scheduledBlockerKind"}, merged into a sent message's meta.
    core::JsonObject messageMetadata() const;

    bool operator==(const ScheduledReplyContext &) const = default;
};

} // namespace osvara::chat

Q_DECLARE_METATYPE(osvara::chat::ScheduledReplyContext)
