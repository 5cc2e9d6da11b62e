/*
 * String views of literals that live as long as the program; code that needs a QString calls
 * toString() on them, as the repository does.
 */
#pragma once
// The journey's wire strings: its REST paths under "/journey", event names and storage keys.
#include <QStringView>

namespace osvara::journey::keys {

inline constexpr QStringView root = u"/journey";
inline constexpr QStringView events = u"/events";
inline constexpr QStringView claim = u"/milestones/claim";
inline constexpr QStringView milestones = u"/milestones";
// A bare segment without a leading slash, unlike the paths around it, since
// JourneyRepository::path() adds the slash itself.
inline constexpr QStringView ack = u"ack";
inline constexpr QStringView history = u"/history";
inline constexpr QStringView goals = u"/goals";
inline constexpr QStringView sources = u"sources";
inline constexpr QStringView folders = u"folders";
// Used without root: probeConversation() starts its path here.
inline constexpr QStringView conversations = u"/conversations";
inline constexpr QStringView cachePrefix = u"journey_summary_v1";

inline constexpr QStringView refreshFailed = u"Couldn\u2019t refresh your journey. Try again.";
inline constexpr QStringView sessionEnded = u"Session ended";
inline constexpr QStringView journeyError = u"Couldn\u2019t update your journey. Please try again.";

} // namespace osvara::journey::keys
