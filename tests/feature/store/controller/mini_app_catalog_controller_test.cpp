// The app-wide agent catalog on a fake transport, a fake clock and an in-memory cache: one request
// at a time, the queued follow-up, the back-off, the per-user cache, the pending enables.
#include "feature/store/controller/mini_app_catalog_controller.h"
#include "store_fake_transport.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;
using osvara::test::await;
using storetest::Reply;

namespace {

// Exercises the shared agent catalog one transition at a time: a refresh, its reply, and what the
// state and cache hold afterwards. Tests set a reply for the catalog route, or hold the transport
// and release requests by hand to fix the order in which events overlap. The controller reads the
// user, clock and cache through lambdas over fixture members, so changing a member acts like a
// sign-in, passing time or a restart. Later groups feed it single-pack reloads, realtime operation
// updates and Discover payloads, which change the same list and pending set that a refresh does.
const QString miniAppCatalogRoute = u"GET /saas-store/catalog"_s;

// Builds a successful envelope in which the id is the lower-cased name: "One" gives id "one" and
// name "One". Names are inserted unescaped, so they must not contain quotes or backslashes.
QByteArray catalogOf(const QStringList &names)
{
    QByteArray entries;
    for (const QString &name : names) {
        if (!entries.isEmpty())
            entries += ',';
        entries +=
            R"({"manifest":{"id":")" + name.toLower().toUtf8() + R"(","name":")" + name.toUtf8() + R"("}})";
    }
    return R"({"statusCode":200,"data":{"catalog":[)" + entries + "]}}";
}

class Catalog : public ::testing::Test {
protected:
    storetest::StoreFakeClient fake;
    ServiceNetworkService service{std::make_shared<ServiceNetworkRepository>(fake.client)};
    QString userId = u"user-1"_s;
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    QHash<QString, QString> cache;
    std::unique_ptr<MiniAppCatalogController> controller;
    int changes = 0;

    void SetUp() override { build(); }

    // Replaces the controller and keeps user, clock, cache and routes, which makes a second call a
    // restart. The change counter starts again from zero.
    void build()
    {
        MiniAppCatalogController::Services s;
        s.service = &service;
        s.userId = [this] { return userId; };
        s.now = [this] { return now; };
        s.readCache = [this](const QString &key) -> std::optional<QString> {
            if (!cache.contains(key))
                return std::nullopt;
            return cache.value(key);
        };
        s.writeCache = [this](const QString &key, const QString &value) { cache.insert(key, value); };
        controller = std::make_unique<MiniAppCatalogController>(s);
        changes = 0;
        // The controller is also the context object, so the connection disappears with it and an
        // old controller cannot raise the count after a rebuild.
        QObject::connect(controller.get(), &MiniAppCatalogController::stateChanged, controller.get(),
                         [this] { ++changes; });
    }

    void serve(const QStringList &names)
    {
        fake.transport->routes.insert(miniAppCatalogRoute, {200, catalogOf(names)});
    }
    void serve(const char *json, int status = 200)
    {
        fake.transport->routes.insert(miniAppCatalogRoute, Reply::json(json, status));
    }
    qsizetype catalogRequests() const { return fake.transport->count(miniAppCatalogRoute); }
    const MiniAppCatalogState &state() const { return controller->state(); }

