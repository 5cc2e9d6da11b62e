/*
 * Spells the timeline requests, the realtime events and two storage entries once, so that code
 * using them shares one spelling. Requests put a dot after "timeline", while events put a colon
 * there and a dotted name after it. Data saved under one storage name is not found under another,
 * so changing such a string leaves the saved data behind.
 */
#pragma once
// Wire strings of the connected chat runtime: gateway methods, realtime events and storage keys.
#include <QString>

namespace osvara::chat::keys {

inline const QString timelineResume = QStringLiteral("timeline.resume");
inline const QString timelineSync = QStringLiteral("timeline.sync");
inline const QString timelineAck = QStringLiteral("timeline.ack");

inline const QString eventMessageCreated = QStringLiteral("timeline:message.created");
inline const QString eventMessageUpdated = QStringLiteral("timeline:message.updated");
inline const QString eventTimelineEvent = QStringLiteral("timeline:event.created");
inline const QString eventRuntimeStatus = QStringLiteral("timeline:runtime.status");
inline const QString eventAssistantStream = QStringLiteral("timeline:assistant.stream");
inline const QString eventActivitySnapshot = QStringLiteral("timeline:activity.snapshot");

inline const QString storageLatestCursors = QStringLiteral("chat_timeline_latest_cursors_v1");
inline const QString storageSidebarConversations = QStringLiteral("chat_sidebar_conversations_v1");

} // namespace osvara::chat::keys
