#pragma once
// Wire strings of the chat records.
#include <QString>

namespace osvara::chat::keys {

// Scheme of the locators that name stored attachments.
inline const QString attachmentScheme = QStringLiteral("osvara-attachment://");
// Marker of a scheduled task's result delivered as a message.
inline const QString scheduledResultMarker = QStringLiteral("OSVARA_TASK_RESULT_JSON:");
// The interactive-input component catalog the client renders.
inline const QString interactiveCatalogV1 = QStringLiteral("osvara://interactive-input/v1");
// Message metadata key of the selected agents (the second spelling is read too).
inline const QString selectedMiniapps = QStringLiteral("selectedMiniapps");
inline const QString selectedMiniAppsAlias = QStringLiteral("selectedMiniApps");

// A row's kind ("rowKind"): where it lives (transcript or activity) and what it shows.
inline const QString rowKindTranscriptAssistant = QStringLiteral("transcript.assistant");
inline const QString rowKindTranscriptToolCompleted = QStringLiteral("transcript.tool.completed");
inline const QString rowKindActivityToolStarted = QStringLiteral("activity.tool.started");
inline const QString rowKindActivityToolProgress = QStringLiteral("activity.tool.progress");
inline const QString rowKindActivityAssistantStreaming = QStringLiteral("activity.assistant.streaming");
inline const QString rowKindActivityAgentStatus = QStringLiteral("activity.agent.status");
inline const QString rowKindActivityTool = QStringLiteral("activity.tool");
inline const QString rowKindActivityAssistantThinking = QStringLiteral("activity.assistant.thinking");
// The prefixes the kinds share.
inline const QString rowKindActivityPrefix = QStringLiteral("activity.");
inline const QString rowKindActivityToolPrefix = QStringLiteral("activity.tool.");
inline const QString rowKindTranscriptToolPrefix = QStringLiteral("transcript.tool");
// Words a kind holds anywhere when its row is a tool call's or the agent's thinking.
inline const QString rowKindToolWord = QStringLiteral("tool");
inline const QString rowKindThinkingWord = QStringLiteral("thinking");
// A row's durability ("durability"): kept in the transcript, or shown while the turn runs.
inline const QString durabilityTranscript = QStringLiteral("transcript");
inline const QString durabilityActivity = QStringLiteral("activity");

} // namespace osvara::chat::keys
