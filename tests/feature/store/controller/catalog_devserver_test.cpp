// The agent catalog against the stand-in backend: the catalog lists every agent, a restart with the
// backend gone shows the cached list, an enable started elsewhere shows the agent pending until its
// ready event arrives on the realtime connection, and the backend's switches fail the refresh.
#include "core/socketio/client_socket_service.h"
#include "core/storage/qent_storage.h"
#include "dev_server.h"
#include "feature/store/controller/mini_app_catalog_controller.h"
#include "feature/store/model/saas_pack_operation.h"
#include "fixed_bearer_interceptor.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;
using osvara::test::await;
using osvara::test::waitFor;

namespace {

// The server, the database folder and the controller belong to one test each, so a test may stop
// the server without harming the next.
class CatalogDevServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Storage is opened before the controller exists, because the controller reads its cached
        // catalog from it. The folder is new for each test, so the cache starts empty.
        ASSERT_TRUE(
            core::QentStorage::instance().initializeDataBase(_dir.filePath(u"kv.sqlite"_s)).hasValue());
        ASSERT_TRUE(server.start());
        server.post(u"/__control/store/reset"_s);
        const QJsonObject session =
            server.post(u"/__control/auth/session"_s, {{u"email"_s, u"store@example.com"_s}});
        token = session.value(u"accessToken"_s).toString();
        userId = session.value(u"user"_s).toObject().value(u"id"_s).toString();
        client->setBaseUrl(server.url().toString());
        client->addInterceptor(std::make_shared<test::FixedBearerInterceptor>(token));
        build();
    }
    void TearDown() override
    {
        // The controller goes before the database closes, so that it cannot touch storage that is
        // no longer open.
        controller.reset();
        core::QentStorage::instance().close();
    }

    // Calling this again in a test acts as a restart: the controller's memory is gone, while the
    // stored catalog stays.
    void build()
    {
        controller.reset();
        MiniAppCatalogController::Services s;
        s.service = &service;
        s.socket = &socket;
        // Handed over as a function, so the id is read when the controller asks for it and not
        // when it is built.
        s.userId = [this] { return userId; };
        controller = std::make_unique<MiniAppCatalogController>(s);
    }

    QStringList ids() const
    {
        QStringList out;
        for (const ServicePack &p : controller->state().packs)
            out << p.id();
        return out;
    }

    QTemporaryDir _dir;
    test::DevServer server;
    QString token;
    QString userId;
    std::shared_ptr<core::HttpClient> client = std::make_shared<core::HttpClient>();
    ServiceNetworkService service{std::make_shared<ServiceNetworkRepository>(client)};
    session::ClientSocketService socket;
    // Declared last and so destroyed first: it holds plain pointers to the service and the socket
    // above.
    std::unique_ptr<MiniAppCatalogController> controller;
};

TEST_F(CatalogDevServer, ListsTheCatalogAndARestartWithoutTheBackendShowsTheCache)
{
    (void)await(controller->ensureLoaded());
    // On failure the controller's own message is printed, which tells more than a false flag.
    ASSERT_TRUE(controller->state().isFresh)
        << controller->state().errorMessage.value_or(QString()).toStdString();
    EXPECT_EQ(ids().size(), 12);
    EXPECT_EQ(ids().first(), u"disabled-budget"_s);
    EXPECT_EQ(controller->state().categories.size(), 5);
    ASSERT_TRUE(controller->state().storefront);
    const auto mail = controller->peekLoadedPack(u"workspace-mail"_s);
    ASSERT_TRUE(mail && mail->auth());
    EXPECT_EQ(mail->auth()->type(), u"google-workspace"_s);
    EXPECT_EQ(mail->connectionStatus().size(), 2);

    server.stop();
    // A new controller with the server stopped, so what it shows can come only from storage.
    build();
    auto loading = controller->ensureLoaded();
    EXPECT_EQ(ids().size(), 12); // shown before the failed request ends
    EXPECT_TRUE(controller->state().hydratedFromCache);
    (void)await(loading, 30000);
    // The failed refresh reports its error and leaves the 12 cached agents in place.
    EXPECT_EQ(controller->state().errorMessage, std::optional<QString>(u"Could not refresh Agents."_s));
    EXPECT_EQ(ids().size(), 12);
}

TEST_F(CatalogDevServer, AnEnableStartedElsewhereIsPendingUntilItsReadyEvent)
{
    // Connected before the enable starts, so that none of its events are missed.
    ASSERT_TRUE(await(socket.connect(u"device-1"_s, token, server.url().toString())).hasValue());
    (void)await(controller->refresh());
    // The starting point has to be an agent that is off, or the checks at the end would prove
    // nothing.
    ASSERT_FALSE(controller->peekLoadedPack(u"free-notes"_s)->enabled());
    // Stretches the operation's steps so that the pending state lasts long enough for the first
    // wait to see it.
    server.post(u"/__control/store"_s, {{u"stepMs"_s, 150}});
    // Sent straight to the backend, past the controller, which therefore learns of the enable only
    // from outside.
    server.post(u"/__control/store/enable"_s, {{u"packId"_s, u"free-notes"_s}});
    ASSERT_TRUE(waitFor([&] { return controller->state().isEnablePending(u"free-notes"_s); }));
    // This wait means something only after the one before it: an agent that was never pending
    // would pass at once.
    ASSERT_TRUE(waitFor([&] { return !controller->state().isEnablePending(u"free-notes"_s); }, 10000));
    const auto notes = controller->peekLoadedPack(u"free-notes"_s);
    ASSERT_TRUE(notes);
    // The test asks for no refresh after the enable, so the loaded pack must have been brought up
    // to date by the controller itself.
    EXPECT_TRUE(notes->enabled());
    EXPECT_TRUE(notes->hasActiveRuntime());
}

