#pragma once
// InteractiveChoiceData: one choice of a choice field of an interactive request.
#include "core/json/json_value.h"

#include <QString>

namespace osvara::chat {

struct InteractiveChoiceData {
    QString label{}; // shown
    QString value{}; // sent

    // Trimmed texts, empty when absent. Never fails.
    static InteractiveChoiceData fromJson(const core::JsonObject &json);
    core::JsonObject toJson() const;

    bool operator==(const InteractiveChoiceData &) const = default;
};

} // namespace osvara::chat
