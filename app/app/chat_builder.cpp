/*
 * Assembles the chat in two stages and wires it to the other areas. buildChatClients makes the
 * network, preview and attachment services and returns them; buildChat later registers the agent
 * mentions, the model strength and the user scope, which calls newChatRuntime when a runtime is
 * needed. newChatRuntime gathers bare pointers, shared owners and callbacks into one set for the
 * ChatController and a second set for its page. Several services stay behind lazy entries until
 * their first use, and lambdas that need one of these objects capture a shared pointer or a copy,
 * because they run after the building function has returned.
 */
#include "app/app_builders.h"
#include "app/coordinator_chat_offers.h"
#include "app/late_navigation.h"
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

// Messages, uploads, access, workspace and reply go both to the locator and into the returned
// struct, as the same objects. The two repositories and the link store are registered but not
// returned. buildChat copies areas.chat into its lambdas, so these clients have to be in place
// there before it runs.
ChatClients buildChatClients(ServiceLocator &l, const Session &session)
{
    ChatClients built;
    // The chat's REST client over the shared client.
    auto messageRepository = std::make_shared<chat::MessageNetworkRepository>(session.http);
    l.registerSingleton(messageRepository);
    built.messages = std::make_shared<chat::MessageNetworkService>(
        QentLogger::load(QStringLiteral("MessageService")), messageRepository);
    l.registerSingleton(built.messages);

    // Link previews: the batched lookup and the store the Markdown view watches.
    auto linkRepository = std::make_shared<chat::LinkMetadataRepository>(session.http);
    l.registerSingleton(linkRepository);
    auto linkStore = std::make_shared<chat::LinkMetadataStore>(linkRepository);
    l.registerSingleton(linkStore);
    chat::provideLinkMetadataStore(linkStore);

    // The attachment upload pipeline, built at its first use with its own storage client.
    built.uploads = registerLazy<chat::ChatUploadService>(
        l, [messages = built.messages] { return std::make_shared<chat::ChatUploadService>(messages); });
    // Short-lived download addresses of private attachments, over the shared client.
    built.access = registerLazy<chat::AttachmentAccessResolver>(
        l, [http = session.http] { return std::make_shared<chat::AttachmentAccessResolver>(http); });
    // The attachment previews open private attachments through it, built at their first use.
    chat::AttachmentPreviewCoordinator::provideSharedResolver(
        [access = built.access] { return &access->get(); });

    // The values the shell, the chat page, the composer and onboarding hand to each other.
    built.workspace = std::make_shared<chat::WorkspaceSlots>();
    l.registerSingleton(built.workspace);
    // The scheduled run the composer answers, set by the pages that open one.
    built.reply = std::make_shared<chat::ScheduledReplyContextProvider>();
    l.registerSingleton(built.reply);
    return built;
}

