#pragma once
// UrlOpener: hands a link to the desktop's default handler for its scheme (the mail program for
// "mailto", the browser for web pages) and answers whether the desktop took it.
#include <QUrl>

namespace osvara::profile {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool openUrl(const QUrl &url) = 0;
};

// Through QDesktopServices::openUrl.
class DesktopUrlOpener : public UrlOpener {
public:
    bool openUrl(const QUrl &url) override;
};

} // namespace osvara::profile
