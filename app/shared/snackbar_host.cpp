/*
 * Ties a QML object to the shared snackbar queue: change signals come in, brightness goes out, and
 * attachment lasts from completed construction to destruction.
 */
#include "shared/snackbar_host.h"

#include "core/toast/snackbar_queue.h"

namespace osvara::shared {

using namespace osvara::core;

SnackbarHost::SnackbarHost(QObject *parent) : QObject(parent)
{
    connect(&SnackbarQueue::instance(), &SnackbarQueue::currentChanged, this, &SnackbarHost::currentChanged);
}

SnackbarHost::~SnackbarHost()
{
    SnackbarQueue::instance().detachOverlay(this);
}

SnackbarController *SnackbarHost::current() const
{
    SnackbarController *c = SnackbarQueue::instance().current();
    return c && c->isInserted() ? c : nullptr;
}

void SnackbarHost::setDark(bool dark)
{
    if (dark == _dark)
        return;
    _dark = dark;
    SnackbarQueue::instance().setOverlayDark(dark);
    emit darkChanged();
}

void SnackbarHost::componentComplete()
{
    SnackbarQueue::instance().attachOverlay(this);
    // setDark skips an unchanged value, so without this call the default of true would not be sent
    // to the queue.
    SnackbarQueue::instance().setOverlayDark(_dark);
}

} // namespace osvara::shared
