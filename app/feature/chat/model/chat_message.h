#pragma once
// ChatMessage: one row of a conversation's timeline (a user message, an assistant answer, a
// thinking row, a tool step, a notice or a summary). A value: copies are independent (the metadata,
// error details and optional texts are shared read-only between them) and copyWith makes a changed copy.
#include "core/json/json_value.h"
#include "feature/chat/model/chat_date_time.h"
#include "feature/chat/model/chat_message_error_details.h"
#include "feature/chat/model/message_channel.h"
#include "feature/chat/model/message_content.h"
#include "feature/chat/model/message_metadata.h"
#include "feature/chat/model/message_sender.h"
#include "feature/chat/model/message_status.h"
#include "feature/chat/model/message_trigger.h"
#include "feature/chat/model/message_type.h"
#include "feature/chat/model/optional_text.h"
#include "feature/chat/model/shared_optional.h"

#include <QString>
#include <optional>

namespace osvara::chat {

struct ChatMessage {
    // The server's id, "temp-" + send time for an optimistic row, or a stable tool event id.
    QString id{};
    OptionalText conversationId{};
    OptionalText userId{};
    MessageSender sender = MessageSender::agent;
    std::optional<MessageType> type{};
    std::optional<MessageChannel> channel{};
    MessageContent content{};
    std::optional<MessageStatus> status{};
    std::optional<MessageTrigger> trigger{};
    OptionalText whatsappMessageId{};
    SharedOptional<MessageMetadata> metadata{};
    std::optional<ChatDateTime> createdAt{};
    std::optional<ChatDateTime> updatedAt{};
    OptionalText phase{};    // "commentary", "final_answer" or "provisional"
    OptionalText feedback{}; // "good" or "bad"
    OptionalText clientMessageId{};
    OptionalText agentMessageId{};
    OptionalText responseId{};
    OptionalText agentStreamId{};
    OptionalText agentStreamPartId{};
    std::optional<qint64> streamRevision{};
    std::optional<ChatDateTime> streamStartedAt{};
    std::optional<qint64> streamInsertionOrder{};
    OptionalText agentRuntimeEpoch{};
    std::optional<qint64> agentEventSeq{};
    OptionalText agentType{}; // "assistant_thinking", "notify_summary", "tool_notify", ...
    OptionalText toolCallId{};
    OptionalText toolName{};
    OptionalText rowKind{};    // "transcript.assistant", "activity.tool.started", ...
    OptionalText durability{}; // "transcript", "activity", or what the backend sends
    bool isStreaming = false;
    std::optional<qint64> documentVersion{}; // the backend's "__v"
    SharedOptional<ChatMessageErrorDetails> errorDetails{};

    // The fields copyWith can replace; an absent one keeps the current value.
    struct Changes {
        std::optional<qint64> agentEventSeq{};
        std::optional<QString> agentMessageId{};
        std::optional<QString> agentRuntimeEpoch{};
        std::optional<QString> clientMessageId{};
        std::optional<MessageContent> content{};
        std::optional<QString> conversationId{};
        std::optional<ChatDateTime> createdAt{};
        std::optional<QString> durability{};
        std::optional<bool> isStreaming{};
        std::optional<QString> rowKind{};
        std::optional<MessageStatus> status{};
        std::optional<qint64> streamInsertionOrder{};
    };

    // The client's form: every key, null for an absent value.
    core::JsonObject toJson() const;

    ChatMessage copyWith(const Changes &changes) const;

    bool operator==(const ChatMessage &) const = default;
};

} // namespace osvara::chat