    QStringList names() const
    {
        QStringList out;
        for (const ServicePack &p : state().packs)
            out << p.name();
        return out;
    }
    // Requests reach the transport asynchronously, so their number is polled. An ASSERT in a
    // helper leaves just the helper: on a timeout the test is marked failed but goes on.
    void waitHeld(std::size_t n)
    {
        ASSERT_TRUE(test::waitFor([&] { return fake.transport->held.size() == n; }))
            << fake.transport->held.size();
    }
};

TEST_F(Catalog, ThreeRefreshesSendOneRequestAndCompleteTogether)
{
    serve({u"One"_s});
    // Holding before the first call makes the three refreshes overlap; otherwise the first might
    // be answered before the others join it.
    fake.transport->hold = true;
    auto a = controller->refresh();
    auto b = controller->refresh();
    auto c = controller->refresh();
    waitHeld(1);
    EXPECT_TRUE(state().isRefreshing);
    fake.transport->release();
    (void)await(a);
    // Only the first future is awaited. The other two must already be finished by then, because
    // they complete with the same request.
    EXPECT_TRUE(b.isFinished());
    EXPECT_TRUE(c.isFinished());
    EXPECT_EQ(catalogRequests(), 1);
    EXPECT_EQ(names(), QStringList{u"One"_s});
    EXPECT_TRUE(state().isFresh);
    EXPECT_FALSE(state().isRefreshing);
    EXPECT_EQ(state().lastSuccessfulRefresh, std::optional<QDateTime>(now));
}

TEST_F(Catalog, InvalidatingDuringARefreshDropsItsResultAndSendsExactlyOneMore)
{
    fake.transport->hold = true;
    auto first = controller->refresh();
    waitHeld(1);
    // Both invalidations arrive while the first request is out, so they share one follow-up
    // instead of queueing one each.
    auto invalidated = controller->invalidateAndRefresh();
    auto again = controller->invalidateAndRefresh();
    fake.transport->release(0, Reply{200, catalogOf({u"Old"_s})});
    // The released request has left the held list, so a count of one now means the follow-up has
    // been sent.
    waitHeld(1); // the one queued follow-up
    (void)await(first);
    EXPECT_TRUE(names().isEmpty()) << "the stale reply was shown";
    // The first caller is done with the outdated request, but those who invalidated must go on
    // waiting for the newer list.
    EXPECT_FALSE(invalidated.isFinished());
    fake.transport->release(0, Reply{200, catalogOf({u"New"_s})});
    (void)await(invalidated);
    (void)await(again);
    EXPECT_EQ(catalogRequests(), 2);
    EXPECT_EQ(names(), QStringList{u"New"_s});
    EXPECT_TRUE(state().isFresh);
}

// The first failure is at 10:00:00, so ensureLoaded sends nothing then or at 10:00:09. The
// explicit refresh at 10:00:09 does send, fails, and restarts the wait. At 10:00:19 exactly ten
// seconds have passed, which is enough.
TEST_F(Catalog, AfterAFailureOnlyEnsureLoadedWaitsTenSeconds)
{
    serve(R"({"statusCode":503,"message":"down"})", 503);
    (void)await(controller->refresh());
    EXPECT_EQ(state().errorMessage, std::optional<QString>(u"Could not refresh Agents."_s));
    EXPECT_FALSE(state().isRefreshing);
    (void)await(controller->ensureLoaded());
    now = now.addSecs(9);
    (void)await(controller->ensureLoaded());
    EXPECT_EQ(catalogRequests(), 1);
    (void)await(controller->refresh()); // refresh never waits
    EXPECT_EQ(catalogRequests(), 2);
    now = now.addSecs(10); // ten seconds after the second failure
    serve({u"Back"_s});
    (void)await(controller->ensureLoaded());
    EXPECT_EQ(catalogRequests(), 3);
    EXPECT_EQ(names(), QStringList{u"Back"_s});
    EXPECT_FALSE(state().errorMessage);
    // Fresh: nothing more to load.
    (void)await(controller->ensureLoaded());
    EXPECT_EQ(catalogRequests(), 3);
}

TEST_F(Catalog, AFailedRefreshKeepsTheListShown)
{
    serve({u"Shown"_s});
    (void)await(controller->refresh());
    // One price sent as text that is no whole number fails the complete reply. The old list stays,
    // but it is no longer fresh and the error is set.
    serve(
        R"({"statusCode":200,"data":{"catalog":[{"manifest":{"id":"x"},"acquisitionPriceCents":"4.99"}]}})");
    (void)await(controller->refresh());
    EXPECT_EQ(names(), QStringList{u"Shown"_s});
    EXPECT_FALSE(state().isFresh);
    EXPECT_EQ(state().errorMessage, std::optional<QString>(u"Could not refresh Agents."_s));
}

// status is the HTTP status; the body may carry a different statusCode of its own, and both count.
// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct ReplyCase {
    const char *name;
    int status;
    const char *body;
    bool succeeds;
};

class CatalogReplies : public Catalog, public ::testing::WithParamInterface<ReplyCase> {};

