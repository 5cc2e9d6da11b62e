#include "app/inject_dependency.h"

#include "core/config/env.h"
#include "core/device/qent_device_info.h"
#include "core/engine/qent_engine.h"
#include "core/events/qent_event.h"
#include "core/http/http_client.h"
#include "core/interceptor/bearer_token_interceptor.h"
#include "core/interceptor/content_type_interceptor.h"
#include "core/interceptor/user_agent_interceptor.h"
#include "core/http/request_logger.h"
#include "core/locator/service_locator.h"
#include "core/logging/qent_logger.h"
#include "core/navigation/navigator_key.h"
#include "core/routes/qent_navigation_service.h"
#include "core/update/app_update_service.h"
#include "core/platform/qent_haptics_feedback.h"
#include "core/secure/secure_storage.h"
#include "feature/chat/model/network/message_network_service.h"
#include "core/service/qentAuth/keychain_secure_storage.h"
#include "core/service/qentAuth/qent_auth.h"
#include "core/service/qentAuth/session_keys.h"
#include "core/socketio/client_socket_service.h"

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
    l.registerSingleton(std::make_shared<session::ContentTypeInterceptor>());
    l.registerSingleton(std::make_shared<session::BearerTokenInterceptor>());
    l.registerSingleton(std::make_shared<session::UserAgentInterceptor>());
    l.registerLazySingleton<session::ClientSocketService>([] { return std::make_shared<session::ClientSocketService>(); });
    l.registerSingleton(std::make_shared<RequestLogger>(false));
    l.registerSingleton(std::make_shared<HttpClient>());
    l.registerLazySingleton<QentDeviceInfo>([] { return std::make_shared<QentDeviceInfo>(); });
    httpConfig();

    // The chat's REST client over the shared client.
    httpConfig();
    auto messageRepository = std::make_shared<chat::MessageNetworkRepository>(l.getShared<HttpClient>());
    l.registerSingleton(messageRepository);
    l.registerSingleton(std::make_shared<chat::MessageNetworkService>(QentLogger::load(QStringLiteral("MessageService")),
                                                                      messageRepository));

    // The events and their listeners; the cache sync reads the keychain when one is registered.
    QentEventBus::instance().registerDefaults(l.isRegistered<SecureStorage>() ? l.getShared<SecureStorage>() : nullptr);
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
