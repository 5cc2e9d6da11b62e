/*
 * Builds the asset paths from one another, each made once on first call and then returned as a
 * copy, and turns such a path into a resource URL.
 */
#include "core/theme/app_asset.h"

using namespace Qt::StringLiterals;

namespace osvara::core {

QString AppAsset::images()
{
    static const QString v = u"assets/images"_s;
    return v;
}

QString AppAsset::basePng()
{
    static const QString v = images() + u"/pngs"_s;
    return v;
}

QString AppAsset::appIcon()
{
    static const QString v = basePng() + u"/app_icon.png"_s;
    return v;
}

QString AppAsset::osvaraLogo()
{
    static const QString v = basePng() + u"/osvara_logo.png"_s;
    return v;
}

QString AppAsset::onboardingMascotFace()
{
    static const QString v = basePng() + u"/mascot_face.png"_s;
    return v;
}

QString AppAsset::updateApp()
{
    static const QString v = basePng() + u"/update-app.png"_s;
    return v;
}

QUrl AppAsset::url(const QString &assetPath)
{
    // The path is simply appended, as in
    // qrc:/qt/qml/Osvara/Shared/assets/images/pngs/app_icon.png, so it is given without a leading
    // slash.
    return QUrl(u"qrc:/qt/qml/Osvara/Shared/"_s + assetPath);
}

} // namespace osvara::core
