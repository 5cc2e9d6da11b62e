/*
 * Passes each shell intent to the attached listener, or keeps it in a one-place queue that the
 * next attach empties. The route table reaches the same queue and listener through the hooks
 * installed here.
 */
#include "core/routes/shell_intent_controller.h"

namespace osvara::core {

ShellIntentController &ShellIntentController::instance()
{
    static auto *controller = new ShellIntentController;
    return *controller;
}

ShellIntent ShellIntentController::bare(ShellDestination destination)
{
    return ShellIntent{destination, {}, {}, {}};
}

void ShellIntentController::dispatch(const ShellIntent &intent)
{
    if (_listener) {
        // A copy: the listener may detach (and so release itself) while it runs.
        const Listener listener = _listener;
        listener(intent);
        return;
    }
    _queued = intent;
}

ShellIntentController::Token ShellIntentController::attach(Listener listener)
{
    _listener = std::move(listener);
    _attached = ++_lastToken;
    const Token token = _attached;
    // The queue is emptied before the call, so an intent queued while the listener runs is not
    // wiped afterwards.
    if (std::optional<ShellIntent> queued = std::exchange(_queued, std::nullopt); queued && _listener) {
        const Listener current = _listener;
        current(*queued);
    }
    return token;
}

void ShellIntentController::detach(Token token)
{
    // Tokens start at 1, so 0 matches nobody. If a new shell attaches (token 2) before the old one
    // leaves, detach(1) is ignored and the new listener stays.
    if (token == 0 || token != _attached)
        return;
    _listener = nullptr;
    _attached = 0;
}

void ShellIntentController::queueForNextShell()
{
    _queued = bare(ShellDestination::Work);
}

void ShellIntentController::installRouteHooks(RouteHooks &hooks)
{
    hooks.shellOnScreen = [this] { return hasListener(); };
    hooks.hasPendingIntent = [this] { return hasQueuedIntent(); };
    hooks.dispatchIntent = [this](const ShellIntent &intent) { dispatch(intent); };
}

} // namespace osvara::core
