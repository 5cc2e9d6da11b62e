/*
 * Runs the start-up sequence and turns what boot built into the state and the page controllers of
 * the root view. start() goes through the checks in order; one that fails stores its message and
 * still settles the future normally, so the caller has to ask failed() afterwards. After the
 * engine's boot, booted() takes Built from the locator; the hooks and the page factories read it
 * from then on, so none of them may run earlier. rootUrl() and rootProperties() both decide by the
 * stored message whether the window gets the root view or the error view.
 */
#include "app/app_main.h"

#include "app/app_builders.h"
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
// preloadRootView() and rootUrl() must name the same document, or the compile ahead would not
// serve the later load.
const QUrl &rootViewUrl()
{
    static const QUrl url(u"qrc:/qt/qml/Osvara/Osvara.qml"_s);
    return url;
}
} // namespace

using namespace osvara::core;

// Only the reference is kept: the channels must outlive this object and also the locator's entry
// for them, which does not own them.
Application::Application(PlatformChannels &channels, QObject *parent) : QObject(parent), _channels(channels)
{}

// Defined here, where OsvaraState is a complete type; the header only declares it, and its
// unique_ptr member could not be destroyed there.
Application::~Application() = default;

void Application::step(const QString &name)
{
    _steps << name;
    StartupMarks::mark(qPrintable(name));
}

// The message doubles as the failure flag, since failed() tests it for text: it must not be empty.
// A later failure replaces an earlier one.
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
        // Recorded before the result is tested, so steps() includes this name even when reading
        // the information failed; the environment step works alike. A refused host is different:
        // steps() then holds toolkit, firebase, deviceInformation and environment, without host.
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
        // The argument is true for dev alone. Two missing names A and B end the message with
        // "settings: A, B".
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
        // Checked after the choice above, so an address kept for mock or testing is checked too.
        // The optional holds the reason for a refusal, which becomes the failure message.
        if (const auto refused = Env::hostRefusal(Constant::host(), Env::isDevelopmentBuild())) {
            fail(*refused);
            return Future<Done>::ready(Done{});
        }
        step(u"host"_s);
        // 6. Error reporting: one reporter, throttled to a report per 10 seconds, for the whole process;
        // the host's channels, for the services that call the platform by name.
        registerProcessServices(env.value(), information.value());
        step(u"errorReporter"_s);
        // 7. Engine boot: registrations, boot loaders, style, finishing step.
        const AppDeviceInformation info = information.value();
        // The boot can outlast this callback, so the options and the device information are
        // captured by value. booted() has to wait for the boot to end, because it fetches Built,
        // which boot registers.
        return QentEngine::instance()
            .boot([options] { return QentBoot::qent(options); }, [] { return QentBoot::finished(); },
                  environmentName(env.value()))
            .then(this, [this, info](const Done &) { booted(info); });
    });
}

// An entry already in the locator is kept and wins over the one made here. The channels are shared
// with a deleter that does nothing: the host owns them, and the last shared pointer to go must not
// delete them.
void Application::registerProcessServices(Environment environment, const AppDeviceInformation &information)
{
    ServiceLocator &l = locator();
    if (!l.isRegistered<ErrorReporter>())
        l.registerSingleton(ErrorReporter::forEnvironment(environment, information));
    // Registered before boot: the services are built over them.
    if (!l.isRegistered<PlatformChannels>())
        l.registerSingleton(std::shared_ptr<PlatformChannels>(&_channels, [](PlatformChannels *) {}));
}

