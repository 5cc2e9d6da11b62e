#include "app/app_main.h"

#include "app/inject_dependency.h"
#include "app/osvara_state.h"
#include "auth/auth_scope.h"
#include "core/analytics/osvara_analytics.h"
#include "core/async/qt_scheduler.h"
#include "core/config/env.h"
#include "core/config/environment.h"
#include "core/device/qent_device_info.h"
#include "core/engine/app_boot_loaders.h"
#include "core/engine/qent_engine.h"
#include "core/error/error_reporter.h"
#include "core/events/qent_event.h"
#include "core/locator/service_locator.h"
#include "core/logging/qent_logger.h"
#include "core/logging/startup_marks.h"
#include "core/navigation/navigator_key.h"
#include "core/platform/firebase_core.h"
#include "core/platform/motion_policy.h"
#include "core/platform/platform_channels.h"
#include "core/platform/qent_haptics_feedback.h"
#include "core/routes/shell_intent_controller.h"
#include "core/service/qentAuth/keychain_secure_storage.h"
#include "core/service/qentAuth/qent_auth.h"
#include "core/service/qentAuth/session_keys.h"
#include "core/service/socialAuth/system_browser.h"
#include "core/toast/qent_toast.h"
#include "core/update/app_update_driver.h"
#include "core/wrapper/sessionWrapper/osvara_biometric_lock_manager.h"
#include "feature/chat/controller/chat_user_scope.h"
#include "feature/chat/controller/workspace_slots.h"
#include "feature/home/controller/shell_scope.h"
#include "feature/notifications/notification_coordinator.h"
#include "feature/onboarding/controller/onboarding_setup_controller.h"
#include "feature/onboarding/controller/setup/onboarding_setup_screen_controller.h"
#include "feature/onboarding/controller/splash_screen_controller.h"
#include "feature/onboarding/controller/welcome/onboarding_screen_controller.h"
#include "feature/onboarding/controller/welcome/social_auth_sign_in_port.h"
#include "feature/profile/model/profile_network_service.h"
#include "feature/store/controller/catalog_link_coordinator.h"
#include "feature/store/controller/mini_app_catalog_controller.h"
#include "shared/shared_fonts.h"
#include "shared/update_dialog.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimeZone>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace osvara::app {
namespace {
const QUrl &rootViewUrl()
{
    static const QUrl url(u"qrc:/qt/qml/Osvara/Osvara.qml"_s);
    return url;
}
} // namespace

using namespace osvara::core;

Application::Application(PlatformChannels &channels, QObject *parent) : QObject(parent), _channels(channels)
{}

Application::~Application() = default;

void Application::step(const QString &name)
{
    _steps << name;
    StartupMarks::mark(qPrintable(name));
}

void Application::fail(const QString &message)
{
    _failure = message;
    QentLogger::load(u"Locator"_s).error(message);
}

