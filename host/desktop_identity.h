#pragma once
// The names the desktop knows the program by. The desktop entry is written from the same build
// values, so its file name, window class and link scheme are the ones the program uses.
#include <QString>

namespace osvara::host {

struct DesktopIdentity {
    // The desktop entry's name without ".desktop"; also the Wayland application id.
    static QString desktopFileName();
    // The class part of the X window's WM_CLASS: the application name.
    static QString windowClass();
    // The link scheme the entry hands to the program.
    static QString linkScheme();
    // Sets the organisation, application, display and desktop-file names of the running application.
    static void apply();
};

} // namespace osvara::host
