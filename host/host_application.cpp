#include "host/host_application.h"

namespace osvara::host {

bool HostApplication::deliverGuarded(const std::function<bool()> &deliver, const UncaughtHandler &onUncaught)
{
    try {
        return deliver();
    } catch (...) {
        if (!onUncaught)
            throw;
        onUncaught(std::current_exception());
        return false;
    }
}

bool HostApplication::notify(QObject *receiver, QEvent *event)
{
    return deliverGuarded([&] { return QGuiApplication::notify(receiver, event); }, _onUncaught);
}

} // namespace osvara::host
