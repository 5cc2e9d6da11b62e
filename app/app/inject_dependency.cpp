#include "app/inject_dependency.h"

#include "auth/auth_network_repository.h"
#include "auth/auth_network_service.h"
#include "auth/auth_scope.h"
#include "core/analytics/osvara_analytics.h"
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
#include "core/platform/qent_haptics_feedback.h"
#include "core/routes/qent_navigation_service.h"
#include "core/secure/secure_storage.h"
#include "core/service/qentAuth/keychain_secure_storage.h"
#include "core/service/qentAuth/qent_auth.h"
#include "core/service/qentAuth/session_keys.h"
#include "core/socketio/client_socket_service.h"
#include "core/update/app_update_service.h"
#include "core/wrapper/sessionWrapper/qent_app_session.h"
#include "feature/chat/controller/attachment_preview_coordinator.h"
#include "feature/chat/controller/chat_controller.h"
#include "feature/chat/controller/chat_user_scope.h"
#include "feature/chat/controller/workspace_slots.h"
#include "feature/chat/model/access/attachment_access_resolver.h"
#include "feature/chat/model/link/link_metadata_repository.h"
#include "feature/chat/model/link/link_metadata_store.h"
#include "feature/chat/model/network/message_network_service.h"
#include "feature/chat/model/upload/chat_upload_service.h"
#include "feature/chat/view/link_metadata_source.h"
#include "feature/notifications/notification_coordinator.h"

namespace osvara::app {

using namespace osvara::core;

namespace {
// The engine is a process-wide singleton; the locator holds it without owning it.
std::shared_ptr<QentEngine> engineHandle()
{
    return std::shared_ptr<QentEngine>(&QentEngine::instance(), [](QentEngine *) {});
}
} // namespace

void injectDependency()
{
    ServiceLocator &l = locator();
    auto navigatorKey = std::make_shared<NavigatorKey>();
    l.registerSingleton(navigatorKey);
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
    l.registerLazySingleton<QentDeviceInfo>([] { return std::make_shared<QentDeviceInfo>(); });
    httpConfig();
    l.registerSingleton(std::make_shared<auth::AuthNetworkRepository>(httpConfig()));
    l.registerSingleton(
        std::make_shared<auth::AuthNetworkService>(l.getShared<auth::AuthNetworkRepository>()));
    // The sign-in controllers live as long as the process; built at their first use.
    l.registerLazySingleton<auth::AuthScope>(
        [] { return std::make_shared<auth::AuthScope>(locator().getShared<auth::AuthNetworkService>()); });

    // The route table opens the signed-in workspace for a signed-in user.
    RouteGenerator::hooks().isLoggedIn = [] { return session::QentAuth::isLoggeIn(); };

    // What logout asks of the other areas.
    session::LogoutParticipants logout;
    logout.invalidateUserScope = [] {
        locator().get<chat::ChatUserScope>().release();
        locator().get<chat::WorkspaceSlots>().reset();
    };
    logout.disconnectSocket = [] { return locator().get<session::ClientSocketService>().disconnect(); };
    logout.clearAllTo = [](const QString &route) {
        locator().get<auth::AuthScope>().navigator()->clearAllTo(route);
    };
    session::QentAppSession::setParticipants(std::move(logout));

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
    l.registerLazySingleton<chat::ChatUploadService>([] {
        return std::make_shared<chat::ChatUploadService>(locator().getShared<chat::MessageNetworkService>());
    });
    // Short-lived download addresses of private attachments, over the shared client.
    l.registerLazySingleton<chat::AttachmentAccessResolver>(
        [] { return std::make_shared<chat::AttachmentAccessResolver>(locator().getShared<HttpClient>()); });
    // The attachment previews open private attachments through it, built at their first use.
    chat::AttachmentPreviewCoordinator::provideSharedResolver(
        [] { return &locator().get<chat::AttachmentAccessResolver>(); });
    // The notifications' one owner; the chat runtime clears delivered events through it.
    l.registerLazySingleton<notifications::NotificationCoordinator>([] {
        auto *channels =
            locator().isRegistered<PlatformChannels>() ? &locator().get<PlatformChannels>() : nullptr;
        return std::make_shared<notifications::NotificationCoordinator>(
            notifications::NotificationCoordinator::forApplication(channels));
    });
    // The values the shell, the chat page, the composer and onboarding hand to each other.
    l.registerSingleton(std::make_shared<chat::WorkspaceSlots>());
    // The chat runtime: built when the signed-in page first needs it, released at logout.
    l.registerSingleton(std::make_shared<chat::ChatUserScope>([] {
        chat::ChatController::Services services;
        auto messages = locator().getShared<chat::MessageNetworkService>();
        auto socket = locator().getShared<session::ClientSocketService>();
        auto uploads = locator().getShared<chat::ChatUploadService>();
        services.messages = messages.get();
        services.socket = socket.get();
        services.uploads = uploads.get();
        services.keepAlive = {messages, socket, uploads};
        services.address = Constant::host();
        services.token = [] { return session::QentAuth::token(); };
        services.refreshToken = [] { return session::QentAuth::refreshAccessToken(Constant::host()); };
        services.deviceId = []() -> std::optional<QString> {
            const auto &info = locator().get<QentDeviceInfo>().information;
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
        return std::make_shared<chat::ChatController>(services);
    }));

    // The events and their listeners; the cache sync reads the keychain when one is registered.
    QentEventBus::instance().registerDefaults(l.isRegistered<SecureStorage>() ? l.getShared<SecureStorage>()
                                                                              : nullptr);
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
