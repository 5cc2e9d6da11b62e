#pragma once

namespace osvara::app {

// Has the platform deliver a window's update request at the next turn of the event loop instead of
// after its default 5 ms of idle time, unless the user chose a delay; call before the application
// object is made.
void deliverWindowUpdatesWithoutDelay();

} // namespace osvara::app
