#include "app/inject_dependency.h"

#include "app/catalog_link_inbox.h"
#include "app/coordinator_chat_offers.h"
#include "app/journey_shell_adapter.h"
#include "app/notification_wiring.h"
#include "app/profile_chat_credits.h"
#include "app/profile_sheet_wiring.h"
#include "app/scheduled_pages.h"
#include "app/scheduled_run_wiring.h"
#include "app/shell_notification_view.h"
#include "app/store_agent_rating_prompt.h"
#include "app/store_composer_agent_catalog.h"
#include "app/store_detail_pages.h"
#include "auth/auth_network_repository.h"
#include "auth/auth_network_service.h"
#include "auth/auth_scope.h"
#include "core/analytics/osvara_analytics.h"
#include "core/async/qt_scheduler.h"
#include "core/config/env.h"
#include "core/device/qent_device_info.h"
#include "core/engine/qent_engine.h"
#include "core/error/error_reporter.h"
#include "core/events/qent_event.h"
#include "core/http/http_client.h"
#include "core/http/request_logger.h"
#include "core/interceptor/bearer_token_interceptor.h"
#include "core/interceptor/content_type_interceptor.h"
#include "core/interceptor/user_agent_interceptor.h"
#include "core/locator/service_locator.h"
#include "core/logging/qent_logger.h"
#include "core/navigation/navigator_key.h"
#include "core/navigation/route_observers.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/dbus_settings_portal.h"
#include "core/platform/desktop_motion_setting.h"
#include "core/platform/motion_policy.h"
#include "core/platform/platform_channels.h"
#include "core/platform/qent_haptics_feedback.h"
#include "core/routes/qent_navigation_service.h"
#include "core/routes/route_keys.h"
#include "core/routes/shell_intent_controller.h"
#include "core/secure/secure_storage.h"
#include "core/service/qentAuth/keychain_secure_storage.h"
#include "core/service/qentAuth/qent_auth.h"
#include "core/service/qentAuth/session_keys.h"
#include "core/socketio/client_socket_service.h"
#include "core/storage/qent_storage.h"
#include "core/toast/qent_toast.h"
#include "core/update/app_update_driver.h"
#include "core/update/app_update_service.h"
#include "core/update/update_keys.h"
#include "core/wrapper/sessionWrapper/qent_app_session.h"
#include "feature/chat/controller/attachment_preview_coordinator.h"
#include "feature/chat/controller/chat_controller.h"
#include "feature/chat/controller/chat_user_scope.h"
#include "feature/chat/controller/composer_mini_app/composer_mini_app_controller.h"
#include "feature/chat/controller/model_strength/model_strength_controller.h"
#include "feature/chat/controller/page/education_journey_lessons.h"
#include "feature/chat/controller/scheduled_reply_context_provider.h"
#include "feature/chat/controller/workspace_slots.h"
#include "feature/chat/model/access/attachment_access_resolver.h"
#include "feature/chat/model/chat_route_args.h"
#include "feature/chat/model/link/link_metadata_repository.h"
#include "feature/chat/model/link/link_metadata_store.h"
#include "feature/chat/model/network/message_network_service.h"
#include "feature/chat/model/upload/chat_upload_service.h"
#include "feature/chat/view/link_metadata_source.h"
#include "feature/home/controller/shell_scope.h"
#include "feature/journey/journey_keys.h"
#include "feature/journey/journey_scope.h"
#include "feature/journey/product_education_controller.h"
#include "feature/journey/view/journey_goal_choice_controller.h"
#include "feature/journey/view/journey_milestone_sheet_controller.h"
#include "feature/journey/view/journey_page_controller.h"
#include "feature/notifications/notification_coordinator.h"
#include "feature/onboarding/controller/onboarding_finishing_controller.h"
#include "feature/onboarding/controller/onboarding_progress_socket.h"
#include "feature/onboarding/controller/onboarding_setup_controller.h"
#include "feature/profile/controller/account_route_args.h"
#include "feature/profile/controller/profile_scope.h"
#include "feature/profile/model/profile_network_service.h"
#include "feature/scheduledTasks/controller/scheduled_run_notification_coordinator.h"
#include "feature/scheduledTasks/model/scheduled_task_details_route_args.h"
#include "feature/scheduledTasks/view/scheduled_run_report_sheet.h"
#include "feature/store/controller/agent_review_registry.h"
#include "feature/store/controller/agent_store_registration.h"
#include "feature/store/controller/catalog_link_coordinator.h"
#include "feature/store/controller/discover_controller.h"
#include "feature/store/controller/mini_app_catalog_controller.h"
#include "feature/store/model/creator_skill_detail_route_args.h"
#include "feature/store/model/service_detail_route_args.h"
#include "feature/store/view/discover_page_controller.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDateTime>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickItemGrabResult>

