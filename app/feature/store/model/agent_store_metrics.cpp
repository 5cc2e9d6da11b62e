/*
 * Reads an agent's install and rating counts from a JSON object; a count that cannot be read
 * becomes 0, while an unreadable average stays unset.
 */
#include "feature/store/model/agent_store_metrics.h"

using namespace Qt::StringLiterals;

namespace osvara::store {

AgentStoreMetrics AgentStoreMetrics::fromJson(const JsonObject &json)
{
    AgentStoreMetrics m;
    m._installCount = json::wholeNumberText(json.value(u"installCount"_s)).value_or(0);
    m._ratingAverage = json::realText(json.value(u"ratingAverage"_s));
    m._ratingCount = json::wholeNumberText(json.value(u"ratingCount"_s)).value_or(0);
    return m;
}

} // namespace osvara::store
