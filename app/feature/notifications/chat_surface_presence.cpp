#include "feature/notifications/chat_surface_presence.h"

namespace osvara::notifications {

void ChatSurfacePresence::update(const QString &ownerKey, const QString &conversationId, const QString &route,
                                 bool visible)
{
    _surfaces.insert(ownerKey, Surface{conversationId.trimmed(), route, visible, ++_sequence});
}

std::optional<QString> ChatSurfacePresence::visibleConversation(const std::optional<QString> &topRoute,
                                                                bool inFront) const
{
    if (!inFront || !topRoute)
        return std::nullopt;
    const Surface *newest = nullptr;
    for (const Surface &surface : _surfaces) {
        if (!surface.visible || surface.conversationId.isEmpty() || surface.route != *topRoute)
            continue;
        if (!newest || surface.sequence > newest->sequence)
            newest = &surface;
    }
    return newest ? std::optional<QString>(newest->conversationId) : std::nullopt;
}

bool ChatSurfacePresence::isViewing(const QString &conversationId, const std::optional<QString> &topRoute,
                                    bool inFront) const
{
    const QString id = conversationId.trimmed();
    return !id.isEmpty() && visibleConversation(topRoute, inFront) == id;
}

} // namespace osvara::notifications
