#include "app/window_update_delay.h"

#include <QByteArray>

namespace osvara::app {

void deliverWindowUpdatesWithoutDelay()
{
    // Qt reads it once, at the first update request; an empty value would leave its default.
    if (qEnvironmentVariableIsEmpty("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
}

} // namespace osvara::app
