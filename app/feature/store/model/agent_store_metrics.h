#pragma once
// An agent's store metrics: installs and ratings.
#include "feature/store/model/store_json.h"

namespace osvara::store {

class AgentStoreMetrics {
public:
    // Zero metrics: no installs, no rating average, no ratings.
    AgentStoreMetrics() = default;
    static AgentStoreMetrics fromJson(const JsonObject &json);

    qint64 installCount() const { return _installCount; }
    std::optional<double> ratingAverage() const { return _ratingAverage; }
    qint64 ratingCount() const { return _ratingCount; }

private:
    qint64 _installCount = 0;
    std::optional<double> _ratingAverage;
    qint64 _ratingCount = 0;
};

} // namespace osvara::store