namespace {

// The signed-in user's chat runtime with its page's services, over what the areas built.
std::shared_ptr<chat::ChatController>
newChatRuntime(const Areas &areas, const Lazy<chat::ComposerMiniAppController> &mentionsLater,
               const Lazy<chat::ModelStrengthController> &strengthLater)
{
    chat::ChatController::Services services;
    auto messages = areas.chat.messages;
    // Asking a lazy entry for shared() builds it if nothing has used it yet, so creating the
    // runtime also creates the upload service here and the mentions and model strength below.
    auto socket = areas.session.socket->shared();
    auto uploads = areas.chat.uploads->shared();
    // These members are bare pointers, so each one's shared owner must also go into keepAlive. A
    // service added here without its owner could be destroyed while the controller still uses it.
    services.messages = messages.get();
    services.socket = socket.get();
    services.uploads = uploads.get();
    services.previews = &chat::AttachmentPreviewCoordinator::instance();
    services.openImagePreview = chat::openImageGallery;
    auto workspace = areas.chat.workspace;
    auto reply = areas.chat.reply;
    services.keepAlive = {messages, socket, uploads, workspace, reply};
    services.composer.workspace = workspace.get();
    services.composer.replyContext = reply.get();
    auto haptics = areas.platform.haptics->shared();
    services.keepAlive.push_back(haptics);
    services.composer.haptics = haptics.get();
    auto mentions = mentionsLater->shared();
    auto strength = strengthLater->shared();
    auto education = areas.journey.education->shared();
    services.keepAlive.push_back(mentions);
    services.keepAlive.push_back(strength);
    services.keepAlive.push_back(education);
    services.composer.education = education.get();
    services.history.chooseJourneyGoal = [workspace](const QString &conversationId, const QString &title) {
        workspace->requestGoalChoice(conversationId, title);
    };
    // Evaluated at each call, so the answer follows the journey state. Until there is a snapshot
    // it is false, the same as for a snapshot whose enabled flag is off.
    services.history.journeyEnabled = [journeys = areas.journey.scope] {
        const auto &snapshot = journeys->get().controller()->state().snapshot;
        return snapshot && snapshot->enabled;
    };
    services.composer.mentions = mentions.get();
    services.composer.modelStrength = strength.get();
    const LateNavigation navigation = areas.platform.navigation;
    services.composer.openAgentDetail = [navigation](const QString &packId) {
        return navigation.toWithParameters(QStringLiteral("/service-detail"),
                                           QVariantMap{{QStringLiteral("packId"), packId}});
    };
    services.composer.browseAgents = [] {
        ShellIntentController::instance().dispatch(ShellIntentController::bare(ShellDestination::Discover));
    };
    services.composer.openScheduledTasks = [navigation] {
        (void)navigation.to(QStringLiteral("/scheduled-tasks"));
    };
    // Without a reporter the callback stays empty, so code that calls reportUploadFailure has to
    // test it first.
    if (const std::shared_ptr<ErrorReporter> reporter = areas.session.reporter)
        services.composer.reportUploadFailure = [reporter](const chat::ChatUploadException &e) {
            ReportedError r = ReportedError::plain(QStringLiteral("ChatUploadException"), e.message);
            r.reportable = true;
            r.tags = e.sentryTags();
            r.extra = e.sentryExtra();
            r.fingerprint = e.sentryFingerprint();
            reporter->report(r);
        };
    // The address is read once, as the runtime is built, while the token, the refresh and the ids
    // below are callbacks that ask again at each call. A token renewed during the session is
    // therefore picked up without rebuilding the runtime.
    services.address = Constant::host();
    services.token = [] { return session::QentAuth::token(); };
    services.refreshToken = [] { return session::QentAuth::refreshAccessToken(Constant::host()); };
    // Gives an id only when the device information is present and its id holds more than white
    // space: "  d42 " becomes "d42", while "   " and a missing id both give nullopt. Reading
    // through deviceInfo at each call lets an id that arrives late be used.
    services.deviceId = [deviceInfo = areas.session.deviceInfo]() -> std::optional<QString> {
        const auto &info = deviceInfo->information;
        if (!info || !info->device.deviceId)
            return std::nullopt;
        const QString id = info->device.deviceId->trimmed();
        return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    };
    // With nobody signed in this yields an empty string, so callers must treat empty as no user
    // and not as an id.
    services.userId = []() -> QString {
        const auto user = session::QentAuth::currentUserJson();
        return user ? user->value(QStringLiteral("id")).toString() : QString();
    };
    // Taken once as a shared pointer and captured by value in the callbacks below, so the
    // coordinator stays alive as long as one of them does, even without an entry in keepAlive.
    auto coordinator = areas.notifications.coordinator->shared();
    services.clearDeliveredEvent = [coordinator](const QString &key) {
        return coordinator->clearDeliveredEvent(key);
    };
    services.conversationIdentified = [coordinator](const QString &localId, const QString &serverId) {
        coordinator->aliasChatConversation(localId, serverId);
    };
    // Bare and without an entry in keepAlive, so the platform area's motion policy has to outlive
    // the runtime and its page.
    MotionPolicy *motion = areas.platform.motion.get();
    services.reducedMotion = reducedMotion(motion);
    // Everything in services must be set by this point. It is passed without a move because
    // page.reducedMotion is copied from it further down.
    auto controller = std::make_shared<chat::ChatController>(services);
    // The page's own services: the profile and balance of the profile controllers, the
    // application's lessons, the rating prompt over the store's reviews, the notifications' chat
    // surface and seen reports.
    chat::ChatPageServices page;
    page.profile = std::make_shared<ProfileChatCredits>(areas.profile.scope->get());
    // The lessons object is given the education controller itself, not its shared pointer. The
    // custom deleter captures that pointer, which keeps the controller alive until the lessons
    // have been deleted; a plain make_shared would lose this tie.
    page.lessons = std::shared_ptr<chat::ChatJourneyLessons>(
        new chat::EducationJourneyLessons(
            *education, [journeys = areas.journey.scope] { journeys->get().controller()->load(); }),
        [education](chat::ChatJourneyLessons *lessons) { delete lessons; });
    page.rating = std::make_shared<StoreAgentRatingPrompt>(areas.store.reviews);
    page.workspace = workspace.get();
    page.reducedMotion = services.reducedMotion;
    page.motion = motion;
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
        std::make_shared<CoordinatorChatOffers>(coordinator, shellNotificationRoot(areas));
    // Runs that end reload the conversation list; a result opens its run's report (which marks
    // the run viewed); a mention opens the agent's page.
    page.replyContext = reply.get();
    page.scheduledRuns = areas.scheduled.runs;
    // Each opened report gets a new tasks controller over the shared message client, with a
    // callback that clears a delivered event by its key. The navigator is fetched through
    // navigatorKey at the time of opening, not when the runtime is built.
    page.openRunReport = [messages, coordinator, navigation,
                          navigatorKey = areas.platform.navigatorKey](const chat::ScheduledTaskRun &run) {
        scheduled::ScheduledRunReport::Services report;
        report.controller = std::make_shared<scheduled::ScheduledTasksController>(
            std::make_shared<scheduled::MessageNetworkScheduledTasks>(messages),
            [coordinator](const QString &key) { return coordinator->clearDeliveredEvent(key); });
        report.navigate = [navigation](const QString &route, const QVariant &argument) {
            static_cast<void>(navigation.toWithParameters(route, argument));
        };
        report.showSnackBar = [](const QString &text) { QentToast::showError(text); };
        static_cast<void>(scheduled::ScheduledRunReportSheet::show(navigatorKey->navigator(), run, report));
    };
    page.navigate = [navigation](const QString &route, const QVariant &argument) {
        static_cast<void>(navigation.toWithParameters(route, argument));
    };
    controller->page()->setServices(page);
    return controller;
}

} // namespace