// Freshness, the error message and the cache entry have to agree: a reply either sets the state
// and is cached, or leaves an error and writes nothing.
TEST_P(CatalogReplies, SucceedOrFailAsAWhole)
{
    fake.transport->routes.insert(miniAppCatalogRoute, {GetParam().status, QByteArray(GetParam().body)});
    (void)await(controller->refresh());
    EXPECT_EQ(state().isFresh, GetParam().succeeds);
    EXPECT_EQ(state().errorMessage.has_value(), !GetParam().succeeds);
    EXPECT_EQ(cache.contains(u"mini_app_catalog_v2:user-1"_s), GetParam().succeeds);
}

// The tolerant and strict sides of parsing next to each other. Without "data" the envelope itself
// is the payload, and null entries or lists of the wrong type are read as empty, which still
// succeeds. A price of "ten", a statusCode that is text, an empty body, or a 409 inside an HTTP
// 200 all fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogReplies,
    ::testing::Values(
        ReplyCase{"envelopeWithoutData", 200, R"({"statusCode":200,"catalog":[{"manifest":{"id":"a"}}]})",
                  true},
        ReplyCase{
            "nullsAndWrongShapes", 200,
            R"({"statusCode":200,"data":{"catalog":[null,{"manifest":null}],"categories":{},"storefront":[]}})",
            true},
        ReplyCase{
            "textPrice", 200,
            R"({"statusCode":200,"data":{"catalog":[{"manifest":{"id":"a"},"acquisitionPriceCredits":"ten"}]}})",
            false},
        ReplyCase{"notFoundEnvelope", 404, R"({"statusCode":404,"message":"gone"})", false},
        ReplyCase{"serverFault", 500, R"({"statusCode":500})", false}, ReplyCase{"emptyBody", 200, "", false},
        ReplyCase{"notAnEnvelope", 200, R"({"statusCode":"ok"})", false},
        ReplyCase{"unsuccessfulEnvelope", 200, R"({"statusCode":409,"data":{"catalog":[]}})", false}),
    [](const auto &p) { return std::string(p.param.name); });

TEST_F(Catalog, ListsByLowerCasedNameWithoutBlankIds)
{
    // Five entries, three listed: the id of blanks is dropped, and so is the entry without a
    // manifest, which has no id at all. The category key "Work" is read in lower case.
    serve(R"({"statusCode":200,"data":{"catalog":[{"manifest":{"id":"b","name":"beta"}},
        {"manifest":{"id":"  ","name":"Aardvark"}},{"manifest":{"id":"a","name":"Alpha"}},
        {"manifest":{"id":"a2","name":"alpha2"}},{"name":"no manifest"}],
        "categories":[{"key":"Work"}],"storefront":{"heroPackId":"a"}}})");
    (void)await(controller->refresh());
    EXPECT_EQ(names(), (QStringList{u"Alpha"_s, u"alpha2"_s, u"beta"_s}));
    ASSERT_EQ(state().categories.size(), 1);
    EXPECT_EQ(state().categories[0].key(), u"work"_s);
    ASSERT_TRUE(state().storefront);
    EXPECT_EQ(state().storefront->heroPackId(), u"a"_s);
}

TEST_F(Catalog, ACachedListShowsHydratedAndNotFreshUntilTheReply)
{
    // The entry is six years older than the fake clock and is still shown, so age does not
    // disqualify this cache, unlike the Discover entry.
    cache.insert(u"mini_app_catalog_v2:user-1"_s, QString::fromUtf8(R"({"cachedAt":"2020-01-01T00:00:00.000",
        "catalog":[{"manifest":{"id":"c","name":"Cached"}}],"categories":[],"storefront":null})"));
    serve({u"Fresh"_s});
    fake.transport->hold = true;
    auto loading = controller->ensureLoaded();
    waitHeld(1);
    EXPECT_EQ(names(), QStringList{u"Cached"_s});
    EXPECT_TRUE(state().hydratedFromCache);
    EXPECT_FALSE(state().isFresh);
    EXPECT_TRUE(state().isRefreshing);
    fake.transport->release();
    (void)await(loading);
    EXPECT_EQ(names(), QStringList{u"Fresh"_s});
    EXPECT_TRUE(state().isFresh);
    // The flag records that a cached list was shown at some point; a later reply makes the list
    // fresh without clearing it.
    EXPECT_TRUE(state().hydratedFromCache);
}

// The parameter is the raw text stored under the user's key.
class UnusableCache : public Catalog, public ::testing::WithParamInterface<const char *> {};

