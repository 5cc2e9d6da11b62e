#pragma once
// The store's compact numbers: byte sizes, counts and rating summaries.
#include "feature/store/model/agent_store_metrics.h"

#include <QString>

namespace osvara::store {

// Powers of 1024 with one decimal: "1023 B", "1.0 KB", "1.5 MB", "2.0 GB".
QString formatByteSize(qint64 bytes);
// "999", "1K", "1.5K", "12K", "1000K", "1M"; a negative count reads as 0.
QString formatCompactStoreCount(qint64 count);
// "4.6 ★ (1.2K)"; empty without an average or without ratings.
QString formatAgentRatingSummary(const AgentStoreMetrics &metrics);

} // namespace osvara::store
