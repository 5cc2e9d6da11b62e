/*
 * Pairs a status enum with a small comparable value, made through one factory per status, so
 * callers compare whole results or read the status.
 */
#pragma once
// The outcome of a history load.
namespace osvara::chat {

enum class OlderHistoryLoadStatus { loaded, exhausted, failed, ignored };

struct OlderHistoryLoadResult {
    // The default equals ignored(), so a result nobody filled in reads as a load that was ignored.
    OlderHistoryLoadStatus status = OlderHistoryLoadStatus::ignored;

    static constexpr OlderHistoryLoadResult loaded() { return {OlderHistoryLoadStatus::loaded}; }
    static constexpr OlderHistoryLoadResult exhausted() { return {OlderHistoryLoadStatus::exhausted}; }
    static constexpr OlderHistoryLoadResult failed() { return {OlderHistoryLoadStatus::failed}; }
    static constexpr OlderHistoryLoadResult ignored() { return {OlderHistoryLoadStatus::ignored}; }

    bool operator==(const OlderHistoryLoadResult &) const = default;
};

} // namespace osvara::chat
