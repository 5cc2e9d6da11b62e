#include "app/app_builders.h"
#include "app/coordinator_chat_offers.h"
#include "app/profile_chat_credits.h"
#include "app/shell_notification_view.h"
#include "app/store_agent_rating_prompt.h"
#include "app/store_composer_agent_catalog.h"
#include "core/config/env.h"
#include "core/device/qent_device_info.h"
#include "core/error/error_reporter.h"
#include "core/http/http_client.h"
#include "core/locator/service_locator.h"
#include "core/logging/qent_logger.h"
#include "core/navigation/navigator_key.h"
#include "core/platform/motion_policy.h"
#include "core/platform/qent_haptics_feedback.h"
#include "core/routes/qent_navigation_service.h"
#include "core/routes/route_keys.h"
#include "core/routes/shell_intent_controller.h"
#include "core/service/qentAuth/qent_auth.h"
#include "core/socketio/client_socket_service.h"
#include "core/toast/qent_toast.h"
#include "feature/chat/controller/attachment_preview_coordinator.h"
#include "feature/chat/controller/chat_controller.h"
#include "feature/chat/controller/chat_user_scope.h"
#include "feature/chat/controller/composer_mini_app/composer_mini_app_controller.h"
#include "feature/chat/controller/model_strength/model_strength_controller.h"
#include "feature/chat/controller/page/education_journey_lessons.h"
#include "feature/chat/controller/scheduled_reply_context_provider.h"
#include "feature/chat/controller/workspace_slots.h"
#include "feature/chat/model/access/attachment_access_resolver.h"
#include "feature/chat/model/link/link_metadata_repository.h"
#include "feature/chat/model/link/link_metadata_store.h"
#include "feature/chat/model/network/message_network_service.h"
#include "feature/chat/model/upload/chat_upload_service.h"
#include "feature/chat/view/image_gallery_opener.h"
#include "feature/chat/view/link_metadata_source.h"
#include "feature/journey/journey_scope.h"
#include "feature/journey/product_education_controller.h"
#include "feature/notifications/notification_coordinator.h"
#include "feature/profile/controller/profile_scope.h"
#include "feature/scheduledTasks/controller/scheduled_run_notification_coordinator.h"
#include "feature/scheduledTasks/view/scheduled_run_report_sheet.h"
#include "feature/store/controller/agent_review_registry.h"
#include "feature/store/controller/agent_store_registration.h"
#include "feature/store/controller/mini_app_catalog_controller.h"

#include <QPointer>

namespace osvara::app {

using namespace osvara::core;

void buildChatClients(ServiceLocator &l)
{
    // The chat's REST client over the shared client.
    httpConfig();
    auto messageRepository = std::make_shared<chat::MessageNetworkRepository>(l.getShared<HttpClient>());
    l.registerSingleton(messageRepository);
    l.registerSingleton(std::make_shared<chat::MessageNetworkService>(
        QentLogger::load(QStringLiteral("MessageService")), messageRepository));

    // Link previews: the batched lookup and the store the Markdown view watches.
    httpConfig();
    auto linkRepository = std::make_shared<chat::LinkMetadataRepository>(l.getShared<HttpClient>());
    l.registerSingleton(linkRepository);
    auto linkStore = std::make_shared<chat::LinkMetadataStore>(linkRepository);
    l.registerSingleton(linkStore);
    chat::provideLinkMetadataStore(linkStore);

    // The attachment upload pipeline, built at its first use with its own storage client.
    l.registerLazySingleton<chat::ChatUploadService>([&l] {
        return std::make_shared<chat::ChatUploadService>(l.getShared<chat::MessageNetworkService>());
    });
    // Short-lived download addresses of private attachments, over the shared client.
    l.registerLazySingleton<chat::AttachmentAccessResolver>(
        [&l] { return std::make_shared<chat::AttachmentAccessResolver>(l.getShared<HttpClient>()); });
    // The attachment previews open private attachments through it, built at their first use.
    chat::AttachmentPreviewCoordinator::provideSharedResolver(
        [&l] { return &l.get<chat::AttachmentAccessResolver>(); });
}

void buildChat(ServiceLocator &l, const std::shared_ptr<QentDeviceInfo> &deviceInfo)
{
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
        services.openImagePreview = chat::openImageGallery;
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
    // The composer's agent mentions over the one catalog, and the model strength, for the whole run.
    l.registerLazySingleton<chat::ComposerMiniAppController>([&l] {
        auto catalog = l.getShared<store::MiniAppCatalogController>();
        auto service = l.getShared<store::ServiceNetworkService>();
        auto seam = std::make_shared<StoreComposerAgentCatalog>(*catalog, *service);
        return std::shared_ptr<chat::ComposerMiniAppController>(
            new chat::ComposerMiniAppController(*seam),
            [catalog, service, seam](chat::ComposerMiniAppController *c) { delete c; });
    });
    l.registerLazySingleton<chat::ModelStrengthController>([&l] {
        auto messages = l.getShared<chat::MessageNetworkService>();
        return std::shared_ptr<chat::ModelStrengthController>(
            new chat::ModelStrengthController(chat::ModelStrengthController::forApplication(
                *messages,
                [] {
                    const auto user = session::QentAuth::currentUserJson();
                    return user ? user->value(QStringLiteral("id")).toString() : QString();
                })),
            [messages](chat::ModelStrengthController *c) { delete c; });
    });
}

} // namespace osvara::app
