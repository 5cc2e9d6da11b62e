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

} // namespace osvara::chat::keys
