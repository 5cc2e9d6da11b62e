#pragma once
// ChatMessageErrorDetails: why a chat message failed.
#include "core/json/json_value.h"

#include <QString>
#include <optional>

namespace osvara::chat {

struct ChatMessageErrorDetails {
    QString type{}; // for example "low_credits"
    QString title{};
    QString message{};
    QString action{};
    std::optional<QString> provider{};
    std::optional<qint64> upstreamStatusCode{};
    std::optional<QString> upstreamErrorCode{};
    std::optional<QString> code{};
    std::optional<qint64> availableCreditsAtFailure{};

    // Lenient; never fails. A real credit count is truncated toward zero.
    static ChatMessageErrorDetails fromJson(const core::JsonObject &json);
    core::JsonObject toJson() const;

    bool operator==(const ChatMessageErrorDetails &) const = default;
};

} // namespace osvara::chat
