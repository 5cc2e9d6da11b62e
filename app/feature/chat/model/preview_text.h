#pragma once
// The rule that turns the backend's loosely shaped title and preview values into one line.
#include "core/json/json_value.h"

#include <QString>
#include <optional>

namespace osvara::chat {

// A text trimmed (none when blank); an object's "text", "message", "preview", "summary",
// "title", "content" and then "content"."text", each by this rule; an array's elements in order;
// none for anything else. Nesting is followed at most core::JsonText::maxDepth levels deep.
std::optional<QString> extractPreviewText(const core::JsonValue &value);

} // namespace osvara::chat
