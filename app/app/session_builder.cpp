/*
 * Builds the session's services and registers them in the locator, then configures the HTTP client
 * from those registrations. The socket service and the update driver are lazy: only their
 * factories are stored here, and they run at first use. The keychain and the device information go
 * both to the locator and to the static sign-in class, so the two sides see the same object.
 * Registration has to be complete before the client is configured at the end.
 */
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

Session buildSession(ServiceLocator &l, const Platform &platform)
{
    Session built;
    // The system keychain behind the session's secrets.
    auto keychain = std::make_shared<session::KeychainSecureStorage>(session::kKeychainService);
    // One instance serves both the locator and the sign-in class; two separate ones would not
    // share whatever state the storage keeps in memory.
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
    built.reporter = l.isRegistered<ErrorReporter>() ? l.getShared<ErrorReporter>() : nullptr;
    built.socket = registerLazy<session::ClientSocketService>(l, [reporter = built.reporter] {
        return std::make_shared<session::ClientSocketService>(session::socketFailuresThrough(reporter));
    });
    l.registerSingleton(std::make_shared<RequestLogger>(false));
    built.http = std::make_shared<HttpClient>();
    l.registerSingleton(built.http);
    // The device information's holder; start-up fills it, the device headers read it.
    built.deviceInfo = std::make_shared<QentDeviceInfo>();
    l.registerSingleton(built.deviceInfo);
    session::QentAuth::setDeviceInfo(built.deviceInfo);
    // The forced-update check: the running version from the device information.
    built.updateDriver =
        registerLazy<AppUpdateDriver>(l, [deviceInfo = built.deviceInfo, updates = platform.updates] {
            auto service = updates->shared();
            return std::make_shared<AppUpdateDriver>([deviceInfo] { return deviceInfo->appVersion(); },
                                                     [service]() -> AppUpdateService & { return *service; });
        });
    // Comes last because it fetches the client, the logger and the three interceptors from the
    // locator, and they must be registered by then.
    httpConfig(l);
    return built;
}

// Works on the registered client in place and returns a reference to it, so a caller does not own
// the result.
HttpClient &httpConfig(ServiceLocator &l)
{
    HttpClient &client = l.get<HttpClient>();
    // The interceptors are added in a fixed order, with the logger first; keep that order when
    // adding another.
    client.addInterceptor(l.getShared<RequestLogger>());
    client.addInterceptor(l.getShared<session::ContentTypeInterceptor>());
    client.addInterceptor(l.getShared<session::BearerTokenInterceptor>());
    client.addInterceptor(l.getShared<session::UserAgentInterceptor>());
    client.setBaseUrl(Constant::host());
    client.setTimeouts(80000, 80000, 80000);
    return client;
}

} // namespace osvara::app