TEST_P(UnusableCache, IsIgnored)
{
    cache.insert(u"mini_app_catalog_v2:user-1"_s, QString::fromUtf8(GetParam()));
    // peekPack reads the cache on demand, so this call alone would show the list if the text were
    // usable.
    EXPECT_FALSE(controller->peekPack(u"a"_s));
    EXPECT_TRUE(state().packs.isEmpty());
    EXPECT_FALSE(state().hydratedFromCache);
    serve({u"Alpha"_s});
    (void)await(controller->ensureLoaded());
    EXPECT_EQ(names(), QStringList{u"Alpha"_s});
}

// A cache without a single usable pack counts as no cache, which covers the empty list and the id
// of blanks. One bad price rejects the cached list in the same way as it rejects a reply.
INSTANTIATE_TEST_SUITE_P(
    Texts, UnusableCache,
    ::testing::Values("", "   ", "not json", "[1,2]", R"({"catalog":[]})",
                      R"({"catalog":{"manifest":{"id":"a"}}})", R"({"catalog":[{"manifest":{"id":" "}}]})",
                      R"({"catalog":[{"manifest":{"id":"a"},"acquisitionPriceCents":"1"}]})"));

TEST_F(Catalog, TheCacheHoldsTheServersJsonAndARestartShowsIt)
{
    serve(
        R"({"statusCode":200,"data":{"catalog":[{"manifest":{"id":"a","name":"Alpha"},"storeMetrics":{"installCount":12.0,"ratingCount":"4"}}],
        "categories":[{"key":"work","label":"Work"}]}})");
    (void)await(controller->refresh());
    const QString stored = cache.value(u"mini_app_catalog_v2:user-1"_s);
    EXPECT_TRUE(stored.startsWith(uR"({"cachedAt":"2026-03-01T10:00:00.000","catalog":[)"_s))
        << stored.toStdString();
    // "12.0" survives unchanged, so the server's own text is stored. Qt's JSON writer would have
    // turned it into 12, and after a restart the count would then be read differently than it was
    // from the reply.
    EXPECT_TRUE(stored.contains(uR"("installCount":12.0)"_s)) << stored.toStdString();
    EXPECT_TRUE(stored.endsWith(uR"("storefront":null})"_s)) << stored.toStdString();

    build(); // a restart, with the backend gone
    serve(R"({"statusCode":503})", 503);
    auto peeked = controller->peekPack(u"a"_s);
    ASSERT_TRUE(peeked);
    EXPECT_EQ(peeked->storeMetrics().installCount(),
              0); // 12.0 is not a whole number, read as the server sent it
    // A count sent as the text "4" is accepted as the number 4.
    EXPECT_EQ(peeked->storeMetrics().ratingCount(), 4);
    (void)await(controller->ensureLoaded());
    EXPECT_EQ(names(), QStringList{u"Alpha"_s});
    EXPECT_TRUE(state().hydratedFromCache);
    // The cached list and the error stand together: a failed refresh reports itself without taking
    // away what is shown.
    EXPECT_TRUE(state().errorMessage);
}

TEST_F(Catalog, ASwitchOfUserMidRefreshEmptiesTheStateAndCachesNothingForTheNewUser)
{
    serve({u"Mine"_s});
    (void)await(controller->refresh());
    fake.transport->hold = true;
    // This request belongs to user-1 and is still held when the user changes below.
    auto first = controller->invalidateAndRefresh();
    waitHeld(1);
    userId = u"user-2"_s;
    auto second = controller->refresh();
    // The switch is noticed inside the refresh call itself, so the old user's packs are gone
    // before any reply arrives.
    EXPECT_TRUE(state().packs.isEmpty());
    EXPECT_FALSE(state().isFresh);
    fake.transport->release(0, Reply{200, catalogOf({u"FirstUsers"_s})});
    waitHeld(1); // the new user's refresh follows
    EXPECT_TRUE(names().isEmpty());
    EXPECT_FALSE(cache.contains(u"mini_app_catalog_v2:user-2"_s));
    // The late reply is dropped altogether: it is neither stored for the new user nor written over
    // the old user's entry.
    EXPECT_FALSE(cache.value(u"mini_app_catalog_v2:user-1"_s).contains(u"FirstUsers"_s));
    fake.transport->release(0, Reply{200, catalogOf({u"Theirs"_s})});
    (void)await(second);
    (void)await(first);
    EXPECT_EQ(names(), QStringList{u"Theirs"_s});
    EXPECT_TRUE(cache.value(u"mini_app_catalog_v2:user-2"_s).contains(u"Theirs"_s));
    // The first load, the held request whose result was dropped, and the one for user-2.
    EXPECT_EQ(catalogRequests(), 3);
}

