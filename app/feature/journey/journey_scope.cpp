/*
 * Looks up the user id on each read instead of watching for a change, so after a user switch the
 * old controller stays until controller() or clear() is called.
 */
#include "feature/journey/journey_scope.h"

namespace osvara::journey {

JourneyScope::JourneyScope(Services services, QObject *parent)
    : QObject(parent), _services(std::move(services))
{}

JourneyScope::~JourneyScope() = default;

std::optional<QString> JourneyScope::currentUserId() const
{
    std::optional<QString> id = _services.userId ? _services.userId() : std::nullopt;
    if (id)
        *id = id->trimmed();
    if (id && id->isEmpty())
        id.reset();
    return id;
}

JourneyController *JourneyScope::controller()
{
    const std::optional<QString> id = currentUserId();
    // Two absent ids compare equal, so a controller built without a user is reused too.
    if (_controller && id == _userId)
        return _controller.get();
    const bool replaced = _controller != nullptr;
    if (_controller) {
        _controller->dispose();
        // Continuations bound to the old controller may still be queued.
        _controller.release()->deleteLater();
    }
    _userId = id;
    _controller = _services.make(id);
    if (replaced)
        emit controllerChanged();
    return _controller.get();
}

void JourneyScope::clear()
{
    if (!_controller)
        return;
    _controller->clear();
    _controller->dispose();
    _controller.release()->deleteLater();
    _userId.reset();
    // The controller is already gone here, so a slot that calls controller() gets a new one.
    emit controllerChanged();
}

} // namespace osvara::journey