TEST_F(CatalogDevServer, PackDetailsAndOperationsRoundTrip)
{
    // The spaces around the id are trimmed, and the true asks for the live inventory, which the
    // payload confirms below.
    const StoreResult live = await(service.getPack(u" ready-calendar "_s, true));
    // The order matters: first that the call gave a value, then that the pointer is set, and only
    // then what it holds.
    ASSERT_TRUE(live.hasValue() && live.value() && live.value()->isSuccess());
    EXPECT_EQ(live.value()->payload().value(u"inventory"_s).toString(), u"live"_s);
    EXPECT_TRUE(live.value()->payload().value(u"pack"_s).isMap());

    // An id that tries to walk to another endpoint stays one segment and names no pack.
    const StoreResult walked = await(service.getPack(u"ready-calendar/enable"_s, false));
    ASSERT_TRUE(walked.hasValue() && walked.value());
    // A 404 still arrives as a value whose envelope carries the status; hasValue() alone does not
    // mean success.
    EXPECT_EQ(walked.value()->envelope().statusCode(), std::optional<int>(404));

    // Long steps keep the enable running while it is looked up and cancelled below.
    server.post(u"/__control/store"_s, {{u"stepMs"_s, 5000}});
    const StoreResult enabled = await(service.enablePack(u"acquired-travel"_s));
    ASSERT_TRUE(enabled.hasValue() && enabled.value() && enabled.value()->isSuccess());
    const SaasPackOperation started =
        SaasPackOperation::fromJson(enabled.value()->payload().value(u"operation"_s).toMap());
    EXPECT_EQ(started.kind(), u"enable"_s);
    EXPECT_TRUE(started.canCancel());
    const StoreResult current = await(service.getCurrentOperation(u"acquired-travel"_s));
    ASSERT_TRUE(current.hasValue() && current.value());
    // Looking up by pack must find the very operation that the enable returned, not a second one.
    EXPECT_EQ(
        SaasPackOperation::fromJson(current.value()->payload().value(u"operation"_s).toMap()).operationId(),
        started.operationId());
    ASSERT_TRUE(await(service.cancelOperation(started.operationId())).hasValue());
    // Read again by its id, since the copy in started does not change when the backend cancels.
    const StoreResult after = await(service.getOperation(started.operationId()));
    ASSERT_TRUE(after.hasValue() && after.value());
    const SaasPackOperation cancelled =
        SaasPackOperation::fromJson(after.value()->payload().value(u"operation"_s).toMap());
    EXPECT_EQ(cancelled.state(), u"cancelled"_s);
    // Cancelling raises the generation, so the newer of two copies of one operation can be told by
    // its number.
    EXPECT_GT(cancelled.generation(), started.generation());
}

TEST_F(CatalogDevServer, ASlowCatalogIsAskedForOnceWhateverTheCallers)
{
    // The delay keeps the first request open while the other two calls are made.
    server.post(u"/__control/store"_s, {{u"slowMs"_s, 400}});
    auto a = controller->refresh();
    auto b = controller->ensureLoaded();
    auto c = controller->refresh();
    (void)await(a);
    // Only the first future was awaited; the other two are finished as well because all three wait
    // for the same request.
    EXPECT_TRUE(b.isFinished() && c.isFinished());
    int catalogRequests = 0;
    for (const QJsonValue r : server.get(u"/__control/requests"_s).value(u"requests"_s).toArray())
        catalogRequests += r.toObject().value(u"path"_s).toString() == u"/saas-store/catalog"_s ? 1 : 0;
    EXPECT_EQ(catalogRequests, 1);
    EXPECT_TRUE(controller->state().isFresh);
}

// The name becomes the end of the test's name, so it has to be unique and made of characters gtest
// accepts; the key is the switch set on the backend.
struct SwitchCase {
    const char *name;
    const char *key;
};

class CatalogSwitches : public CatalogDevServer, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(CatalogSwitches, FailTheRefresh)
{
    // The key is known only at run time, so it is converted to a QString before it goes into the
    // JSON object.
    server.post(u"/__control/store"_s, {{QString::fromLatin1(GetParam().key), true}});
    (void)await(controller->refresh());
    EXPECT_EQ(controller->state().errorMessage, std::optional<QString>(u"Could not refresh Agents."_s));
    // The storage is new and nothing was loaded before, so there is no cached list to fall back on
    // and the packs stay empty.
    EXPECT_TRUE(controller->state().packs.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, CatalogSwitches,
                         ::testing::Values(SwitchCase{"failing", "failing"},
                                           SwitchCase{"textPrice", "textPrice"},
                                           SwitchCase{"emptyBody", "emptyBody"}),
                         [](const auto &p) { return std::string(p.param.name); });

} // namespace