TEST_F(Catalog, NobodySignedInUsesTheAnonymousKey)
{
    userId = u"   "_s;
    build();
    EXPECT_EQ(controller->cacheKey(), u"mini_app_catalog_v2:anonymous"_s);
    serve({u"A"_s});
    (void)await(controller->refresh());
    EXPECT_TRUE(cache.contains(u"mini_app_catalog_v2:anonymous"_s));
    userId = u" user-9 "_s;
    (void)controller->peekPack(u"a"_s);
    EXPECT_EQ(controller->cacheKey(), u"mini_app_catalog_v2:user-9"_s);
}

// The two lookups differ once the user has changed. peekLoadedPack just answers that it has
// nothing and leaves the state alone, while peekPack moves the controller to the new user and
// empties the list.
TEST_F(Catalog, PeekLoadedPackIsNoneOnceTheUserChanged)
{
    serve({u"Alpha"_s});
    (void)await(controller->refresh());
    EXPECT_TRUE(controller->peekLoadedPack(u" alpha "_s));
    EXPECT_FALSE(controller->peekLoadedPack(u"  "_s));
    userId = u"user-2"_s;
    EXPECT_FALSE(controller->peekLoadedPack(u"alpha"_s));
    EXPECT_EQ(names(), QStringList{u"Alpha"_s}); // nothing synchronised yet
    EXPECT_FALSE(controller->peekPack(u"alpha"_s));
    EXPECT_TRUE(state().packs.isEmpty());
}

// Missing metrics and empty metrics are different. The first reply has no "storeMetrics", so the
// listed count of 5 is kept while name and enabled change. The second sends an empty object, which
// replaces them and gives 0. It also has "pack" beside statusCode instead of under "data", and
// both places are read.
TEST_F(Catalog, RefreshPackKeepsTheListsMetricsWhenTheReplyHasNone)
{
    serve(
        R"({"statusCode":200,"data":{"catalog":[{"manifest":{"id":"p1","name":"Beta"},"storeMetrics":{"installCount":5}}]}})");
    (void)await(controller->refresh());
    fake.transport->routes.insert(
        u"GET /saas-store/packs/p1"_s,
        Reply::json(
            R"({"statusCode":200,"data":{"pack":{"manifest":{"id":"p1","name":"Beta 2"},"enabled":true}}})"));
    auto merged = await(controller->refreshPack(u" p1 "_s));
    ASSERT_TRUE(merged.hasValue());
    EXPECT_TRUE(merged.value());
    EXPECT_EQ(names(), QStringList{u"Beta 2"_s});
    EXPECT_EQ(state().packs[0].storeMetrics().installCount(), 5);
    EXPECT_TRUE(state().packs[0].enabled());

    fake.transport->routes.insert(
        u"GET /saas-store/packs/p1"_s,
        Reply::json(R"({"statusCode":200,"pack":{"manifest":{"id":"p1","name":"Beta"},"storeMetrics":{}}})"));
    (void)await(controller->refreshPack(u"p1"_s));
    EXPECT_EQ(state().packs[0].storeMetrics().installCount(), 0);

    // A pack that is not listed yet goes in by name.
    fake.transport->routes.insert(
        u"GET /saas-store/packs/p0"_s,
        Reply::json(R"({"statusCode":200,"data":{"pack":{"manifest":{"id":"p0","name":"alpha"}}}})"));
    (void)await(controller->refreshPack(u"p0"_s));
    // "alpha" goes before "Beta", so the list is put back in order after a single pack is merged.
    EXPECT_EQ(names(), (QStringList{u"alpha"_s, u"Beta"_s}));
}

