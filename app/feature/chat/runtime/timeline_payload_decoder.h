#pragma once
// TimelinePayloadDecoder: reads tool names, call ids, activity phase and sequence from a timeline
// event ("payload" first, "rawPayload" second) and builds the stable ids of tool activity rows.
#include "feature/chat/model/timeline_event_payload.h"

#include <QString>
#include <optional>

namespace osvara::chat {

class TimelinePayloadDecoder {
public:
    static QString firstNonEmpty(std::initializer_list<std::optional<QString>> texts);
    static core::JsonObject activityFromEvent(const TimelineEventPayload &event);
    static QString activityPhaseIdFromEvent(const TimelineEventPayload &event);
    static std::optional<qint64> activitySequenceFromEvent(const TimelineEventPayload &event);
    static QString toolCallIdFromEvent(const TimelineEventPayload &event);
    static QString toolNameFromEvent(const TimelineEventPayload &event);
    // The id shared by every row of one tool call phase.
    static QString toolLifecycleId(const TimelineEventPayload &event);
    // The id of one tool activity row.
    static QString toolEventId(const TimelineEventPayload &event);
    static bool isMessageNotifyToolExecutionEvent(const TimelineEventPayload &event);
    static bool isToolStarted(const QString &type);
    static bool isToolTerminal(const QString &type);
};

} // namespace osvara::chat
