/*
 * Fixes the storage keys, the endpoint, the limits and delays, and the permitted parameter names
 * that the analytics queue works with.
 */
#pragma once
// Wire strings and limits of the analytics queue.
#include <array>
#include <string_view>

namespace osvara::core::analytics_keys {

inline constexpr char pendingEventsKey[] = "analytics.pending_events.v3";
inline constexpr char onboardingFlowIdKey[] = "analytics.onboarding_flow_id.v3";
inline constexpr char eventsEndpoint[] = "/analytics/events";

inline constexpr int schemaVersion = 3;
// Twice the batch size, so a full queue needs two successful flushes to empty.
inline constexpr int maxQueued = 100;
inline constexpr int batchSize = 50;
inline constexpr int immediateFlushThreshold = 20;
inline constexpr int flushDelayMs = 2000;
inline constexpr int retryDelayMs = 15000;
inline constexpr int identifyFlushDelayMs = 250;
inline constexpr int clientTimeoutMs = 4000;
inline constexpr int maxTextParameterLength = 100;

// The count is part of the type: raise it when adding a name. A count above the number of names
// would leave empty entries that match an empty key.
inline constexpr std::array<std::string_view, 16> allowedParameters = {
    "step_id",         "step_index",        "view_sequence", "onboarding_version", "catalog_version",
    "goal_id",         "recommendation_id", "auth_provider", "entry_point",        "result",
    "error_code",      "elapsed_ms",        "experiment_id", "experiment_variant", "reason",
    "discovery_source"};

} // namespace osvara::core::analytics_keys