TEST_F(Catalog, RefreshPackResults)
{
    // A blank id is answered with false before anything is sent, as the empty request list shows.
    EXPECT_FALSE(await(controller->refreshPack(u"  "_s)).value());
    EXPECT_TRUE(fake.transport->requests.empty());
    fake.transport->routes.insert(u"GET /saas-store/packs/p1"_s,
                                  Reply::json(R"({"statusCode":200,"data":{}})"));
    // False means that there was no pack to merge, be it an empty reply or a 404. A 500 gives a
    // result without a value, so callers can tell an absent pack from a failed request.
    EXPECT_FALSE(await(controller->refreshPack(u"p1"_s)).value());
    fake.transport->routes.insert(u"GET /saas-store/packs/p1"_s, Reply::json(R"({"statusCode":404})", 404));
    EXPECT_FALSE(await(controller->refreshPack(u"p1"_s)).value());
    fake.transport->routes.insert(u"GET /saas-store/packs/p1"_s, Reply::json(R"({"statusCode":500})", 500));
    EXPECT_FALSE(await(controller->refreshPack(u"p1"_s)).hasValue());
    EXPECT_TRUE(state().packs.isEmpty());
}

TEST_F(Catalog, EveryChangeIsOneSignal)
{
    // The id is trimmed first, so the second call is a duplicate and the third is blank. Neither
    // alters the set, and so neither emits a signal.
    controller->markEnablePending(u" p1 "_s);
    EXPECT_EQ(changes, 1);
    controller->markEnablePending(u"p1"_s);
    controller->markEnablePending(u"  "_s);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(state().pendingEnablePackIds, QStringList{u"p1"_s});
}

// --- realtime operation updates ---

QJsonValue update(bool wrapped, const char *state, const char *kind, const char *packId = "p1")
{
    QJsonObject operation{{u"operationId"_s, u"op-1"_s},
                          {u"packId"_s, QString::fromLatin1(packId)},
                          {u"kind"_s, QString::fromLatin1(kind)},
                          {u"state"_s, QString::fromLatin1(state)}};
    if (!wrapped)
        return operation;
    // The outer "state" is a decoy: reading it instead of the operation's own would make a running
    // enable look ready at once.
    return QJsonObject{{u"operation"_s, operation}, {u"state"_s, u"ready"_s}};
}

// The parameter chooses whether updates arrive bare or inside an "operation" object; both forms
// must behave alike.
class OperationUpdates : public Catalog, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        // The base class builds the controller and has to run first. The route added here is the
        // one a finished enable reloads.
        Catalog::SetUp();
        fake.transport->routes.insert(
            u"GET /saas-store/packs/p1"_s,
            Reply::json(R"({"statusCode":200,"data":{"pack":{"manifest":{"id":"p1","name":"One"}}}})"));
    }
    qsizetype packLoads() const { return fake.transport->count(u"GET /saas-store/packs/p1"_s); }
};

TEST_P(OperationUpdates, ARunningEnableIsPendingUntilReadyReloadsIt)
{
    // Kind and state are compared without blanks or case, so " Enable " and " READY " count as
    // enable and ready.
    controller->handleOperationUpdate(update(GetParam(), "downloading", " Enable "));
    EXPECT_EQ(state().pendingEnablePackIds, QStringList{u"p1"_s});
    controller->handleOperationUpdate(update(GetParam(), " READY ", "enable"));
    // Removal is polled because the id stays pending until the pack's reload has been answered.
    ASSERT_TRUE(test::waitFor([&] { return state().pendingEnablePackIds.isEmpty(); }));
    EXPECT_EQ(packLoads(), 1);
    EXPECT_EQ(names(), QStringList{u"One"_s});
}

TEST_P(OperationUpdates, FailedAndCancelledRemoveWithoutAReload)
{
    for (const char *end : {"failed", "cancelled"}) {
        controller->handleOperationUpdate(update(GetParam(), "queued", "enable"));
        ASSERT_EQ(state().pendingEnablePackIds, QStringList{u"p1"_s});
        // Here the id must be gone as soon as the call returns, since no request is involved.
        controller->handleOperationUpdate(update(GetParam(), end, "enable"));
        EXPECT_TRUE(state().pendingEnablePackIds.isEmpty()) << end;
    }
    EXPECT_EQ(packLoads(), 0);
}

TEST_P(OperationUpdates, OtherKindsAndBlankIdsAddNothing)
{
    controller->handleOperationUpdate(update(GetParam(), "downloading", "disable"));
    controller->handleOperationUpdate(update(GetParam(), "queued", "enable", "  "));
    controller->handleOperationUpdate(QJsonValue(u"not an object"_s));
    // A list is not an operation even when it holds an object that has a pack id.
    controller->handleOperationUpdate(QJsonArray{QJsonObject{{u"packId"_s, u"p1"_s}}});
    EXPECT_TRUE(state().pendingEnablePackIds.isEmpty());
    // Ignored updates are silent as well: no signal goes out when the state has not changed.
    EXPECT_EQ(changes, 0);
}

