#pragma once
// AppNetworkAccessFactory: the network of the app's QML engines. It carries only the requests the
// app starts itself (marked through markAppStarted, as the picture loader does); every other load an
// engine would make for a view (an image named in styled text, an Image pointed at a remote address,
// a component fetched from the web) is refused with an error reply before anything leaves the
// computer, and noted in the log once per host.
#include <QNetworkRequest>
#include <QQmlNetworkAccessManagerFactory>

class QQmlEngine;

namespace osvara::shared {

class AppNetworkAccessFactory : public QQmlNetworkAccessManagerFactory {
public:
    // Called on the engine's threads, so each call builds a manager of its own.
    QNetworkAccessManager *create(QObject *parent) override;

    static void markAppStarted(QNetworkRequest &request);
    static bool isAppStarted(const QNetworkRequest &request);
    // Gives the engine this factory (it keeps it for as long as the process runs); before the
    // engine's first network use.
    static void install(QQmlEngine &engine);
};

} // namespace osvara::shared
