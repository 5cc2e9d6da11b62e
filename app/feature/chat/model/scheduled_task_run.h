#pragma once
// ScheduledTaskRun: one run of a scheduled task, read from the task endpoints or made from a
// scheduled-result message of the timeline. The report reads from `result` the keys "summary"
// (else `error`), "reportMarkdown" (else the summary), "nextAction", "question" and "blockerKind".
#include "core/json/json_value.h"
#include "feature/chat/model/chat_date_time.h"

#include <QMetaType>
#include <QString>
#include <optional>

namespace osvara::chat {

struct ScheduledTaskRun {
    QString runId{};
    QString state{}; // "queued", "running", "succeeded", "blocked", "failed", ...
    ChatDateTime scheduledFor{};
    core::JsonObject result{}; // empty: none
    std::optional<QString> error{};
    std::optional<ChatDateTime> finishedAt{};
    bool checkpointContinued = false;
    QString taskId{};   // empty: none
    QString taskName{}; // empty: none
    std::optional<QString> resultKind{};
    bool unread = false;

    // Every key read leniently: a wrong-typed value gives its default; a run without
    // "scheduledFor" (or with an unreadable one) is scheduled at `now`.
    static ScheduledTaskRun fromJson(const core::JsonObject &json, const ChatDateTime &now);
    static ScheduledTaskRun fromJson(const core::JsonObject &json);

    // The result's "summary" trimmed whenever it holds a value (an empty text included), else
    // the error trimmed, else empty.
    QString summary() const;
    // The result's "reportMarkdown" trimmed when not empty, else the summary.
    QString reportMarkdown() const;
    QString nextAction() const;
    QString question() const;
    QString blockerKind() const;
    // Blocked and waiting for the user's answer in the task's conversation.
    bool needsConversationalInput() const;
    // Queued, starting its runtime or running.
    bool isRunning() const;

    bool operator==(const ScheduledTaskRun &) const = default;
};

// A time value of the task endpoints: epoch milliseconds (an integer or its digits as text, read
// as local time) or ISO 8601 text; anything else gives none.
std::optional<ChatDateTime> readScheduledTime(const core::JsonValue &value);

} // namespace osvara::chat

Q_DECLARE_METATYPE(osvara::chat::ScheduledTaskRun)
