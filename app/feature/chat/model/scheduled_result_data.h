#pragma once
// ScheduledResultData: the result of a scheduled task's run that an assistant message carries as
// one line of JSON behind "OSVARA_TASK_RESULT_JSON:". The card, the assistant bubble and the chat
// page's reply restore all read it through parseScheduledResultMessage.
#include "core/json/json_value.h"
#include "feature/chat/model/chat_date_time.h"
#include "feature/chat/model/scheduled_task_run.h"

#include <QString>
#include <optional>

namespace osvara::chat {

struct ScheduledResultData {
    enum class Status { success, blocked, failed };

    QString title{};
    Status status = Status::failed;
    QString summary{};
    QString taskId{};
    QString runId{};
    std::optional<ChatDateTime> finishedAt{};
    std::optional<QString> resultKind{};
    core::JsonObject raw{}; // the whole object

    // Every present value in its text form; "succeeded" (any case) is success, "blocked" blocked,
    // anything else or nothing failed; the title is "Scheduled task" when missing.
    static ScheduledResultData fromJson(const core::JsonObject &object);

    // "question" and "blockerKind", trimmed; empty when missing.
    QString question() const;
    QString blockerKind() const;
    // Blocked and waiting for the user's answer ("input_required").
    bool needsConversationalInput() const;
    // "SUCCESS", "BLOCKED" or "FAILED".
    QString statusName() const;
    // The summary for the card: leading "#" runs of each line removed, white space collapsed.
    QString cleanedSummary() const;

    // The run the report shows; a result without "finishedAt" is scheduled at `now`.
    ScheduledTaskRun toRun(const ChatDateTime &now) const;

    bool operator==(const ScheduledResultData &) const = default;
};

// The result on the marker's line; nothing without the marker, or when the rest of that line is
// empty, not JSON, or not an object.
std::optional<ScheduledResultData> parseScheduledResultMessage(const QString &text);

} // namespace osvara::chat
