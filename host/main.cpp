// The Osvara program: one window that embeds the UI engine and runs App.
#include "app/app_main.h"
#include "app/attachment_view_wiring.h"
#include "app/catalog_link_inbox.h"
#include "app/demo_mode.h"
#include "app/root_view_boundary.h"
#include "app/window_update_delay.h"
#include "core/async/qt_scheduler.h"
#include "core/async/thread_cpu_time.h"
#include "core/config/build_settings.h"
#include "core/config/env.h"
#include "core/engine/idle_collection.h"
#include "core/error/error_boundary.h"
#include "core/locator/service_locator.h"
#include "core/logging/startup_marks.h"
#include "core/platform/platform_channels.h"
#include "feature/notifications/freedesktop_notification_center.h"
#include "feature/notifications/notification_center_channel.h"
#include "host/allocator_defaults.h"
#include "host/app_delegate.h"
#include "host/desktop_identity.h"
#include "host/host_application.h"
#include "host/host_plugins.h"
#include "host/instance_folder.h"
#include "host/launch_link.h"
#include "host/main_host_window.h"
#include "host/scene_graph_defaults.h"
#include "host/single_instance.h"
#include "host/update_channel.h"
#include "render/rillmark_document.h"
#include "shared/app_network_access_factory.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <cstdio>
#include <malloc.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

void tellUser(const QString &line)
{
    std::fprintf(stderr, "osvara: %s\n", qUtf8Printable(line));
}

// Views load nothing from the network on their own. A development build answers the app's https
// pictures from the folder OSVARA_FIXTURE_PICTURES names, so a store on the local stand-in shows covers.
void installNetwork(QQmlEngine &engine)
{
    const QString pictures =
        osvara::core::Env::isDevelopmentBuild() ? qEnvironmentVariable("OSVARA_FIXTURE_PICTURES") : QString();
    if (pictures.isEmpty())
        osvara::shared::AppNetworkAccessFactory::install(engine);
    else
        osvara::shared::AppNetworkAccessFactory::installWithFixturePictures(engine, pictures);
}

// After a burst of busy frames (older pages merged, rows made as the list scrolls, a streamed
// answer) and a quiet moment, the script engine's garbage is collected and the heap's free pages
// go back to the system.
struct IdleMemory {
    explicit IdleMemory(osvara::host::MainHostWindow &window)
        : collection(
              clock, [&window] { window.engine()->collectGarbage(); }, [] { malloc_trim(0); })
    {
        // Emitted on the UI thread once per frame in every render loop.
        QObject::connect(&window, &QQuickWindow::afterAnimating, &clock, [this] {
            const double now = osvara::core::threadCpuMs();
            collection.noteFrame(now - lastFrameCpuMs);
            lastFrameCpuMs = now;
        });
    }

    osvara::core::QtScheduler clock; // its timers and the frames' connection end with it
    osvara::core::IdleCollection collection;
    double lastFrameCpuMs = osvara::core::threadCpuMs();
};

} // namespace

int main(int argc, char **argv)
{
    osvara::core::StartupMarks::start();
    osvara::app::deliverWindowUpdatesWithoutDelay();
    osvara::host::SceneGraphDefaults::apply();
    if (!osvara::host::AllocatorDefaults::apply())
        tellUser(u"The allocator kept its own number of arenas."_s);
    osvara::host::HostApplication app(argc, argv);
    osvara::host::DesktopIdentity::apply();
    QQuickStyle::setStyle(u"Basic"_s);
    rillmark::RillmarkDocument::setWarmUpOnFirstView(true);

    // A demo mode runs on its own, beside any running instance, in a window of fixed size.
    if (const auto demo = osvara::app::demoOptionsFromArguments(QCoreApplication::arguments())) {
        osvara::host::MainHostWindow window;
        window.setKeepsFrame(false);
        window.engine()->addImportPath(u"qrc:/qt/qml"_s);
        installNetwork(*window.engine());
        window.resize(1280, 820);
        app.setTimesDeliveries(true);
        osvara::app::provideAttachmentViews(window);
        IdleMemory idle(window);
        return osvara::app::runDemo(*demo, window, [&app] { return app.deliveryNsecs(); });
    }

    // One instance: a later launch hands its link (or only "activate") to the first and ends.
    const QString webHost = osvara::core::Env::webHost();
    const auto launch = osvara::host::LaunchLink::fromArguments(QCoreApplication::arguments(), webHost);
    if (!launch.refusal.isEmpty())
        tellUser(u"The argument is not opened: "_s + launch.refusal + u'.');
    const osvara::host::InstanceFolder folder = osvara::host::InstanceFolder::forThisUser();
    for (const QString &notice : folder.notices)
        tellUser(notice + u'.');
    if (folder.path.isEmpty()) {
        tellUser(folder.error + u'.');
        return 1;
    }
    osvara::host::SingleInstance instance(folder.path, webHost);
    const osvara::host::SingleInstance::Claim claim = instance.claim(launch.link);
    if (claim.outcome == osvara::host::SingleInstance::Outcome::forwarded)
        return 0;
    if (claim.outcome == osvara::host::SingleInstance::Outcome::failed) {
        tellUser(claim.message);
        return 1;
    }
    QObject::connect(&instance, &osvara::host::SingleInstance::lineRefused, &instance,
                     [](const QString &why) { tellUser(u"A later launch was not taken: "_s + why + u'.'); });

    osvara::core::PlatformChannels channels;
    // The application (and the state the root view binds to) outlives the window.
    osvara::app::Application application(channels);
    application.readAhead();
    osvara::host::MainHostWindow window;
    window.engine()->addImportPath(u"qrc:/qt/qml"_s);
    installNetwork(*window.engine());
    osvara::app::provideAttachmentViews(window);
    IdleMemory idle(window);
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
    // This launch's link and those of later launches go to the catalog's link handling.
    osvara::app::CatalogLinkInbox::instance().setLaunchLink(launch.link);
    QObject::connect(&instance, &osvara::host::SingleInstance::linkReceived, &instance,
                     [](const QString &link) { osvara::app::CatalogLinkInbox::instance().deliver(link); });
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
