#pragma once
// AppNetworkAccessFactory: the network of the app's QML engines. It carries only the requests the
// app starts itself (marked through markAppStarted, as the picture loader does); every other load an
// engine would make for a view (an image named in styled text, an Image pointed at a remote address,
// a component fetched from the web) is refused with an error reply before anything leaves the
// computer, and noted in the log once per host. With a folder of fixture pictures, the app's https
// picture requests are answered from that folder instead of the network.
#include "shared/fixture_pictures.h"

#include <QNetworkRequest>
#include <QQmlNetworkAccessManagerFactory>

class QQmlEngine;

namespace osvara::shared {

class AppNetworkAccessFactory : public QQmlNetworkAccessManagerFactory {
public:
    explicit AppNetworkAccessFactory(const QString &fixturePictures = {});

    // Called on the engine's threads, so each call builds a manager of its own.
    QNetworkAccessManager *create(QObject *parent) override;

    static void markAppStarted(QNetworkRequest &request);
    static bool isAppStarted(const QNetworkRequest &request);
    // Gives the engine this factory (it keeps it for as long as the process runs); before the
    // engine's first network use.
    static void install(QQmlEngine &engine);
    // The same, with https pictures answered from that folder (a fixture mode's, a test's).
    static void installWithFixturePictures(QQmlEngine &engine, const QString &folder);

private:
    FixturePictures _pictures;
};

} // namespace osvara::shared
