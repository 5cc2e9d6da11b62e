#pragma once
// Route arguments arrive as whatever the navigating code passed; this reads the map forms.
#include "core/json/json_value.h"

#include <QVariant>
#include <optional>

namespace osvara::chat {

// A QVariantMap, QVariantHash, QJsonObject or QCborMap (also inside a QCborValue or QJsonValue)
// as a JSON object; nothing for anything else.
std::optional<core::JsonObject> routeObjectAsJson(const QVariant &object);

} // namespace osvara::chat
