#pragma once
// Opens an address in the user's browser; tests put a fake in its place.
#include <QUrl>

namespace osvara::session {

class SystemBrowser {
public:
    virtual ~SystemBrowser() = default;
    // False when no browser could be started.
    virtual bool openUrl(const QUrl &url) = 0;
};

class DesktopBrowser : public SystemBrowser {
public:
    bool openUrl(const QUrl &url) override;
};

} // namespace osvara::session
