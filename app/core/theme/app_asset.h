#pragma once
// Image paths of the application (relative to the shared module's resources), and their resource URLs.
#include <QString>
#include <QUrl>

namespace osvara::core {

struct AppAsset {
    static QString images();  // "assets/images"
    static QString basePng(); // images + "/pngs"
    static QString appIcon();
    static QString osvaraLogo();
    static QString onboardingMascotFace();
    static QString updateApp();
    // Where an asset path lives in the resources of the shared view module.
    static QUrl url(const QString &assetPath);
};

} // namespace osvara::core
