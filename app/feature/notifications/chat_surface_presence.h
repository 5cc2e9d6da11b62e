#pragma once
// ChatSurfacePresence: the chat pages' surfaces, each under its owner key with the conversation it
// shows, its route and whether it is visible, and which conversation is on screen from them: the
// newest visible surface with a conversation on the top route, while the window is in front.
// Memory only.
#include <QHash>
#include <QString>
#include <optional>

namespace osvara::notifications {

class ChatSurfacePresence {
public:
    // Sets the owner's surface (the conversation id trimmed) as the newest one.
    void update(const QString &ownerKey, const QString &conversationId, const QString &route, bool visible);
    // Removes the owner's surface; true when it had one.
    bool clear(const QString &ownerKey) { return _surfaces.remove(ownerKey) > 0; }
    void clearAll()
    {
        _surfaces.clear();
        _serverIds.clear();
    }
    // A new chat's local id and the server's id it becomes are one conversation: a surface that shows
    // the local id views the server's, and presence names the server's.
    void alias(const QString &localId, const QString &serverId);

    // The conversation on screen: none while the window is not in front or without a top route,
    // else that of the newest visible surface with a conversation whose route is the top route.
    std::optional<QString> visibleConversation(const std::optional<QString> &topRoute, bool inFront) const;
    // Whether the trimmed id is not empty and is the conversation on screen, under either id.
    bool isViewing(const QString &conversationId, const std::optional<QString> &topRoute, bool inFront) const;

private:
    struct Surface {
        QString conversationId;
        QString route;
        bool visible = false;
        quint64 sequence = 0;
    };

    const Surface *newestVisible(const std::optional<QString> &topRoute, bool inFront) const;

    QHash<QString, Surface> _surfaces;
    QHash<QString, QString> _serverIds; // by local id
    quint64 _sequence = 0;
};

} // namespace osvara::notifications
