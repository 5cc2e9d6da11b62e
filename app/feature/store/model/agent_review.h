#pragma once
// One review of an agent.
#include "feature/store/model/agent_reviewer.h"

namespace osvara::store {

struct AgentReview {
    QString id;
    int rating = 0; // a whole number: 4 and "4" read 4, 4.0 reads 0
    QString text;   // not trimmed
    AgentReviewer reviewer;
    bool isMine = false;

    static AgentReview fromJson(const JsonObject &json);
    bool operator==(const AgentReview &) const = default;
};

} // namespace osvara::store
