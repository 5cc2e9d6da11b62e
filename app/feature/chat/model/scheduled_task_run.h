#pragma once
// ScheduledTaskRun: one run of a scheduled task as its report shows it. The report reads from
// `result` the keys "summary" (else `error`), "blockerKind", "question", "nextAction" and
// "reportMarkdown".
#include "core/json/json_value.h"
#include "feature/chat/model/chat_date_time.h"

#include <QString>
#include <optional>

namespace osvara::chat {

struct ScheduledTaskRun {
    QString runId{};
    QString state{}; // "succeeded", "blocked", "failed", ...
    ChatDateTime scheduledFor{};
    core::JsonObject result{};
    std::optional<QString> error{};
    std::optional<ChatDateTime> finishedAt{};
    bool checkpointContinued = false;
    QString taskId{};
    QString taskName{};
    std::optional<QString> resultKind{};
    bool unread = false;

    // The report's texts: the summary (else the error), and the Markdown report; trimmed.
    QString reportSummary() const;
    QString reportMarkdown() const;

    bool operator==(const ScheduledTaskRun &) const = default;
};

} // namespace osvara::chat