void Application::booted(const AppDeviceInformation &information)
{
    step(u"boot"_s);
    ServiceLocator &l = locator();
    // Sharing ownership keeps the reference below, and those the page factories take later, valid
    // for this object's life. The data is const through this pointer, but the device information's
    // holder sits behind a shared pointer of its own and can still be filled.
    _built = l.getShared<Built>();
    const Areas &areas = _built->areas;
    // 8. The device information goes to its holder.
    areas.session.deviceInfo->information = information;
    step(u"deviceInfo"_s);
    // 9. The root view.
    OsvaraStateHooks hooks = rootHooks();
    hooks.isLoggedIn = [] { return session::QentAuth::isLoggeIn(); };
    hooks.routes = areas.platform.navigation.routes();
    // The handle is captured, not the catalog, and the refresh's result is dropped: nobody waits
    // for it here.
    hooks.refreshAgentCatalog = [catalog = areas.store.catalog] {
        (void)catalog->get().invalidateAndRefresh();
    };
    // The hook shares ownership of the navigator key, while the lock manager is given a plain
    // pointer to it.
    hooks.afterFirstFrame = [key = areas.platform.navigatorKey] {
        session::OsvaraBiometricLockManager::instance().initialize(key.get());
    };
    hooks.start = [links = areas.store.links] { links->get().start(); };
    // Undoes afterFirstFrame and start: the lock manager first, then the catalog links.
    hooks.dispose = [links = areas.store.links] {
        session::OsvaraBiometricLockManager::instance().dispose();
        links->get().dispose();
    };
    _state = std::make_unique<OsvaraState>(std::move(hooks));
    // A storage error outranks a notice. It also turns start-up into a failure although the state
    // already exists, so rootUrl() then answers the error view.
    for (const auto &loader : QentEngine::instance().bootLoaders()) {
        if (auto *app = dynamic_cast<AppBootLoaders *>(loader.get())) {
            if (app->storageError())
                fail(*app->storageError());
            else if (app->storageNotice())
                _state->setStartupNotice(*app->storageNotice());
        }
    }
    step(u"rootView"_s);
}

// Fills the hooks that need the update driver, the notification coordinator or this object;
// booted() adds the others before it makes the state. Both services are fetched once here and held
// by the lambdas, whereas the page factories below go through the coordinator's handle at each
// call.
OsvaraStateHooks Application::rootHooks()
{
    const Areas &areas = _built->areas;
    OsvaraStateHooks hooks;
    auto updates = areas.session.updateDriver->shared();
    auto coordinator = areas.notifications.coordinator->shared();
    hooks.lifecycleChanged = [coordinator](Qt::ApplicationState state) {
        coordinator->setLifecycleState(notifications::lifecycleFromApplicationState(state));
    };
    hooks.syncPushRegistration = [coordinator] { (void)coordinator->syncRegistration(); };
    hooks.installNotifications = [coordinator] { coordinator->install(); };
    hooks.markAppReady = [coordinator] { coordinator->markAppReady(); };
    hooks.setUpdateCheckFlag = [coordinator](bool checking) { coordinator->setUpdateFlowActive(checking); };
    // No policy means no offer. Otherwise the offer carries the whole policy along, because
    // presentUpdate takes the dialog's texts from it.
    hooks.updateAvailable = [this, updates]() {
        return updates->updateAvailable().then(
            this, [](const std::optional<AppUpdatePolicy> &policy) -> std::optional<UpdateOffer> {
                if (!policy)
                    return std::nullopt;
                return UpdateOffer{policy->signature(), policy->forceUpdateRequired, *policy};
            });
    };
    // The request is filled by position: forced, message, store address, title, latest version.
    // The message comes before the title, and swapping two values of the same type would still
    // compile.
    hooks.presentUpdate = [this, key = areas.platform.navigatorKey](const UpdateOffer &offer) {
        const AppUpdatePolicy &p = offer.policy;
        return shared::showUpdateDialog(
            key->overlay(),
            UpdateOverlayRequest{offer.forced, p.message, p.storeUrl, p.title, p.latestVersion}, _channels);
    };
    // These factories use this object and _built. _state, which is given the hooks, is declared
    // after _built and so is destroyed before it.
    hooks.newSplash = [this](QObject *parent) { return newSplashRouting(parent); };
    hooks.newSetupScreen = [this](QObject *parent) { return newSetupScreen(parent); };
    hooks.newWelcome = [this](QObject *parent) { return newWelcomeScreen(parent); };
    return hooks;
}

