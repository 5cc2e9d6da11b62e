#pragma once
// CatalogLinkInbox: where the host drops the links it receives: the one this launch carries and
// each line a later launch forwards. The catalog's link coordinator follows it.
#include "app/app_export.h"

#include <QObject>
#include <QString>

namespace osvara::app {

class OSVARA_APP_EXPORT CatalogLinkInbox : public QObject {
    Q_OBJECT
public:
    static CatalogLinkInbox &instance();

    void setLaunchLink(const QString &link) { _launchLink = link; }
    const QString &launchLink() const { return _launchLink; }
    // A link forwarded while the application runs.
    void deliver(const QString &link) { emit linkArrived(link); }

signals:
    void linkArrived(const QString &link);

private:
    QString _launchLink;
};

} // namespace osvara::app
