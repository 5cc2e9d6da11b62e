/*
 * Runs the application's start from first step to root view and checks what it leaves behind in
 * the service locator, the storage and the caches. These are shared by the process, so each test
 * resets the locator before and after its run. One test follows a start that succeeds with a user
 * already on disk, the other a start that stops at a refused service address. Both read the
 * recorded step names to see how far the start came.
 */
#include "app/app_main.h"
#include "app/osvara_state.h"
#include "core/config/env.h"
#include "core/device/qent_device_info.h"
#include "core/error/error_reporter.h"
#include "core/http/http_client.h"
#include "core/http/request_logger.h"
#include "core/interceptor/bearer_token_interceptor.h"
#include "core/interceptor/content_type_interceptor.h"
#include "core/interceptor/user_agent_interceptor.h"
#include "core/locator/service_locator.h"
#include "core/platform/platform_channels.h"
#include "core/routes/route_generator.h"
#include "core/routes/route_keys.h"
#include "core/storage/qent_memory_cache.h"
#include "core/storage/qent_storage.h"
#include "feature/profile/controller/account_route_args.h"
#include "feature/profile/controller/profile_scope.h"
#include "feature/profile/model/profile_network_service.h"
#include "wait.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::core;

TEST(Startup, RunsInOrderAndBootsTheServices)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kv.sqlite"));
    // A user cached by an earlier run.
    ASSERT_TRUE(QentStorage::instance().initializeDataBase(path).hasValue());
    // Storage is filled and closed again, so the start has to open the same file itself and find
    // user u7 there.
    QentStorage::instance().storeJson(Env::currentUser(),
                                      QJsonObject{{QStringLiteral("id"), QStringLiteral("u7")}});
    QentStorage::instance().close();
    // Emptying the memory cache means that the current user checked further down must have been
    // loaded by the start.
    QentMemoryCache::instance().deleteAll();
    locator().reset();

    PlatformChannels channels;
    app::Application application(channels);
    test::await(application.start({path}));
    ASSERT_FALSE(application.failed()) << application.failure().toStdString();
    // The joined string pins both the set of steps and their order; an added, missing or swapped
    // step fails here.
    EXPECT_EQ(
        application.steps().join(u','),
        QStringLiteral(
            "toolkit,firebase,deviceInformation,environment,host,errorReporter,boot,deviceInfo,rootView"));

    // Under the test runner the environment is testing: the production address stays.
    EXPECT_EQ(Constant::host(), Env::hostprod());
    HttpClient &client = locator().get<HttpClient>();
    EXPECT_EQ(client.baseUrl(), Env::hostprod());
    EXPECT_EQ(client.receiveTimeoutMs(), 80000);
    // Logger, content type, bearer token, device headers: each once, in this order.
    ASSERT_EQ(client.interceptors().size(), 4u);
    // Shared pointers are compared, so the client must hold the very instances registered in the
    // locator and not equal copies.
    EXPECT_EQ(client.interceptors()[0], locator().getShared<RequestLogger>());
    EXPECT_EQ(client.interceptors()[1], locator().getShared<session::ContentTypeInterceptor>());
    EXPECT_EQ(client.interceptors()[2], locator().getShared<session::BearerTokenInterceptor>());
    EXPECT_EQ(client.interceptors()[3], locator().getShared<session::UserAgentInterceptor>());

    // No reports leave a testing build.
    ASSERT_TRUE(locator().isRegistered<ErrorReporter>());
    EXPECT_EQ(locator().get<ErrorReporter>().reporter(), nullptr);
    EXPECT_EQ(locator().get<ErrorReporter>().interval(), std::chrono::seconds(10));
    EXPECT_TRUE(QentStorage::instance().isInitialized());
    EXPECT_TRUE(QentMemoryCache::instance().currentUser().has_value());
    EXPECT_TRUE(locator().get<QentDeviceInfo>().appVersion().has_value());
    EXPECT_EQ(application.rootUrl().toString(), QStringLiteral("qrc:/qt/qml/Osvara/Osvara.qml"));
    EXPECT_NE(application.state(), nullptr);

    // The profile client pair, and the profile state of the cached user; "/account" watches it.
    EXPECT_TRUE(locator().isRegistered<profile::ProfileNetworkService>());
    profile::GetProfileController *profileController =
        locator().get<profile::ProfileScope>().profileController();
    // The id u7 has come the whole way from the database file through the start into the profile
    // state.
    EXPECT_EQ(profileController->state().profileUser().id(), QStringLiteral("u7"));
    const PageRoute account = locator().get<RouteGenerator>().generateRoute(
        {routes::account, QVariant::fromValue(profile::AccountRouteArgs{})});
    EXPECT_EQ(account.page, QStringLiteral("AccountPage"));
    // The route must carry the scope's own controller; a fresh one would not follow later profile
    // changes.
    EXPECT_EQ(account.properties.value(QStringLiteral("controller")).value<QObject *>(), profileController);
    // The database is closed before the temporary directory goes out of scope and deletes its
    // files.
    QentStorage::instance().close();
    locator().reset();
}

TEST(Startup, APlainHttpServiceAddressOffThisComputerShowsTheStartupError)
{
    locator().reset();
    // Under the test runner the environment keeps the address it finds.
    Constant::setHost(QStringLiteral("http://api.osvara.example"));
    PlatformChannels channels;
    app::Application application(channels);
    test::await(application.start({}));
    // The host is shared by the process, so it is put back before the first ASSERT, which would
    // leave the test early on failure and hand the plain address to later tests.
    Constant::setHost(Env::hostprod());
    ASSERT_TRUE(application.failed());
    EXPECT_EQ(application.failure(),
              QStringLiteral("This build of Osvara refuses a plain http service address off this computer: "
                             "http://api.osvara.example"));
    // The environment step is recorded but host is not, so the start ended between the two, before
    // any client was registered.
    EXPECT_EQ(application.steps().join(u','),
              QStringLiteral("toolkit,firebase,deviceInformation,environment"));
    EXPECT_EQ(application.rootUrl().toString(), QStringLiteral("qrc:/qt/qml/Osvara/StartupErrorView.qml"));
    EXPECT_FALSE(locator().isRegistered<HttpClient>());
    locator().reset();
}
