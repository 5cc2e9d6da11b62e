#pragma once
// ChatTimelineActivityMapper: the label and icon of a tool call and the id, summary and expiry of
// an approval request, read from a timeline event's payload and raw payload.
#include "feature/chat/model/timeline_event_payload.h"
#include "feature/chat/runtime/timeline_tool_activity.h"

#include <optional>

namespace osvara::chat {

class ChatTimelineActivityMapper {
public:
    static TimelineToolActivity toolActivity(const TimelineEventPayload &event);
    static QString approvalIdFromEvent(const TimelineEventPayload &event);
    static QString approvalSummaryFromEvent(const TimelineEventPayload &event);
    static std::optional<ChatDateTime> approvalExpiresAtFromEvent(const TimelineEventPayload &event);

    static std::optional<ActivityIcon> iconForActivity(const QString &name);
    static ActivityIcon iconForToolName(const QString &lowerName);
    static QString fallbackLabelForTool(const QString &lowerName, const QString &eventType,
                                        const core::JsonObject &args);
    static QString leaf(const QString &path);
};

} // namespace osvara::chat
