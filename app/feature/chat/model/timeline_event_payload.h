#pragma once
// TimelineEventPayload: one realtime timeline event ("timeline:event.created") as received.
#include "core/json/json_value.h"
#include "feature/chat/model/chat_date_time.h"

#include <QString>
#include <optional>

namespace osvara::chat {

struct TimelineEventPayload {
    QString id{};
    QString conversationId{}; // never blank
    std::optional<QString> messageId{};
    QString type{}; // trimmed, case kept
    std::optional<QString> agentRuntimeEpoch{};
    std::optional<qint64> agentEventSeq{};
    core::JsonObject payload{};
    core::JsonObject rawPayload{};
    std::optional<ChatDateTime> createdAt{};
    std::optional<ChatDateTime> updatedAt{};

    // Nothing when the value is not an object or has no conversation id; never fails otherwise.
    static std::optional<TimelineEventPayload> fromDynamic(const core::JsonValue &value);

    bool operator==(const TimelineEventPayload &) const = default;
};

} // namespace osvara::chat
