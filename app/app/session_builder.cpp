#include "app/app_builders.h"
#include "core/analytics/osvara_analytics.h"
#include "core/config/env.h"
#include "core/device/qent_device_info.h"
#include "core/error/error_reporter.h"
#include "core/http/http_client.h"
#include "core/http/request_logger.h"
#include "core/interceptor/bearer_token_interceptor.h"
#include "core/interceptor/content_type_interceptor.h"
#include "core/interceptor/user_agent_interceptor.h"
#include "core/locator/service_locator.h"
#include "core/secure/secure_storage.h"
#include "core/service/qentAuth/keychain_secure_storage.h"
#include "core/service/qentAuth/qent_auth.h"
#include "core/service/qentAuth/session_keys.h"
#include "core/socketio/client_socket_service.h"
#include "core/update/app_update_driver.h"
#include "core/update/app_update_service.h"

namespace osvara::app {

using namespace osvara::core;

std::shared_ptr<QentDeviceInfo> buildSession(ServiceLocator &l)
{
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
    l.registerLazySingleton<session::ClientSocketService>([&l] {
        auto reporter =
            l.isRegistered<ErrorReporter>() ? l.getShared<ErrorReporter>() : std::shared_ptr<ErrorReporter>();
        return std::make_shared<session::ClientSocketService>(session::socketFailuresThrough(reporter));
    });
    l.registerSingleton(std::make_shared<RequestLogger>(false));
    l.registerSingleton(std::make_shared<HttpClient>());
    // The device information's holder; start-up fills it, the device headers read it.
    auto deviceInfo = std::make_shared<QentDeviceInfo>();
    l.registerSingleton(deviceInfo);
    session::QentAuth::setDeviceInfo(deviceInfo);
    // The forced-update check: the running version from the device information.
    l.registerLazySingleton<AppUpdateDriver>([&l, deviceInfo] {
        auto service = l.getShared<AppUpdateService>();
        return std::make_shared<AppUpdateDriver>([deviceInfo] { return deviceInfo->appVersion(); },
                                                 [service]() -> AppUpdateService & { return *service; });
    });
    httpConfig();
    return deviceInfo;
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
