#pragma once
// The author of an agent review.
#include "feature/store/model/store_json.h"

namespace osvara::store {

struct AgentReviewer {
    QString firstName = QStringLiteral("Osvara user");
    QString avatarUrl;

    // "firstName" as text ("Osvara user" when absent) and "avatarUrl", both trimmed.
    static AgentReviewer fromJson(const JsonObject &json);
    bool operator==(const AgentReviewer &) const = default;
};

} // namespace osvara::store