Future<Done> Application::start(const BootOptions &options)
{
    // 1. The toolkit is bound by the host's application object (the bundled faces join its fonts at
    // their first use).
    step(u"toolkit"_s);
    // 2. Platform services.
    return FirebaseCore::initializeApp().then(this, [this, options](const Done &) -> Future<Done> {
        step(u"firebase"_s);
        // 3. Device and package information.
        auto information = AppDeviceInformation::initialize();
        step(u"deviceInformation"_s);
        if (!information) {
            fail(information.error().message);
            return Future<Done>::ready(Done{});
        }
        // 4. Environment.
        const auto env = environment();
        step(u"environment"_s);
        if (!env) {
            fail(env.error());
            return Future<Done>::ready(Done{});
        }
        if (const QStringList missing = Env::missingRequired(env.value() == Environment::dev);
            !missing.isEmpty()) {
            fail(u"This build of Osvara is missing required settings: "_s + missing.join(u", "_s));
            return Future<Done>::ready(Done{});
        }
        // 5. Backend address by environment; mock and testing keep the production address.
        if (env.value() == Environment::dev)
            Constant::setHost(Env::hostDev());
        else if (env.value() == Environment::prod)
            Constant::setHost(Env::hostprod());
        if (const auto refused = Env::hostRefusal(Constant::host(), Env::isDevelopmentBuild())) {
            fail(*refused);
            return Future<Done>::ready(Done{});
        }
        step(u"host"_s);
        // 6. Error reporting: one reporter, throttled to a report per 10 seconds, for the whole process.
        if (!locator().isRegistered<ErrorReporter>())
            locator().registerSingleton(ErrorReporter::forEnvironment(env.value(), information.value()));
        step(u"errorReporter"_s);
        // 7. Engine boot: registrations, boot loaders, style, finishing step.
        const AppDeviceInformation info = information.value();
        return QentEngine::instance()
            .boot([options] { return QentBoot::qent(options); }, [] { return QentBoot::finished(); },
                  environmentName(env.value()))
            .then(this, [this, info](const Done &) {
                step(u"boot"_s);
                // 8. The device information goes to its holder.
                locator().get<QentDeviceInfo>().information = info;
                step(u"deviceInfo"_s);
                // The host's channels, for the services that call the platform by name.
                if (!locator().isRegistered<PlatformChannels>())
                    locator().registerSingleton(
                        std::shared_ptr<PlatformChannels>(&_channels, [](PlatformChannels *) {}));
                // 9. The root view.
                OsvaraStateHooks hooks = rootHooks();
                hooks.isLoggedIn = [] { return session::QentAuth::isLoggeIn(); };
                hooks.routes = locator().getShared<RouteGenerator>();
                hooks.refreshAgentCatalog = [] {
                    if (locator().isRegistered<store::MiniAppCatalogController>())
                        (void)locator().get<store::MiniAppCatalogController>().invalidateAndRefresh();
                };
                hooks.afterFirstFrame = [] {
                    if (locator().isRegistered<NavigatorKey>())
                        session::OsvaraBiometricLockManager::instance().initialize(
                            &locator().get<NavigatorKey>());
                };
                hooks.start = [] {
                    if (locator().isRegistered<store::CatalogLinkCoordinator>())
                        locator().get<store::CatalogLinkCoordinator>().start();
                };
                hooks.dispose = [] {
                    session::OsvaraBiometricLockManager::instance().dispose();
                    if (locator().isRegistered<store::CatalogLinkCoordinator>())
                        locator().get<store::CatalogLinkCoordinator>().dispose();
                };
                _state = std::make_unique<OsvaraState>(std::move(hooks));
                for (const auto &loader : QentEngine::instance().bootLoaders()) {
                    if (auto *app = dynamic_cast<AppBootLoaders *>(loader.get())) {
                        if (app->storageError())
                            fail(*app->storageError());
                        else if (app->storageNotice())
                            _state->setStartupNotice(*app->storageNotice());
                    }
                }
                step(u"rootView"_s);
            });
    });
}

OsvaraStateHooks Application::rootHooks()
{
    OsvaraStateHooks hooks;
    auto updates = locator().getShared<AppUpdateDriver>();
    if (locator().isRegistered<notifications::NotificationCoordinator>()) {
        auto coordinator = locator().getShared<notifications::NotificationCoordinator>();
        hooks.lifecycleChanged = [coordinator](Qt::ApplicationState state) {
            coordinator->setLifecycleState(notifications::lifecycleFromApplicationState(state));
        };
        hooks.syncPushRegistration = [coordinator] { (void)coordinator->syncRegistration(); };
        hooks.installNotifications = [coordinator] { coordinator->install(); };
        hooks.markAppReady = [coordinator] { coordinator->markAppReady(); };
        hooks.setUpdateCheckFlag = [coordinator](bool checking) {
            coordinator->setUpdateFlowActive(checking);
        };
    }
    hooks.updateAvailable = [this, updates]() {
        return updates->updateAvailable().then(
            this, [](const std::optional<AppUpdatePolicy> &policy) -> std::optional<UpdateOffer> {
                if (!policy)
                    return std::nullopt;
                return UpdateOffer{policy->signature(), policy->forceUpdateRequired, *policy};
            });
    };
    hooks.presentUpdate = [this](const UpdateOffer &offer) {
        QQuickItem *overlay =
            locator().isRegistered<NavigatorKey>() ? locator().get<NavigatorKey>().overlay() : nullptr;
        const AppUpdatePolicy &p = offer.policy;
        return shared::showUpdateDialog(
            overlay, UpdateOverlayRequest{offer.forced, p.message, p.storeUrl, p.title, p.latestVersion},
            _channels);
    };
    hooks.newSplash = [](QObject *parent) { return newSplashRouting(parent); };
    hooks.newSetupScreen = [this](QObject *parent) { return newSetupScreen(parent); };
    hooks.newWelcome = [](QObject *parent) { return newWelcomeScreen(parent); };
    return hooks;
}

