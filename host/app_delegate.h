#pragma once
// AppDelegate: launch (icon, window to the front, the updater when the build carries its public
// key), quit when the last window closes, bring the window back on re-launch, and the answer of
// the update channel.
#include "core/platform/platform_channels.h"
#include "host/host_updater.h"
#include "host/update_channel.h"

#include <QPointer>
#include <QWindow>
#include <memory>

namespace osvara::host {

class AppDelegate {
public:
    AppDelegate() = default;

    void setMainWindow(QWindow *window) { _mainWindow = window; }
    // Icon, window key and front, then the updater when the key setting is usable.
    void applicationDidFinishLaunching(const QString &publicKeySetting, const QString &feedUrl,
                                       const QString &runningVersion);
    static bool applicationShouldTerminateAfterLastWindowClosed() { return true; }
    // A re-launch: brings the main window back when none is visible.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);

    HostUpdater *updaterController() const { return _updaterController.get(); }
    // "checkForUpdates": true only once a user-started check really began.
    bool startUserCheck();

    // Installs the update channel handler answered by this delegate.
    void installUpdateChannel(core::PlatformChannels &channels);

    // Whether a key setting can create the updater: non-empty, expanded, a valid Ed25519 key.
    static bool usableKeySetting(const QString &publicKeySetting);

private:
    void bringMainWindowToFront();
    QPointer<QWindow> _mainWindow;
    std::unique_ptr<HostUpdater> _updaterController;
};

} // namespace osvara::host
