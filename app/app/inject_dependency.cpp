#include "app/inject_dependency.h"

#include "core/config/env.h"
#include "core/device/qent_device_info.h"
#include "core/engine/qent_engine.h"
#include "core/events/qent_event.h"
#include "core/http/http_client.h"
#include "core/http/request_logger.h"
#include "core/locator/service_locator.h"
#include "core/navigation/navigator_key.h"
#include "core/platform/qent_haptics_feedback.h"
#include "core/secure/secure_storage.h"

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
    l.registerSingleton(std::make_shared<NavigatorKey>());
    l.registerSingleton(engineHandle());
    l.registerLazySingleton<QentHapticsFeedback>([] { return std::make_shared<QentHapticsFeedback>(); });
    l.registerSingleton(std::make_shared<RequestLogger>(false));
    l.registerSingleton(std::make_shared<HttpClient>());
    l.registerLazySingleton<QentDeviceInfo>([] { return std::make_shared<QentDeviceInfo>(); });
    httpConfig();

    // The events and their listeners; the cache sync reads the keychain when one is registered.
    QentEventBus::instance().registerDefaults(l.isRegistered<SecureStorage>() ? l.getShared<SecureStorage>() : nullptr);
}

HttpClient &httpConfig()
{
    ServiceLocator &l = locator();
    HttpClient &client = l.get<HttpClient>();
    client.addInterceptor(l.getShared<RequestLogger>());
    client.setBaseUrl(Constant::host());
    client.setTimeouts(80000, 80000, 80000);
    return client;
}

} // namespace osvara::app
