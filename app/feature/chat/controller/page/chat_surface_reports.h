#pragma once
// ChatSurfaceReports: the notification coordinator's calls that the chat page and its message list
// make: the page as a chat surface, and the final answers seen or announced by the jump button.
// An empty function is a coordinator that is not there: the report is skipped.
#include <QString>
#include <functional>

namespace osvara::chat {

struct ChatSurfaceReports {
    // conversation id (trimmed, empty for none), route, owner key, visible
    std::function<void(const QString &, const QString &, const QString &, bool)> updateChatSurface;
    std::function<void(const QString &ownerKey)> clearChatSurface;
    std::function<void(const QString &conversationId, const QString &messageId)> markAssistantMessageVisible;
    std::function<void(const QString &conversationId, const QString &messageId)> markAssistantMarkerVisible;
};

} // namespace osvara::chat
