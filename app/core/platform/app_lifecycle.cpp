/*
 * Keeps the last reported application state and signals only real changes.
 */
#include "core/platform/app_lifecycle.h"

namespace osvara::core {

AppLifecycle &AppLifecycle::instance()
{
    static AppLifecycle lifecycle;
    return lifecycle;
}

void AppLifecycle::report(Qt::ApplicationState state)
{
    if (state == _state)
        return;
    const bool resuming = state == Qt::ApplicationActive;
    // Stored before the signals, so a slot that calls state() sees the new value.
    _state = state;
    emit stateChanged(state);
    if (resuming)
        emit resumed();
}

} // namespace osvara::core
