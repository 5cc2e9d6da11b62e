#pragma once
// InteractiveSessionRegistry: the sessions of interactive requests by request id, one per id,
// alive while something holds it. A session is only built for the request that is active when
// it is first asked for, from that request as it then was; the last holder's release disposes it,
// which cancels its running uploads.
#include "feature/chat/controller/interactive_input/interactive_surface_session.h"
#include "feature/chat/model/chat_message.h"
#include "feature/chat/runtime/shared_rows.h"

#include <QHash>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

namespace osvara::chat {

// The newest message's request whose status is exactly "pending"; newer requests with another
// status are passed over. No support check.
std::optional<InteractiveRequestData> activeInteractiveRequest(const SharedRows &messages);

class InteractiveSessionRegistry {
public:
    using ActiveRequest = std::function<std::optional<InteractiveRequestData>()>;
    explicit InteractiveSessionRegistry(ActiveRequest activeRequest);
    ~InteractiveSessionRegistry();

    // The session of that id, shared with every other holder; null unless the id is the active
    // request's or a session of it is still held.
    std::shared_ptr<InteractiveSurfaceSession> acquire(const QString &requestId);
    // The held session of the id without building one, or null.
    std::shared_ptr<InteractiveSurfaceSession> find(const QString &requestId) const;

private:
    ActiveRequest _activeRequest;
    QHash<QString, std::weak_ptr<InteractiveSurfaceSession>> _sessions;
};

} // namespace osvara::chat
