/*
 * Turns the build's identity macros into the names Qt gives the desktop; a build without one of
 * them stops here.
 */
#include "host/desktop_identity.h"

#include <QGuiApplication>

#if !defined(OSVARA_DESKTOP_ID) || !defined(OSVARA_APP_NAME) || !defined(OSVARA_LINK_SCHEME)
#error "The desktop identity comes from the build (host/CMakeLists.txt)"
#endif

namespace osvara::host {

QString DesktopIdentity::desktopFileName()
{
    return QStringLiteral(OSVARA_DESKTOP_ID);
}

QString DesktopIdentity::windowClass()
{
    return QStringLiteral(OSVARA_APP_NAME);
}

QString DesktopIdentity::linkScheme()
{
    return QStringLiteral(OSVARA_LINK_SCHEME);
}

void DesktopIdentity::apply()
{
    // QStandardPaths builds application folders from the organisation and application names, so
    // changing either one moves those folders.
    QGuiApplication::setOrganizationName(windowClass());
    QGuiApplication::setApplicationName(windowClass());
    QGuiApplication::setApplicationDisplayName(windowClass());
    QGuiApplication::setDesktopFileName(desktopFileName());
}

} // namespace osvara::host
