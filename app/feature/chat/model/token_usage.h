#pragma once
// TokenUsage: the token counts of an answer.
#include "core/json/json_value.h"

#include <optional>

namespace osvara::chat {

struct TokenUsage {
    std::optional<qint64> promptTokens{};
    std::optional<qint64> completionTokens{};
    std::optional<qint64> totalTokens{};

    // Fails when a count is present and not an integer (12.0 fails).
    static core::ParseResult<TokenUsage> fromJson(const core::JsonObject &json);
    core::JsonObject toJson() const;

    bool operator==(const TokenUsage &) const = default;
};

} // namespace osvara::chat