onboarding::OnboardingSetupScreenControllerBase *Application::newSetupScreen(QObject *parent)
{
    using onboarding::OnboardingSetupScreenController;
    ServiceLocator &l = locator();
    if (!l.isRegistered<onboarding::OnboardingSetupController>())
        return nullptr;
    OnboardingSetupScreenController::Services s;
    s.setup = &l.get<onboarding::OnboardingSetupController>();
    OnboardingSetupScreenController::useStore(s, std::make_shared<onboarding::OnboardingDraftStore>(
                                                     onboarding::OnboardingDraftStorage::application()));
    s.tracker = onboarding::OnboardingJourneyTracker::Services::application();
    auto *scheduler = new core::QtScheduler;
    s.scheduler = scheduler;
    s.haptics = l.isRegistered<QentHapticsFeedback>() ? &l.get<QentHapticsFeedback>() : nullptr;
    s.motion = l.isRegistered<MotionPolicy>() ? &l.get<MotionPolicy>() : nullptr;
    s.user = session::QentAuth::curentUser();
    s.localTimezone = [] { return QString::fromUtf8(QTimeZone::systemTimeZoneId()); };
    auto profile = l.isRegistered<profile::ProfileNetworkService>()
                       ? l.getShared<profile::ProfileNetworkService>()
                       : nullptr;
    s.status = [profile] {
        return profile ? profile->getOnboardingStatus()
                       : Future<profile::ProfileResult>::ready(std::optional<ServerResponse>());
    };
    s.showError = [](const QString &message) { QentToast::showError(message); };
    // The root view pushes the finishing page; its controller's result is the page's.
    s.openFinishingPage = [this]() -> Future<bool> {
        if (!_state)
            return Future<bool>::ready(false);
        auto *finishing = newFinishingController(_state.get());
        Promise<bool> result;
        connect(finishing, &onboarding::OnboardingFinishingController::finished, finishing,
                [result](bool entered) { result.resolve(entered); });
        connect(finishing, &QObject::destroyed, this, [result] { result.resolve(false); });
        _state->showFinishingPage(finishing);
        return result.future();
    };
    s.hasQueuedIntent = [] { return ShellIntentController::instance().hasQueuedIntent(); };
    s.queueForNextShell = [] { ShellIntentController::instance().queueForNextShell(); };
    s.setFirstWorkDraft = [](const QString &text) {
        if (locator().isRegistered<chat::WorkspaceSlots>())
            locator().get<chat::WorkspaceSlots>().setDesktopFirstWorkDraft(text);
    };
    s.routeHistory = [] {
        return eventOn(QentEventType::RouteHistoryEvent, QVariantMap{{kScreenStorageKey, u"/home"_s}});
    };
    s.markFreshOnboardingComplete = [] {
        if (locator().isRegistered<notifications::NotificationCoordinator>())
            locator().get<notifications::NotificationCoordinator>().markFreshOnboardingComplete();
    };
    s.completeOnboardingFlow = [] { (void)OsvaraAnalytics::completeOnboardingFlow(); };
    s.clearAllTo = [](const QString &route) {
        if (locator().isRegistered<auth::AuthScope>())
            locator().get<auth::AuthScope>().navigator()->clearAllTo(route);
    };
    auto *screen = new OnboardingSetupScreenController(std::move(s), parent);
    // The clock goes with the screen it serves.
    scheduler->setParent(screen);
    return screen;
}