// Collects the services of one setup page and moves them into its controller. The setup controller
// belongs to Built and is shared, so its state outlives the page; the scheduler is made anew for
// each page.
onboarding::OnboardingSetupScreenControllerBase *Application::newSetupScreen(QObject *parent)
{
    using onboarding::OnboardingSetupScreenController;
    const Areas &areas = _built->areas;
    OnboardingSetupScreenController::Services s;
    s.setup = &_built->onboarding.setup->get();
    OnboardingSetupScreenController::useStore(s, std::make_shared<onboarding::OnboardingDraftStore>(
                                                     onboarding::OnboardingDraftStorage::application()));
    s.tracker = onboarding::OnboardingJourneyTracker::Services::application();
    // Made without a parent, because the screen that will own it needs it in its constructor. The
    // setParent() call below is what ties its lifetime to the screen.
    auto *scheduler = new core::QtScheduler;
    s.scheduler = scheduler;
    s.haptics = &areas.platform.haptics->get();
    s.motion = areas.platform.motion.get();
    // Asked once, when the page is built; the splash routing passes a function instead and asks at
    // the time of use.
    s.user = session::QentAuth::curentUser();
    s.localTimezone = [] { return QString::fromUtf8(QTimeZone::systemTimeZoneId()); };
    auto profile = areas.profile.service;
    // Without a profile client the answer is an empty response at once, so the caller always gets
    // a future.
    s.status = [profile] {
        return profile ? profile->getOnboardingStatus()
                       : Future<profile::ProfileResult>::ready(std::optional<ServerResponse>());
    };
    s.showError = [](const QString &message) { QentToast::showError(message); };
    // The root view pushes the finishing page; its controller's result is the page's.
    s.openFinishingPage = [this]() -> Future<bool> {
        // Without a root view there is nothing to show the page on, and the answer is false.
        if (!_state)
            return Future<bool>::ready(false);
        auto *finishing = _built->onboarding.finishing(_state.get());
        Promise<bool> result;
        connect(finishing, &onboarding::OnboardingFinishingController::finished, finishing,
                [result](bool entered) { result.resolve(entered); });
        // Answers for a page that goes away without finishing; otherwise the caller would wait for
        // ever. After finished(true) the destruction calls resolve a second time, so this relies
        // on a settled promise keeping its first value.
        connect(finishing, &QObject::destroyed, this, [result] { result.resolve(false); });
        // Shown only after both connections are made, so that no result can be missed.
        _state->showFinishingPage(finishing);
        return result.future();
    };
    s.hasQueuedIntent = [] { return ShellIntentController::instance().hasQueuedIntent(); };
    s.queueForNextShell = [] { ShellIntentController::instance().queueForNextShell(); };
    s.setFirstWorkDraft = [workspace = areas.chat.workspace](const QString &text) {
        workspace->setDesktopFirstWorkDraft(text);
    };
    s.routeHistory = [] {
        return eventOn(QentEventType::RouteHistoryEvent, QVariantMap{{kScreenStorageKey, u"/home"_s}});
    };
    s.markFreshOnboardingComplete = [coordinator = areas.notifications.coordinator] {
        coordinator->get().markFreshOnboardingComplete();
    };
    s.completeOnboardingFlow = [] { (void)OsvaraAnalytics::completeOnboardingFlow(); };
    s.clearAllTo = [scope = areas.auth.scope](const QString &route) {
        scope->get().navigator()->clearAllTo(route);
    };
    // The services are moved from here on, so the code below must use the local scheduler pointer
    // and not the one in s.
    auto *screen = new OnboardingSetupScreenController(std::move(s), parent);
    // The clock goes with the screen it serves.
    scheduler->setParent(screen);
    return screen;
}

onboarding::OnboardingScreenControllerBase *Application::newWelcomeScreen(QObject *parent)
{
    const Areas &areas = _built->areas;
    auth::AuthScope &scope = areas.auth.scope->get();
    // The clock, the sign-in port and the browser go with the controller they serve.
    auto *holder = new QObject;
    // The holder is a temporary parent for the helpers the controller needs before it exists;
    // handing over the holder at the end hands over both at once.
    auto *scheduler = new core::QtScheduler(holder);
    auto *signIn = new onboarding::SocialAuthSignInPort(*scope.socialController(), holder);
    // One browser serves all welcome screens and lives until the process ends. It is no child of
    // the holder, and the address passed below stays valid after a screen is gone.
    static session::DesktopBrowser browser;
    onboarding::OnboardingScreenController::Services s;
    s.signIn = signIn;
    s.track = [](const QString &name, const QVariantMap &parameters, bool includeFlow) {
        (void)OsvaraAnalytics::track(name, parameters, includeFlow);
    };
    s.recordRoute = [](const QString &route) {
        return eventOn(QentEventType::RouteHistoryEvent, QVariantMap{{kScreenStorageKey, route}});
    };
    // Turns null when the navigator is destroyed, after which both navigation calls below do
    // nothing.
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
    s.haptics = &areas.platform.haptics->get();
    s.motion = areas.platform.motion.get();
    s.applicationActive = [] { return qApp && qApp->applicationState() == Qt::ApplicationActive; };
    auto *welcome = new onboarding::OnboardingScreenController(std::move(s), parent);
    // Child objects are deleted by the QObject base destructor, so the clock and the sign-in port
    // still exist while the controller's own destructor runs.
    holder->setParent(welcome);
    return welcome;
}

