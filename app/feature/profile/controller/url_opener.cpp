/*
 * Passes the link to Qt's desktop services and returns their answer unchanged.
 */
#include "feature/profile/controller/url_opener.h"

#include <QDesktopServices>

namespace osvara::profile {

bool DesktopUrlOpener::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace osvara::profile
