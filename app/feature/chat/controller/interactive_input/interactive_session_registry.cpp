/*
 * Finds the pending request of a transcript and hands out one shared session per request id. The
 * map holds weak pointers, so it keeps no session alive: acquire returns the living one, or builds
 * one from the active request.
 */
#include "feature/chat/controller/interactive_input/interactive_session_registry.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

std::optional<InteractiveRequestData> activeInteractiveRequest(const SharedRows &messages)
{
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        if (!it->metadata || !it->metadata->interactiveRequest)
            continue;
        if (it->metadata->interactiveRequest->status == u"pending"_s)
            return it->metadata->interactiveRequest;
    }
    return std::nullopt;
}

InteractiveSessionRegistry::InteractiveSessionRegistry(ActiveRequest activeRequest)
    : _activeRequest(std::move(activeRequest))
{}

InteractiveSessionRegistry::~InteractiveSessionRegistry() = default;

std::shared_ptr<InteractiveSurfaceSession> InteractiveSessionRegistry::find(const QString &requestId) const
{
    // An unknown id gives an empty weak pointer, whose lock is null just like that of an expired
    // session.
    return _sessions.value(requestId).lock();
}

std::shared_ptr<InteractiveSurfaceSession> InteractiveSessionRegistry::acquire(const QString &requestId)
{
    if (auto held = find(requestId))
        return held;
    // Any entry still here has expired; it is dropped even when no new session follows.
    _sessions.remove(requestId);
    const auto active = _activeRequest ? _activeRequest() : std::nullopt;
    if (!active || active->requestId != requestId || requestId.isEmpty())
        return nullptr;
    // The last holder's release disposes the session (the destructor runs dispose).
    auto session = std::make_shared<InteractiveSurfaceSession>(*active);
    _sessions.insert(requestId, session);
    return session;
}

} // namespace osvara::chat
