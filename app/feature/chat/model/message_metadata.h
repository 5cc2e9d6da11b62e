#pragma once
// MessageMetadata: the typed metadata of a chat row.
#include "core/json/json_value.h"
#include "feature/chat/model/interactive_request_data.h"
#include "feature/chat/model/whatsapp_contact.h"

#include <QString>
#include <optional>

namespace osvara::chat {

struct MessageMetadata {
    std::optional<QString> timestamp{};
    std::optional<QString> whatsappMessageId{};
    std::optional<WhatsappContact> whatsappContact{};
    std::optional<QString> scheduledTaskId{};
    std::optional<QString> scheduledRunId{};
    std::optional<QString> scheduledBlockerKind{}; // for example "input_required"
    std::optional<InteractiveRequestData> interactiveRequest{};
    std::optional<core::JsonObject> interactiveResponse{}; // the user's answer, unchanged

    // Fails when "timestamp" or "whatsappMessageId" is present and not a text, or
    // "whatsappContact" is present and not a valid contact object.
    static core::ParseResult<MessageMetadata> fromJson(const core::JsonObject &json);
    // The six first keys always (null when absent); the interactive entries only when present.
    core::JsonObject toJson() const;

    bool operator==(const MessageMetadata &) const = default;
};

} // namespace osvara::chat
