#pragma once
// ShellIntentController: the one deliverer of shell intents for the process. An intent goes at once
// to the shell that is attached, or waits (one at a time, the last one winning) for the next shell
// to attach. A listener is known by the token attach gave, since functions have no identity.
// UI thread only; every operation completes synchronously.
#include "core/routes/route_generator.h"

#include <QtGlobal>
#include <functional>
#include <optional>
#include <utility>

namespace osvara::core {

class ShellIntentController {
public:
    using Listener = std::function<void(const ShellIntent &)>;
    using Token = quint64;

    // Created on first use, never released.
    static ShellIntentController &instance();

    // An intent that carries only its destination.
    static ShellIntent bare(ShellDestination destination);

    // Calls the attached listener now (the queue stays as it is), or queues the intent.
    void dispatch(const ShellIntent &intent);
    // Makes the listener the attached one, then hands it the queued intent, if any, emptying the queue.
    Token attach(Listener listener);
    // Clears the listener only when the token is the one the attached listener got.
    void detach(Token token);
    // Queues the bare Work intent for the next shell to attach; never calls the attached listener.
    void queueForNextShell();

    bool hasListener() const { return bool(_listener); }
    bool hasQueuedIntent() const { return _queued.has_value(); }
    const std::optional<ShellIntent> &queuedIntent() const { return _queued; }

    // Points the route table's shell hooks at this controller.
    void installRouteHooks(RouteHooks &hooks);

private:
    std::optional<ShellIntent> _queued;
    Listener _listener;
    Token _attached = 0;
    Token _lastToken = 0;
};

} // namespace osvara::core
