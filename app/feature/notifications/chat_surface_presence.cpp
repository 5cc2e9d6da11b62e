/*
 * Answers which chat is on screen from a hash of surfaces and a map of local to server ids. Every
 * update stamps its surface with a rising number; both queries go through newestVisible, which
 * filters the surfaces and takes the highest stamp. Ids are translated only when asked, so an
 * alias may arrive before or after the surface it concerns.
 */
#include "feature/notifications/chat_surface_presence.h"

namespace osvara::notifications {

void ChatSurfacePresence::update(const QString &ownerKey, const QString &conversationId, const QString &route,
                                 bool visible)
{
    // Replaces the owner's entry and restamps it even if nothing changed: after A, B, A the stamps
    // are B 2 and A 3, so A wins.
    _surfaces.insert(ownerKey, Surface{conversationId.trimmed(), route, visible, ++_sequence});
}

void ChatSurfacePresence::alias(const QString &localId, const QString &serverId)
{
    const QString local = localId.trimmed();
    const QString server = serverId.trimmed();
    if (!local.isEmpty() && !server.isEmpty() && local != server)
        _serverIds.insert(local, server);
}

const ChatSurfacePresence::Surface *ChatSurfacePresence::newestVisible(const std::optional<QString> &topRoute,
                                                                       bool inFront) const
{
    if (!inFront || !topRoute)
        return nullptr;
    const Surface *newest = nullptr;
    // Hash order is arbitrary, so the stamp alone decides; stamps are unique, so there are no
    // ties.
    for (const Surface &surface : _surfaces) {
        if (!surface.visible || surface.conversationId.isEmpty() || surface.route != *topRoute)
            continue;
        if (!newest || surface.sequence > newest->sequence)
            newest = &surface;
    }
    return newest;
}

std::optional<QString> ChatSurfacePresence::visibleConversation(const std::optional<QString> &topRoute,
                                                                bool inFront) const
{
    const Surface *newest = newestVisible(topRoute, inFront);
    if (!newest)
        return std::nullopt;
    // Falls back to the surface's own id when it has no alias.
    return _serverIds.value(newest->conversationId, newest->conversationId);
}

bool ChatSurfacePresence::isViewing(const QString &conversationId, const std::optional<QString> &topRoute,
                                    bool inFront) const
{
    const QString id = conversationId.trimmed();
    const Surface *newest = id.isEmpty() ? nullptr : newestVisible(topRoute, inFront);
    // Without an alias the lookup gives an empty string, which cannot match because id is not
    // empty here.
    return newest && (newest->conversationId == id || _serverIds.value(newest->conversationId) == id);
}

} // namespace osvara::notifications