onboarding::SplashScreenController *Application::newSplashRouting(QObject *parent)
{
    const Areas &areas = _built->areas;
    onboarding::SplashScreenController::Services s;
    // Passed as functions, so that the routing sees the session as it is when it asks, not as it
    // was when the page was built.
    s.isLoggedIn = [] { return session::QentAuth::isLoggeIn(); };
    s.currentUser = [] { return session::QentAuth::curentUser(); };
    s.identify = [](const QString &id) { (void)OsvaraAnalytics::identify(id); };
    s.flush = [] { (void)OsvaraAnalytics::flush(); };
    s.clearAllTo = [scope = areas.auth.scope](const QString &route) {
        scope->get().navigator()->clearAllTo(route);
    };
    // The end of the next frame of the root window, or the next turn of the event loop without one.
    s.afterNextFrame = [key = areas.platform.navigatorKey](std::function<void()> run) {
        // The window is looked up at each call, since the navigator may have none yet. Without a
        // window no frame would ever come, so the timer runs the callback instead.
        QQuickItem *navigator = key->navigator();
        QQuickWindow *window = navigator ? navigator->window() : nullptr;
        if (!window) {
            QTimer::singleShot(0, qApp, std::move(run));
            return;
        }
        // The signal can come from the render thread; with qApp as context the callback runs on
        // the main thread. The single-shot connection limits it to one frame, and update() asks
        // for that frame, because an idle window may draw none.
        QObject::connect(window, &QQuickWindow::frameSwapped, qApp, std::move(run), Qt::SingleShotConnection);
        window->update();
    };
    // The coordinator is told synchronously, so the future is already settled when it is returned.
    s.markAppReady = [coordinator = areas.notifications.coordinator]() -> Future<Done> {
        coordinator->get().markAppReady();
        return Future<Done>::ready(Done{});
    };
    // Read once: a change of the desktop's setting does not reach a splash already built.
    s.reducedMotion = reducedMotion(areas.platform.motion.get());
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
    // The component may have ended loading in its constructor, ready or failed. No further change
    // of status would then settle the promise, so the answer is given at once, without the
    // start-up mark.
    if (!component->isLoading())
        return Future<Done>::ready(Done{});
    Promise<Done> compiled;
    // Ready and Error both settle the future; only Loading is passed over.
    connect(component, &QQmlComponent::statusChanged, component, [compiled](QQmlComponent::Status status) {
        if (status != QQmlComponent::Loading) {
            StartupMarks::mark("rootViewCompiled");
            compiled.resolve(Done{});
        }
    });
    return compiled.future();
}

// Tests the same flag as rootProperties(), so that document and properties match. Ask for both
// after start() has settled, as a failure can be recorded as late as booted().
QUrl Application::rootUrl() const
{
    return failed() ? QUrl(u"qrc:/qt/qml/Osvara/StartupErrorView.qml"_s) : rootViewUrl();
}

QVariantMap Application::rootProperties() const
{
    if (failed())
        return {{u"message"_s, _failure}};
    // Before booted() has run, appState would be a null pointer. A scope missing from the locator
    // is left out of the map instead of being passed as null.
    QVariantMap properties{{u"appState"_s, QVariant::fromValue(_state.get())}};
    if (locator().isRegistered<auth::AuthScope>())
        properties.insert(u"authScope"_s, QVariant::fromValue(&locator().get<auth::AuthScope>()));
    if (locator().isRegistered<home::ShellScope>())
        properties.insert(u"shellScope"_s, QVariant::fromValue(&locator().get<home::ShellScope>()));
    return properties;
}

// Reads Built from the locator, without an Application at hand, so it works only after boot has
// registered it. The caller's parent is passed on to the factory.
onboarding::OnboardingFinishingController *newFinishingController(QObject *parent)
{
    return locator().get<Built>().onboarding.finishing(parent);
}

} // namespace osvara::app