namespace osvara::app {

using namespace osvara::core;

namespace {
// The engine is a process-wide singleton; the locator holds it without owning it.
std::shared_ptr<QentEngine> engineHandle()
{
    return std::shared_ptr<QentEngine>(&QentEngine::instance(), [](QentEngine *) {});
}
} // namespace

home::MainShellController *
newShellController(int initialIndex, const std::optional<QVariantMap> &initialChatArgs, QObject *parent)
{
    ServiceLocator &l = locator();
    chat::ChatController *chatController = l.get<chat::ChatUserScope>().controller();
    home::MainShellController::Services s;
    s.intents = &ShellIntentController::instance();
    if (const auto user = session::QentAuth::curentUser()) {
        s.accountId = user->id;
        s.fullName = user->fullName();
        s.email = user->email.value_or(QString());
    }
    s.read = [](const QString &key) { return QentStorage::instance().readIfOpen(key); };
    s.store = [](const QString &key, const QString &value) {
        QentStorage::instance().storeIfOpen(key, value);
    };
    s.now = [] { return QDateTime::currentDateTime(); };
    s.chat = chatController;
    QPointer<chat::ChatController> chatGuard(chatController);
    s.chatSnapshot = [chatGuard] {
        return chatGuard ? home::ShellChatSnapshot::of(chatGuard->state()) : home::ShellChatSnapshot{};
    };
    s.clearMessages = [chatGuard] {
        if (chatGuard)
            chatGuard->newConversation();
    };
    s.openConversation = [chatGuard](const QString &id) {
        if (chatGuard)
            chatGuard->openConversation(id);
    };
    s.loadConversation = [chatGuard](const QString &id) -> Future<Done> {
        if (!chatGuard)
            return Future<Done>::ready(Done{});
        chatGuard->addConversation(id);
        return chatGuard->loadMessages(id, 30, false, std::nullopt, true).then(nullptr, [](const auto &) {});
    };
    s.applyReplyContext = [](const std::optional<chat::ScheduledReplyContext> &context) {
        locator().get<chat::ScheduledReplyContextProvider>().set(context);
    };
    s.createFolder = [chatGuard](const QString &name) {
        return chatGuard ? chatGuard->conversations().createConversationFolder(name)
                         : Future<bool>::ready(false);
    };
    s.workspaceSlots = &l.get<chat::WorkspaceSlots>();
    s.journey = &l.get<JourneyShellAdapter>();
    s.makeJourneyPage = [](QObject *owner) -> QObject * {
        journey::JourneyPageController::Services ps;
        ps.journey = locator().get<journey::JourneyScope>().controller();
        ps.workspace = &locator().get<chat::WorkspaceSlots>();
        auto *clock = new core::QtScheduler;
        ps.scheduler = clock;
        if (locator().isRegistered<core::MotionPolicy>())
            ps.motion = &locator().get<core::MotionPolicy>();
        ps.openInWork = [](const QString &conversationId) {
            ShellIntent intent{ShellDestination::Work,
                               QVariantMap{{QStringLiteral("conversationId"), conversationId}},
                               {},
                               {}};
            ShellIntentController::instance().dispatch(intent);
        };
        auto *page = new journey::JourneyPageController(std::move(ps), owner);
        clock->setParent(page);
        return page;
    };
    s.setCatalogLinksReady = [](bool ready) {
        if (locator().isRegistered<store::CatalogLinkCoordinator>())
            locator().get<store::CatalogLinkCoordinator>().setAppReady(ready);
    };
    s.makeDiscoverPage = [](QObject *owner) -> QObject * {
        auto *catalog = &locator().get<store::MiniAppCatalogController>();
        auto *serviceCatalog = new store::ServiceCatalogController(catalog);
        store::DiscoverController::Services ds;
        ds.catalog = catalog;
        ds.serviceCatalog = serviceCatalog;
        ds.get = [](const QString &path) { return locator().get<HttpClient>().get(path); };
        ds.userId = [] {
            const auto user = session::QentAuth::curentUser();
            return user && user->id ? *user->id : QString();
        };
        ds.now = [] { return QDateTime::currentDateTime(); };
        ds.read = [](const QString &key) { return QentStorage::instance().readIfOpen(key); };
        ds.write = [](const QString &key, const QString &value) {
            QentStorage::instance().storeIfOpen(key, value);
        };
        auto *discover = new store::DiscoverController(std::move(ds));
        auto *page = new store::DiscoverPageController(discover, owner);
        serviceCatalog->setParent(page);
        discover->setParent(page);
        return page;
    };
    s.makeScheduledPage = &newScheduledTasksPage;
    s.makeGoalChoice = [chatGuard](const QString &conversationId, const QString &title,
                                   QObject *owner) -> QObject * {
        auto reload = [chatGuard]() -> Future<bool> {
            if (!chatGuard)
                return Future<bool>::ready(false);
            return chatGuard->reloadConversations().then(nullptr, [](const Done &) { return true; });
        };
        auto *choice = new journey::JourneyGoalChoiceController(
            locator().get<journey::JourneyScope>().controller(), conversationId, title, reload, owner);
        // The shell's snack bar host says so; the dialog has already closed.
        QObject::connect(choice, &journey::JourneyGoalChoiceController::failed, choice,
                         [] { QentToast::showError(journey::keys::journeyError.toString()); });
        return choice;
    };
    s.makeMilestoneSheet = [](const journey::JourneyMilestone &milestone, QObject *owner) -> QObject * {
        journey::JourneyMilestoneSheetController::Services ms;
        ms.capture = [](QQuickItem *item, const QSize &pixels) {
            core::Promise<Expected<QImage, QString>> done;
            const QSharedPointer<QQuickItemGrabResult> grab = item->grabToImage(pixels);
            if (!grab) {
                done.resolve(core::unexpected(QStringLiteral("Celebration image is not ready")));
                return done.future();
            }
            // The result lives until it has answered; it is released once the event loop turns.
            auto keep = std::make_shared<QSharedPointer<QQuickItemGrabResult>>(grab);
            QObject::connect(grab.data(), &QQuickItemGrabResult::ready, grab.data(), [done, keep] {
                done.resolve((*keep)->image());
                QMetaObject::invokeMethod(
                    qApp, [keep] { keep->reset(); }, Qt::QueuedConnection);
            });
            return done.future();
        };
        ms.copyImage = [](const QImage &image) { QGuiApplication::clipboard()->setImage(image); };
        ms.chooseSaveFile = [](const QString &title, const QString &name) {
            auto *platform = chat::AttachmentPreviewCoordinator::instance().desktopPlatform();
            return platform ? platform->chooseSaveFile(title, name)
                            : Future<std::optional<QString>>::ready(std::nullopt);
        };
        auto *clock = new core::QtScheduler;
        ms.scheduler = clock;
        ms.reduceMotion = reducedMotion();
        auto *sheet = new journey::JourneyMilestoneSheetController(milestone, std::move(ms), owner);
        clock->setParent(sheet);
        return sheet;
    };
    s.makeProfileSheet = &newProfileSheet;
    s.checkForUpdates = []() -> Future<bool> {
        if (!locator().isRegistered<PlatformChannels>())
            return Future<bool>::ready(false);
        return locator()
            .get<PlatformChannels>()
            .invokeMethod(kUpdatesChannel, update_keys::checkForUpdatesMethod)
            .then(nullptr, [](const MethodResult &r) {
                return r.kind == MethodResult::Kind::success && r.value.typeId() == QMetaType::Bool &&
                       r.value.toBool();
            });
    };
    auto *shell = new home::MainShellController(std::move(s), initialIndex, initialChatArgs, parent);
    if (chatController) {
        QObject::connect(chatController, &chat::ChatController::stateChanged, shell, [shell, chatGuard] {
            if (chatGuard)
                shell->chatStateChanged(home::ShellChatSnapshot::of(chatGuard->state()));
        });
    }
    return shell;
}

onboarding::OnboardingFinishingController *newFinishingController(QObject *parent)
{
    ServiceLocator &l = locator();
    auto *scheduler = new core::QtScheduler;
    auto confirms = []() -> Future<bool> {
        if (!locator().isRegistered<profile::ProfileScope>())
            return Future<bool>::ready(false);
        QPointer<profile::GetProfileController> profile =
            locator().get<profile::ProfileScope>().profileController();
        return profile->refreshUser().then(nullptr, [profile](const Done &) {
            return profile && profile->state().user && profile->state().user->onboardingCompleted;
        });
    };
    auto support = [] {
        if (locator().isRegistered<QentNavigationService>())
            (void)locator().get<QentNavigationService>().to(routes::contactSupport);
    };
    auto services = onboarding::OnboardingFinishingController::overProfile(
        l.isRegistered<profile::ProfileNetworkService>() ? l.getShared<profile::ProfileNetworkService>()
                                                         : nullptr,
        std::move(confirms), std::move(support), scheduler);
    services.reducedMotion = reducedMotion();
    auto *controller = new onboarding::OnboardingFinishingController(std::move(services), parent);
    // The clock goes with the page it serves.
    scheduler->setParent(controller);
    controller->followApplicationLifecycle();
    return controller;
}

bool reducedMotion()
{
    return locator().isRegistered<MotionPolicy>() && locator().get<MotionPolicy>().reducedMotion();
}

void injectDependency()
{
    ServiceLocator &l = locator();
    // The desktop's wish for no animations, read now and followed from here on.
    auto motion = std::make_shared<MotionPolicy>();
    l.registerSingleton(motion);
    DesktopMotionSetting::Services motionSetting;
    motionSetting.policy = motion.get();
    motionSetting.portal = std::make_shared<DBusSettingsPortal>(QDBusConnection::sessionBus());
    motionSetting.userOverride = DesktopMotionSetting::environmentOverride();
    auto desktopMotion = std::make_shared<DesktopMotionSetting>(std::move(motionSetting));
    desktopMotion->start();
    l.registerSingleton(desktopMotion);
    auto navigatorKey = std::make_shared<NavigatorKey>();
    l.registerSingleton(navigatorKey);
    // Who follows the root navigator's pages; the notifications first.
    auto routeObservers = std::make_shared<RouteObservers>();
    l.registerSingleton(routeObservers);
    navigatorKey->setObservers(routeObservers.get());
    observeRoutesForNotifications(*routeObservers);
    observeRoutesForScheduledRuns(*routeObservers);
    l.registerLazySingleton<QentNavigationService>(
        [navigatorKey] { return std::make_shared<QentNavigationService>(*navigatorKey); });
    l.registerSingleton(engineHandle());
    l.registerLazySingleton<QentHapticsFeedback>([] { return std::make_shared<QentHapticsFeedback>(); });
    l.registerLazySingleton<AppUpdateService>([] { return std::make_shared<AppUpdateService>(); });
    // The system keychain behind the session's secrets.
    auto keychain = std::make_shared<session::KeychainSecureStorage>(session::kKeychainService);
    l.registerSingleton<SecureStorage>(keychain);
    session::QentAuth::setSecureStorage(keychain);
    // Sign-in and sign-out tell the analytics queue who is signed in.
    session::QentAuth::setAnalyticsHooks(
        {[](const QString &userId) { OsvaraAnalytics::identify(userId); }, [] { OsvaraAnalytics::flush(); },
         [] { OsvaraAnalytics::clearIdentity(); },
         [](const QString &name, const QVariantMap &parameters, bool includeFlow) {
             OsvaraAnalytics::track(name, parameters, includeFlow);
         }});
    l.registerSingleton(std::make_shared<session::ContentTypeInterceptor>());
    l.registerSingleton(std::make_shared<session::BearerTokenInterceptor>());
    l.registerSingleton(std::make_shared<session::UserAgentInterceptor>());
    // The gateway client; its failed requests go to the error reporter start-up registered.
    l.registerLazySingleton<session::ClientSocketService>([] {
        auto reporter = locator().isRegistered<ErrorReporter>() ? locator().getShared<ErrorReporter>()
                                                                : std::shared_ptr<ErrorReporter>();
        return std::make_shared<session::ClientSocketService>(session::socketFailuresThrough(reporter));
    });
    l.registerSingleton(std::make_shared<RequestLogger>(false));
    l.registerSingleton(std::make_shared<HttpClient>());
    // The device information's holder; start-up fills it, the device headers read it.
    auto deviceInfo = std::make_shared<QentDeviceInfo>();
    l.registerSingleton(deviceInfo);
    session::QentAuth::setDeviceInfo(deviceInfo);
    // The forced-update check: the running version from the device information.
    l.registerLazySingleton<AppUpdateDriver>([deviceInfo] {
        auto service = locator().getShared<AppUpdateService>();
        return std::make_shared<AppUpdateDriver>([deviceInfo] { return deviceInfo->appVersion(); },
                                                 [service]() -> AppUpdateService & { return *service; });
    });
    httpConfig();
    l.registerSingleton(std::make_shared<auth::AuthNetworkRepository>(httpConfig()));
    l.registerSingleton(
        std::make_shared<auth::AuthNetworkService>(l.getShared<auth::AuthNetworkRepository>()));
    // The sign-in controllers live as long as the process; built at their first use.
    l.registerLazySingleton<auth::AuthScope>(
        [] { return std::make_shared<auth::AuthScope>(locator().getShared<auth::AuthNetworkService>()); });

    // The route table opens the signed-in shell for a signed-in user and steers a shell on
    // screen through the process's shell intents.
    RouteGenerator::hooks().isLoggedIn = [] { return session::QentAuth::isLoggeIn(); };
    ShellIntentController::instance().installRouteHooks(RouteGenerator::hooks());

    // What logout asks of the other areas.
    session::LogoutParticipants logout;
    logout.clearJourney = [] { locator().get<journey::JourneyScope>().clear(); };
    logout.invalidateUserScope = [] {
        locator().get<chat::ChatUserScope>().release();
        locator().get<chat::WorkspaceSlots>().reset();
        locator().get<profile::ProfileScope>().endUserScope();
        // The lessons are the application's: they stay, back at rest for the next user.
        locator().get<journey::ProductEducationController>().invalidateUserScope();
        locator().get<store::AgentReviewRegistry>().clear();
        locator().get<chat::ModelStrengthController>().invalidateUserScope();
    };
    logout.disconnectSocket = [] { return locator().get<session::ClientSocketService>().disconnect(); };
    logout.clearAllTo = [](const QString &route) {
        locator().get<auth::AuthScope>().navigator()->clearAllTo(route);
    };
    logout.disableNotificationRegistration = [] {
        return locator().get<notifications::NotificationCoordinator>().disableRegistration().then(
            nullptr, [](const std::optional<QString> &) { return Done{}; });
    };
    session::QentAppSession::setParticipants(std::move(logout));

    // The chat's REST client over the shared client.
    httpConfig();
    auto messageRepository = std::make_shared<chat::MessageNetworkRepository>(l.getShared<HttpClient>());
    l.registerSingleton(messageRepository);
    l.registerSingleton(std::make_shared<chat::MessageNetworkService>(
        QentLogger::load(QStringLiteral("MessageService")), messageRepository));

    // The profile REST client, and the profile and credit controllers for the life of the process.
    httpConfig();
    auto profileRepository = std::make_shared<profile::ProfileNetworkRepository>(l.getShared<HttpClient>());
    l.registerSingleton(profileRepository);
    l.registerSingleton(std::make_shared<profile::ProfileNetworkService>(
        QentLogger::load(QStringLiteral("ProfileNetworkService")), profileRepository));
    l.registerLazySingleton<profile::ProfileScope>([] {
        return std::make_shared<profile::ProfileScope>(locator().getShared<chat::MessageNetworkService>(),
                                                       locator().getShared<profile::ProfileNetworkService>(),
                                                       [] { return session::QentAuth::curentUser(); });
    });
    RouteGenerator::hooks().isAccountRouteArgs = &profile::AccountRouteArgs::isAccountRouteArgs;
    RouteGenerator::hooks().profileController = []() -> QObject * {
        return locator().get<profile::ProfileScope>().profileController();
    };
    registerProfilePages();

    // Link previews: the batched lookup and the store the Markdown view watches.
    httpConfig();
    auto linkRepository = std::make_shared<chat::LinkMetadataRepository>(l.getShared<HttpClient>());
    l.registerSingleton(linkRepository);
    auto linkStore = std::make_shared<chat::LinkMetadataStore>(linkRepository);
    l.registerSingleton(linkStore);
    chat::provideLinkMetadataStore(linkStore);

    // The attachment upload pipeline, built at its first use with its own storage client.
    l.registerLazySingleton<chat::ChatUploadService>([] {
        return std::make_shared<chat::ChatUploadService>(locator().getShared<chat::MessageNetworkService>());
    });
    // Short-lived download addresses of private attachments, over the shared client.
    l.registerLazySingleton<chat::AttachmentAccessResolver>(
        [] { return std::make_shared<chat::AttachmentAccessResolver>(locator().getShared<HttpClient>()); });
    // The attachment previews open private attachments through it, built at their first use.
    chat::AttachmentPreviewCoordinator::provideSharedResolver(
        [] { return &locator().get<chat::AttachmentAccessResolver>(); });
    // The notifications: REST client and coordinator.
    httpConfig();
    registerNotifications(l, deviceInfo);
    registerScheduledRuns(l);
    // The values the shell, the chat page, the composer and onboarding hand to each other.
    l.registerSingleton(std::make_shared<chat::WorkspaceSlots>());
    // The scheduled run the composer answers, set by the pages that open one.
    l.registerSingleton(std::make_shared<chat::ScheduledReplyContextProvider>());
    // The chat runtime: built when the signed-in page first needs it, released at logout.
    l.registerSingleton(std::make_shared<chat::ChatUserScope>([deviceInfo] {
        chat::ChatController::Services services;
        auto messages = locator().getShared<chat::MessageNetworkService>();
        auto socket = locator().getShared<session::ClientSocketService>();
        auto uploads = locator().getShared<chat::ChatUploadService>();
        services.messages = messages.get();
        services.socket = socket.get();
        services.uploads = uploads.get();
        services.previews = &chat::AttachmentPreviewCoordinator::instance();
        auto workspace = locator().getShared<chat::WorkspaceSlots>();
        auto reply = locator().getShared<chat::ScheduledReplyContextProvider>();
        services.keepAlive = {messages, socket, uploads, workspace, reply};
        services.composer.workspace = workspace.get();
        services.composer.replyContext = reply.get();
        services.composer.haptics = &locator().get<QentHapticsFeedback>();
        auto mentions = locator().getShared<chat::ComposerMiniAppController>();
        auto strength = locator().getShared<chat::ModelStrengthController>();
        auto education = locator().getShared<journey::ProductEducationController>();
        services.keepAlive.push_back(mentions);
        services.keepAlive.push_back(strength);
        services.keepAlive.push_back(education);
        services.composer.education = education.get();
        services.history.chooseJourneyGoal = [](const QString &conversationId, const QString &title) {
            locator().get<chat::WorkspaceSlots>().requestGoalChoice(conversationId, title);
        };
        services.history.journeyEnabled = [] {
            const auto &snapshot = locator().get<journey::JourneyScope>().controller()->state().snapshot;
            return snapshot && snapshot->enabled;
        };
        services.composer.mentions = mentions.get();
        services.composer.modelStrength = strength.get();
        services.composer.openAgentDetail = [](const QString &packId) {
            return locator().get<QentNavigationService>().toWithParameters(
                QStringLiteral("/service-detail"), QVariantMap{{QStringLiteral("packId"), packId}});
        };
        services.composer.browseAgents = [] {
            ShellIntentController::instance().dispatch(
                ShellIntentController::bare(ShellDestination::Discover));
        };
        services.composer.openScheduledTasks = [] {
            (void)locator().get<QentNavigationService>().to(QStringLiteral("/scheduled-tasks"));
        };
        if (locator().isRegistered<ErrorReporter>())
            services.composer.reportUploadFailure = [](const chat::ChatUploadException &e) {
                ReportedError r = ReportedError::plain(QStringLiteral("ChatUploadException"), e.message);
                r.reportable = true;
                r.tags = e.sentryTags();
                r.extra = e.sentryExtra();
                r.fingerprint = e.sentryFingerprint();
                locator().get<ErrorReporter>().report(r);
            };
        services.address = Constant::host();
        services.token = [] { return session::QentAuth::token(); };
        services.refreshToken = [] { return session::QentAuth::refreshAccessToken(Constant::host()); };
        services.deviceId = [deviceInfo]() -> std::optional<QString> {
            const auto &info = deviceInfo->information;
            if (!info || !info->device.deviceId)
                return std::nullopt;
            const QString id = info->device.deviceId->trimmed();
            return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
        };
        services.userId = []() -> QString {
            const auto user = session::QentAuth::currentUserJson();
            return user ? user->value(QStringLiteral("id")).toString() : QString();
        };
        auto coordinator = locator().getShared<notifications::NotificationCoordinator>();
        services.clearDeliveredEvent = [coordinator](const QString &key) {
            return coordinator->clearDeliveredEvent(key);
        };
        services.conversationIdentified = [coordinator](const QString &localId, const QString &serverId) {
            coordinator->aliasChatConversation(localId, serverId);
        };
        services.reducedMotion = reducedMotion();
        auto controller = std::make_shared<chat::ChatController>(services);
        // The page's own services: the profile and balance of the profile controllers, the
        // application's lessons, the rating prompt over the store's reviews, the notifications' chat
        // surface and seen reports.
        chat::ChatPageServices page;
        page.profile = std::make_shared<ProfileChatCredits>(locator().get<profile::ProfileScope>());
        page.lessons = std::shared_ptr<chat::ChatJourneyLessons>(
            new chat::EducationJourneyLessons(
                *education, [] { locator().get<journey::JourneyScope>().controller()->load(); }),
            [education](chat::ChatJourneyLessons *lessons) { delete lessons; });
        page.rating =
            std::make_shared<StoreAgentRatingPrompt>(locator().getShared<store::AgentReviewRegistry>());
        page.workspace = &locator().get<chat::WorkspaceSlots>();
        page.reducedMotion = services.reducedMotion;
        page.motion = locator().isRegistered<MotionPolicy>() ? &locator().get<MotionPolicy>() : nullptr;
        page.surfaces.updateChatSurface = [coordinator](const QString &conversationId, const QString &route,
                                                        const QString &owner, bool visible) {
            // The chat page lives in the signed-in shell, the root navigator's "/home" page.
            (void)route;
            coordinator->updateChatSurface(conversationId, routes::home, owner, visible);
        };
        page.surfaces.clearChatSurface = [coordinator](const QString &owner) {
            coordinator->clearChatSurface(owner);
        };
        page.surfaces.markAssistantMessageVisible = [coordinator](const QString &conversationId,
                                                                  const QString &id) {
            coordinator->markAssistantMessageVisible(conversationId, id);
        };
        page.surfaces.markAssistantMarkerVisible = [coordinator](const QString &conversationId,
                                                                 const QString &id) {
            coordinator->markAssistantMarkerVisible(conversationId, id);
        };
        // The permission offers after onboarding and under a slow answer.
        page.notificationOffers =
            std::make_shared<CoordinatorChatOffers>(coordinator, shellNotificationRoot());
        // Runs that end reload the conversation list; a result opens its run's report (which marks
        // the run viewed); a mention opens the agent's page.
        page.replyContext = reply.get();
        page.scheduledRuns = locator().getShared<scheduled::ScheduledRunNotificationCoordinator>();
        page.openRunReport = [messages, coordinator](const chat::ScheduledTaskRun &run) {
            scheduled::ScheduledRunReport::Services report;
            report.controller = std::make_shared<scheduled::ScheduledTasksController>(
                std::make_shared<scheduled::MessageNetworkScheduledTasks>(messages),
                [coordinator](const QString &key) { return coordinator->clearDeliveredEvent(key); });
            report.navigate = [](const QString &route, const QVariant &argument) {
                static_cast<void>(locator().get<QentNavigationService>().toWithParameters(route, argument));
            };
            report.showSnackBar = [](const QString &text) { QentToast::showError(text); };
            static_cast<void>(scheduled::ScheduledRunReportSheet::show(
                locator().get<NavigatorKey>().navigator(), run, report));
        };
        page.navigate = [](const QString &route, const QVariant &argument) {
            static_cast<void>(locator().get<QentNavigationService>().toWithParameters(route, argument));
        };
        controller->page()->setServices(page);
        return controller;
    }));

    // The setup's state for the rest of the process once the setup first asks for it; its progress
    // comes over the application's realtime connection.
    l.registerLazySingleton<onboarding::OnboardingSetupController>([deviceInfo] {
        auto socket = locator().getShared<session::ClientSocketService>();
        auto port = std::make_shared<onboarding::ClientSocketProgressSocket>(*socket);
        onboarding::OnboardingSetupController::Services s;
        s.profile = locator().getShared<profile::ProfileNetworkService>();
        s.socket = port.get();
        s.token = [] { return session::QentAuth::token(); };
        s.refreshToken = [] { return session::QentAuth::refreshAccessToken(Constant::host()); };
        s.deviceId = [deviceInfo]() -> std::optional<QString> {
            const auto &info = deviceInfo->information;
            if (!info || !info->device.deviceId)
                return std::nullopt;
            return info->device.deviceId->trimmed();
        };
        s.address = Constant::host();
        // The port and the socket outlive the controller.
        return std::shared_ptr<onboarding::OnboardingSetupController>(
            new onboarding::OnboardingSetupController(std::move(s)),
            [port, socket](onboarding::OnboardingSetupController *c) { delete c; });
    });

    // The agent store's client and the application's one agent catalog; "/service-detail" opens a pack id.
    httpConfig();
    store::registerAgentStore(l);
    // The one coordinator of catalog links: the host's inbox, the root navigator, key-value storage.
    l.registerLazySingleton<store::CatalogLinkCoordinator>([] {
        store::CatalogLinkCoordinator::Services cs;
        CatalogLinkInbox *inbox = &CatalogLinkInbox::instance();
        cs.subscribe = [inbox](std::function<void(const QString &)> onLink) -> std::function<void()> {
            const auto connection = QObject::connect(inbox, &CatalogLinkInbox::linkArrived, inbox, onLink);
            return [connection] { QObject::disconnect(connection); };
        };
        cs.launchLink = [inbox] {
            const QString link = inbox->launchLink();
            return Future<std::optional<QString>>::ready(link.isEmpty() ? std::nullopt
                                                                        : std::optional<QString>(link));
        };
        // No platform service of this desktop answers the channel; its failure is ignored.
        cs.installReferrer = []() -> Future<Expected<QVariantMap, QString>> {
            if (!locator().isRegistered<PlatformChannels>())
                return Future<Expected<QVariantMap, QString>>::ready(
                    core::unexpected(QStringLiteral("The install referrer is not available")));
            return locator()
                .get<PlatformChannels>()
                .invokeMethod(QStringLiteral("osvara/catalog_install_referrer"), QStringLiteral("get"))
                .then(nullptr, [](const MethodResult &r) -> Expected<QVariantMap, QString> {
                    if (r.kind != MethodResult::Kind::success || r.value.typeId() != QMetaType::QVariantMap)
                        return core::unexpected(QStringLiteral("The install referrer is not available"));
                    return r.value.toMap();
                });
        };
        cs.hasNavigator = [] {
            return locator().isRegistered<NavigatorKey>() &&
                   locator().get<NavigatorKey>().navigator() != nullptr;
        };
        cs.push = [](const QString &route, const QVariant &argument) {
            QentNavigationService navigation(locator().get<NavigatorKey>());
            return navigation.toWithParameters(route, argument).has_value();
        };
        cs.read = [](const QString &key) { return QentStorage::instance().readIfOpen(key); };
        cs.write = [](const QString &key, const QString &value) {
            QentStorage::instance().storeIfOpen(key, value);
        };
        cs.remove = [](const QString &key) {
            // A closed store keeps the link; it is opened again at the next readiness.
            try {
                QentStorage::instance().deleteKey(key);
            } catch (const QentStorageException &) {
            }
        };
        cs.webHost = Env::webHost();
        auto *clock = new core::QtScheduler;
        cs.scheduler = clock;
        auto coordinator = std::make_shared<store::CatalogLinkCoordinator>(std::move(cs));
        clock->setParent(coordinator.get());
        return coordinator;
    });
    registerStoreDetailPages();
    // The composer's agent mentions over the one catalog, and the model strength, for the whole run.
    l.registerLazySingleton<chat::ComposerMiniAppController>([] {
        auto catalog = locator().getShared<store::MiniAppCatalogController>();
        auto service = locator().getShared<store::ServiceNetworkService>();
        auto seam = std::make_shared<StoreComposerAgentCatalog>(*catalog, *service);
        return std::shared_ptr<chat::ComposerMiniAppController>(
            new chat::ComposerMiniAppController(*seam),
            [catalog, service, seam](chat::ComposerMiniAppController *c) { delete c; });
    });
    // The in-app lessons for the whole run, over the profile REST client and key-value storage.
    // The signed-in user's journey, one controller per user id, its summary cached per user.
    l.registerLazySingleton<journey::JourneyScope>([] {
        journey::JourneyScope::Services js;
        js.userId = []() -> std::optional<QString> {
            if (locator().isRegistered<profile::ProfileScope>()) {
                const auto &user = locator().get<profile::ProfileScope>().profileController()->state().user;
                if (user && user->id && !user->id->trimmed().isEmpty())
                    return user->id;
            }
            if (const auto user = session::QentAuth::curentUser())
                return user->id;
            return std::nullopt;
        };
        js.make = [](const std::optional<QString> &userId) {
            journey::JourneyController::Services cs;
            cs.repository = std::make_shared<journey::JourneyRepository>(locator().getShared<HttpClient>());
            cs.userId = userId;
            if (userId)
                cs.cache.emplace(*userId, journey::JourneyCacheStore::Storage::app());
            cs.isCurrentUser = [](const QString &id) {
                const auto user = session::QentAuth::curentUser();
                return user && user->id && user->id->trimmed() == id;
            };
            cs.lifecycle = &AppLifecycle::instance();
            return std::make_unique<journey::JourneyController>(std::move(cs));
        };
        return std::make_shared<journey::JourneyScope>(std::move(js));
    });
    l.registerLazySingleton<JourneyShellAdapter>(
        [] { return std::make_shared<JourneyShellAdapter>(locator().get<journey::JourneyScope>()); });
    l.registerLazySingleton<journey::ProductEducationController>([] {
        return std::make_shared<journey::ProductEducationController>(
            locator().getShared<profile::ProfileNetworkService>(),
            journey::ProductEducationStore(journey::ProductEducationStore::Storage::app()));
    });
    l.registerLazySingleton<chat::ModelStrengthController>([] {
        auto messages = locator().getShared<chat::MessageNetworkService>();
        return std::shared_ptr<chat::ModelStrengthController>(
            new chat::ModelStrengthController(chat::ModelStrengthController::forApplication(
                *messages,
                [] {
                    const auto user = session::QentAuth::currentUserJson();
                    return user ? user->value(QStringLiteral("id")).toString() : QString();
                })),
            [messages](chat::ModelStrengthController *c) { delete c; });
    });
    RouteGenerator::hooks().scheduledTaskDetails =
        [](const QVariant &arguments) -> std::optional<QVariantMap> {
        const auto args = scheduled::ScheduledTaskDetailsRouteArgs::fromObject(arguments);
        return args ? std::optional<QVariantMap>(args->toMap()) : std::nullopt;
    };
    RouteGenerator::hooks().scheduledTaskDetailsController = &newScheduledTaskDetails;
    RouteGenerator::hooks().serviceDetailPackId = [](const QVariant &arguments) -> std::optional<QString> {
        const auto args = store::ServiceDetailRouteArgs::fromObject(arguments);
        return args ? std::optional<QString>(args->packId()) : std::nullopt;
    };
    RouteGenerator::hooks().creatorSkillDetail = &store::CreatorSkillDetailRouteArgs::read;
    // Each signed-in shell page gets its controller over the user's chat.
    l.registerSingleton(std::make_shared<home::ShellScope>(&newShellController));

    // The events and their listeners; the cache sync reads the keychain when one is registered.
    QentEventBus::instance().registerDefaults(l.isRegistered<SecureStorage>() ? l.getShared<SecureStorage>()
                                                                              : nullptr);
    // Scheduled runs that end are heard from the start, before the first frame.
    bindScheduledRuns();
}

HttpClient &httpConfig()
{
    ServiceLocator &l = locator();
    HttpClient &client = l.get<HttpClient>();
    client.addInterceptor(l.getShared<RequestLogger>());
    client.addInterceptor(l.getShared<session::ContentTypeInterceptor>());
    client.addInterceptor(l.getShared<session::BearerTokenInterceptor>());
    client.addInterceptor(l.getShared<session::UserAgentInterceptor>());
    client.setBaseUrl(Constant::host());
    client.setTimeouts(80000, 80000, 80000);
    return client;
}

} // namespace osvara::app
