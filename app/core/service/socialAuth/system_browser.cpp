/*
 * Hands the address to the desktop's own URL handler through QDesktopServices.
 */
#include "core/service/socialAuth/system_browser.h"

#include <QDesktopServices>

namespace osvara::session {

bool DesktopBrowser::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace osvara::session
