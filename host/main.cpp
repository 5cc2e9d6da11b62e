// The Osvara program: one window that embeds the UI engine and runs App.
#include "app/app_main.h"
#include "app/demo_mode.h"
#include "app/root_view_boundary.h"
#include "core/config/build_settings.h"
#include "core/config/env.h"
#include "core/error/error_boundary.h"
#include "core/locator/service_locator.h"
#include "core/logging/startup_marks.h"
#include "core/platform/platform_channels.h"
#include "feature/notifications/freedesktop_notification_center.h"
#include "feature/notifications/notification_center_channel.h"
#include "host/app_delegate.h"
#include "host/host_application.h"
#include "host/host_plugins.h"
#include "host/main_host_window.h"
#include "host/single_instance.h"
#include "host/update_channel.h"
#include "render/rillmark_document.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    osvara::core::StartupMarks::start();
    osvara::host::HostApplication app(argc, argv);
    QGuiApplication::setOrganizationName(u"Osvara"_s);
    QGuiApplication::setApplicationName(u"Osvara"_s);
    QGuiApplication::setApplicationDisplayName(u"Osvara"_s);
    QGuiApplication::setDesktopFileName(u"osvara"_s);
    QQuickStyle::setStyle(u"Basic"_s);
    rillmark::RillmarkDocument::setWarmUpOnFirstView(true);

    // A demo mode runs on its own, beside any running instance, in a window of fixed size.
    if (const auto demo = osvara::app::demoOptionsFromArguments(QCoreApplication::arguments())) {
        osvara::host::MainHostWindow window;
        window.setKeepsFrame(false);
        window.engine()->addImportPath(u"qrc:/qt/qml"_s);
        window.resize(1280, 820);
        app.setTimesDeliveries(true);
        return osvara::app::runDemo(*demo, window, [&app] { return app.deliveryNsecs(); });
    }

    osvara::host::SingleInstance instance(osvara::host::SingleInstance::defaultKey());
    if (!instance.claim())
        return 0;

    osvara::core::PlatformChannels channels;
    // The application (and the state the root view binds to) outlives the window.
    osvara::app::Application application(channels);
    application.readAhead();
    osvara::host::MainHostWindow window;
    window.engine()->addImportPath(u"qrc:/qt/qml"_s);
    // The root view compiles on the engine's loader thread while start-up runs; it is built once both
    // have ended.
    osvara::core::Future<osvara::core::Done> compiled = application.preloadRootView(*window.engine());
    window.restoreFrame();
    osvara::core::StartupMarks::mark("window");
    // Noted where the frame is swapped, so a busy start-up does not delay the time it records.
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [] {
            osvara::core::StartupMarks::firstFrameShown();
            osvara::core::StartupMarks::mark("firstFrame");
        },
        static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));

    osvara::host::HostPluginRegistry registry(channels);
    osvara::host::registerHostPlugins(registry);
    osvara::host::AppDelegate delegate;
    delegate.setMainWindow(&window);
    // Served from the start; it answers false until launch has created the updater.
    delegate.installUpdateChannel(channels);
    // The desktop's notification service when the session bus has one, else an in-memory list.
    const std::shared_ptr<osvara::notifications::SystemNotificationCenter> notificationCenter =
        osvara::notifications::desktopNotificationCenter(QDBusConnection::sessionBus());
    osvara::notifications::NotificationCenterChannel::install(channels, notificationCenter);
    osvara::core::locator().registerSingleton(notificationCenter);

    // A re-launch hands over to this instance, which brings its window back.
    QObject::connect(&instance, &osvara::host::SingleInstance::activationRequested, &window,
                     [&window, &delegate] {
                         if (delegate.applicationShouldHandleReopen(window.isVisible() && window.isExposed()))
                             window.bringToFront();
                     });
    delegate.applicationDidFinishLaunching(osvara::core::Env::updatePublicKey(),
                                           osvara::core::Env::updateFeedUrl(),
                                           QStringLiteral(OSVARA_BUILD_APP_VERSION));

    osvara::core::Future<osvara::core::Done> started = application.start();
    osvara::core::whenAll(std::vector{started, compiled})
        .onFinished(&window, [&window, &application](const std::vector<osvara::core::Done> &) {
            osvara::core::StartupMarks::mark("startFinished");
            osvara::app::runRootView(window, application.rootUrl(), application.rootProperties());
            osvara::core::StartupMarks::mark("rootViewLoaded");
            QObject::connect(
                &window, &QQuickWindow::frameSwapped, &window,
                [] {
                    osvara::core::StartupMarks::rootViewShown();
                    osvara::core::StartupMarks::mark("firstRootViewFrame");
                },
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
            if (auto *boundary = window.findChild<osvara::core::ErrorBoundary *>()) {
                static_cast<osvara::host::HostApplication *>(QCoreApplication::instance())
                    ->setUncaughtHandler(
                        [boundary](std::exception_ptr error) { boundary->handlePlatformError(error); });
            }
            window.bringToFront();
            osvara::core::StartupMarks::mark("shown");
        });
    return QGuiApplication::exec();
}
