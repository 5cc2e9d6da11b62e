/*
 * Runs the launch steps, brings the main window back when asked and passes update checks on to the
 * updater. Launch creates that updater only when both the key setting and the feed address pass
 * their tests; without it a user's check answers false. The window is held by a QPointer, so once
 * it is destroyed the front-bringing step does nothing.
 */
#include "host/app_delegate.h"

#include "host/update_signature.h"

#include <QGuiApplication>
#include <QIcon>

using namespace Qt::StringLiterals;

namespace osvara::host {

using namespace osvara::core;

bool AppDelegate::usableKeySetting(const QString &setting)
{
    // Text still holding "$(" is a build variable that was not expanded, so it cannot be a key.
    if (setting.trimmed().isEmpty() || setting.contains(u"$("_s))
        return false;
    return UpdateSignature::decodePublicKey(setting).has_value();
}

void AppDelegate::bringMainWindowToFront()
{
    if (!_mainWindow)
        return;
    if (_mainWindow->windowStates() & Qt::WindowMinimized)
        _mainWindow->setWindowStates(_mainWindow->windowStates() & ~Qt::WindowMinimized);
    _mainWindow->show();
    _mainWindow->raise();
    _mainWindow->requestActivate();
}

void AppDelegate::applicationDidFinishLaunching(const QString &publicKeySetting, const QString &feedUrl,
                                                const QString &runningVersion)
{
    const QIcon icon(u":/qt/qml/Osvara/Shared/assets/images/pngs/app_icon.png"_s);
    if (!icon.isNull())
        QGuiApplication::setWindowIcon(icon);
    QGuiApplication::setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
    bringMainWindowToFront();
    if (!usableKeySetting(publicKeySetting))
        return;
    // A relative address such as "feed.json" is a valid QUrl, so the host is tested too.
    const QUrl feed(feedUrl.trimmed());
    if (!feed.isValid() || feed.host().isEmpty())
        return;
    _updaterController = std::make_unique<HostUpdater>(
        feed, *UpdateSignature::decodePublicKey(publicKeySetting), runningVersion);
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    if (!hasVisibleWindows)
        bringMainWindowToFront();
    return true;
}

bool AppDelegate::startUserCheck()
{
    if (!_updaterController || !_updaterController->canCheckForUpdates())
        return false;
    return _updaterController->checkForUpdates();
}

void AppDelegate::installUpdateChannel(PlatformChannels &channels)
{
    // The handler keeps a bare this, so the delegate must outlive calls made through these
    // channels.
    UpdateChannel::install(channels, [this] { return startUserCheck(); });
}

} // namespace osvara::host