onboarding::OnboardingScreenControllerBase *Application::newWelcomeScreen(QObject *parent)
{
    if (!locator().isRegistered<auth::AuthScope>())
        return nullptr;
    auth::AuthScope &scope = locator().get<auth::AuthScope>();
    // The clock, the sign-in port and the browser go with the controller they serve.
    auto *holder = new QObject;
    auto *scheduler = new core::QtScheduler(holder);
    auto *signIn = new onboarding::SocialAuthSignInPort(*scope.socialController(), holder);
    static session::DesktopBrowser browser;
    onboarding::OnboardingScreenController::Services s;
    s.signIn = signIn;
    s.track = [](const QString &name, const QVariantMap &parameters, bool includeFlow) {
        (void)OsvaraAnalytics::track(name, parameters, includeFlow);
    };
    s.recordRoute = [](const QString &route) {
        return eventOn(QentEventType::RouteHistoryEvent, QVariantMap{{kScreenStorageKey, route}});
    };
    QPointer<auth::QmlSignInNavigator> navigator(scope.navigator());
    s.clearAllTo = [navigator](const QString &route) {
        if (navigator)
            navigator->clearAllTo(route);
    };
    s.to = [navigator](const QString &route) {
        if (navigator)
            navigator->openPage(route);
    };
    s.browser = &browser;
    s.webHost = Env::webHost();
    s.scheduler = scheduler;
    if (locator().isRegistered<QentHapticsFeedback>())
        s.haptics = &locator().get<QentHapticsFeedback>();
    if (locator().isRegistered<MotionPolicy>())
        s.motion = &locator().get<MotionPolicy>();
    s.applicationActive = [] { return qApp && qApp->applicationState() == Qt::ApplicationActive; };
    auto *welcome = new onboarding::OnboardingScreenController(std::move(s), parent);
    holder->setParent(welcome);
    return welcome;
}

onboarding::SplashScreenController *Application::newSplashRouting(QObject *parent)
{
    onboarding::SplashScreenController::Services s;
    s.isLoggedIn = [] { return session::QentAuth::isLoggeIn(); };
    s.currentUser = [] { return session::QentAuth::curentUser(); };
    s.identify = [](const QString &id) { (void)OsvaraAnalytics::identify(id); };
    s.flush = [] { (void)OsvaraAnalytics::flush(); };
    s.clearAllTo = [](const QString &route) {
        if (locator().isRegistered<auth::AuthScope>())
            locator().get<auth::AuthScope>().navigator()->clearAllTo(route);
    };
    // The end of the next frame of the root window, or the next turn of the event loop without one.
    s.afterNextFrame = [](std::function<void()> run) {
        QQuickItem *navigator =
            locator().isRegistered<NavigatorKey>() ? locator().get<NavigatorKey>().navigator() : nullptr;
        QQuickWindow *window = navigator ? navigator->window() : nullptr;
        if (!window) {
            QTimer::singleShot(0, qApp, std::move(run));
            return;
        }
        QObject::connect(window, &QQuickWindow::frameSwapped, qApp, std::move(run), Qt::SingleShotConnection);
        window->update();
    };
    s.markAppReady = []() -> Future<Done> {
        if (!locator().isRegistered<notifications::NotificationCoordinator>())
            return Future<Done>::ready(Done{});
        locator().get<notifications::NotificationCoordinator>().markAppReady();
        return Future<Done>::ready(Done{});
    };
    s.reducedMotion = reducedMotion();
    auto *scheduler = new core::QtScheduler;
    s.scheduler = scheduler;
    auto *splash = new onboarding::SplashScreenController(std::move(s), parent);
    // The clock goes with the routing it serves.
    scheduler->setParent(splash);
    return splash;
}

void Application::readAhead()
{
    session::KeychainSecureStorage::readAhead(session::kKeychainService, Env::token());
}

Future<Done> Application::preloadRootView(QQmlEngine &engine)
{
    // The engine keeps the component, and with it the compiled types, for the view to find.
    auto *component = new QQmlComponent(&engine, rootViewUrl(), QQmlComponent::Asynchronous, &engine);
    if (!component->isLoading())
        return Future<Done>::ready(Done{});
    Promise<Done> compiled;
    connect(component, &QQmlComponent::statusChanged, component, [compiled](QQmlComponent::Status status) {
        if (status != QQmlComponent::Loading) {
            StartupMarks::mark("rootViewCompiled");
            compiled.resolve(Done{});
        }
    });
    return compiled.future();
}

QUrl Application::rootUrl() const
{
    return failed() ? QUrl(u"qrc:/qt/qml/Osvara/StartupErrorView.qml"_s) : rootViewUrl();
}

QVariantMap Application::rootProperties() const
{
    if (failed())
        return {{u"message"_s, _failure}};
    QVariantMap properties{{u"appState"_s, QVariant::fromValue(_state.get())}};
    if (locator().isRegistered<auth::AuthScope>())
        properties.insert(u"authScope"_s, QVariant::fromValue(&locator().get<auth::AuthScope>()));
    if (locator().isRegistered<home::ShellScope>())
        properties.insert(u"shellScope"_s, QVariant::fromValue(&locator().get<home::ShellScope>()));
    return properties;
}

} // namespace osvara::app