// Registers three entries without building what they stand for: the lambdas run when the mentions,
// the strength or the user's runtime is asked for. They copy what they need out of areas now, so
// the session, store, chat, journey, profile, notifications, scheduled and platform parts must be
// filled in before this call; later assignments to areas are not seen.
Chat buildChat(ServiceLocator &l, const Areas &areas)
{
    Chat built;
    // The composer's agent mentions over the one catalog, and the model strength, for the whole run.
    built.mentions = registerLazy<chat::ComposerMiniAppController>(
        l, [catalogLater = areas.store.catalog, service = areas.store.service] {
            auto catalog = catalogLater->shared();
            auto seam = std::make_shared<StoreComposerAgentCatalog>(*catalog, *service);
            // The controller is given the seam itself, and the seam the catalog and the service,
            // so none of them receives a shared pointer. The deleter's captures own all three,
            // which keeps them alive until delete c has finished.
            return std::shared_ptr<chat::ComposerMiniAppController>(
                new chat::ComposerMiniAppController(*seam),
                [catalog, service, seam](chat::ComposerMiniAppController *c) { delete c; });
        });
    built.strength = registerLazy<chat::ModelStrengthController>(l, [messages = areas.chat.messages] {
        return std::shared_ptr<chat::ModelStrengthController>(
            new chat::ModelStrengthController(chat::ModelStrengthController::forApplication(
                *messages,
                [] {
                    const auto user = session::QentAuth::currentUserJson();
                    return user ? user->value(QStringLiteral("id")).toString() : QString();
                })),
            [messages](chat::ModelStrengthController *c) { delete c; });
    });
    // The chat runtime: built when the signed-in page first needs it, released at logout.
    built.scope =
        std::make_shared<chat::ChatUserScope>([areas, mentions = built.mentions, strength = built.strength] {
            // Runs for each runtime the scope creates, so after a logout the next sign-in gets a
            // new controller around the same mentions and strength entries.
            return newChatRuntime(areas, mentions, strength);
        });
    l.registerSingleton(built.scope);
    return built;
}

} // namespace osvara::app
