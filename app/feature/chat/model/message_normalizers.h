#pragma once
// Normalisers of a chat row's phase and feedback words, shared by the history reader and the
// realtime mapper.
#include "core/json/json_value.h"

#include <QString>
#include <optional>

namespace osvara::chat {

// The trimmed, lower-cased text form when it is "commentary", "final_answer" or "provisional".
std::optional<QString> normalizePhase(const core::JsonValue &value);

// The trimmed, lower-cased text form when it is "good" or "bad".
std::optional<QString> normalizeFeedback(const core::JsonValue &value);

} // namespace osvara::chat