INSTANTIATE_TEST_SUITE_P(WrappedOrNot, OperationUpdates, ::testing::Bool());

TEST_F(Catalog, ReadyLeavesThePendingSetEvenWhenTheReloadFails)
{
    fake.transport->routes.insert(u"GET /saas-store/packs/p1"_s, Reply::json(R"({"statusCode":500})", 500));
    controller->markEnablePending(u"p1"_s);
    controller->handleOperationUpdate(update(false, "ready", "enable"));
    // A failed reload must still release the id, or the pack would stay pending although its
    // operation has ended.
    ASSERT_TRUE(test::waitFor([&] { return state().pendingEnablePackIds.isEmpty(); }));
}

// Only p1 survives: it is enabled but its runtime is not ready. p2 is ready with an active
// version, p3's status is failed, p4's health is unhealthy, and "gone" is not in the list. p5 is
// listed but was never marked, and a refresh does not add it.
TEST_F(Catalog, ARefreshKeepsOnlyPendingPacksThatAreListedNotActiveAndNotFailed)
{
    for (const char *id : {"p1", "p2", "p3", "p4", "gone"})
        controller->markEnablePending(QString::fromLatin1(id));
    serve(R"({"statusCode":200,"data":{"catalog":[
        {"manifest":{"id":"p1","name":"a"},"enabled":true,"runtimeReady":false,"installedVersion":"1.0"},
        {"manifest":{"id":"p2","name":"b"},"enabled":true,"runtimeReady":true,"activeRuntimeVersion":"1.0"},
        {"manifest":{"id":"p3","name":"c"},"runtimeStatus":" Failed "},
        {"manifest":{"id":"p4","name":"d"},"runtimeHealth":"UNHEALTHY"},
        {"manifest":{"id":"p5","name":"e"}}]}})");
    (void)await(controller->refresh());
    EXPECT_EQ(state().pendingEnablePackIds, QStringList{u"p1"_s});
}

// --- Discover payloads and disposal ---

TEST_F(Catalog, ADiscoverPayloadSetsTheCatalogAndItsFreshness)
{
    controller->markEnablePending(u"p1"_s);
    // Categories come from "toolCategories" here, not from "categories" as in the catalog's own
    // reply. The last argument tells whether the payload is fresh: false shows the list without
    // recording a successful refresh.
    controller->applyDiscoverCatalog(storetest::object(R"({"catalog":[{"manifest":{"id":"d","name":"Disc"}}],
        "toolCategories":[{"key":"Travel"}],"storefront":{"heroPackId":"d"}})"),
                                     false);
    EXPECT_EQ(names(), QStringList{u"Disc"_s});
    EXPECT_TRUE(state().hydratedFromCache);
    EXPECT_FALSE(state().isFresh);
    EXPECT_FALSE(state().lastSuccessfulRefresh);
    EXPECT_EQ(state().categories[0].key(), u"travel"_s);
    // An empty list is a valid payload and clears the packs.
    controller->applyDiscoverCatalog(storetest::object(R"({"catalog":[]})"), true);
    EXPECT_TRUE(state().packs.isEmpty());
    EXPECT_TRUE(state().isFresh);
    EXPECT_EQ(state().lastSuccessfulRefresh, std::optional<QDateTime>(now));
    // Unlike a refresh, a Discover payload does not prune the pending set: p1 stays although
    // neither payload lists it. It writes no cache entry either.
    EXPECT_EQ(state().pendingEnablePackIds, QStringList{u"p1"_s});
    EXPECT_TRUE(cache.isEmpty());
}

TEST_F(Catalog, DisposingDropsARunningRefresh)
{
    serve({u"Late"_s});
    fake.transport->hold = true;
    auto refreshing = controller->refresh();
    waitHeld(1);
    controller->dispose();
    fake.transport->release();
    // the reply has been delivered and handled, not just not yet arrived
    ASSERT_TRUE(test::waitFor([&] { return refreshing.isFinished(); }));
    EXPECT_TRUE(names().isEmpty());
    EXPECT_TRUE(cache.isEmpty());
}

} // namespace
