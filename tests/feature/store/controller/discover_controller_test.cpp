// The Discover page's state on a fake transport, a fake clock and in-memory storage: the day-long
// cache, the load and its unwrapping, the fallback, a previous user's reply, the skill filters and
// categories, and the reload after a detail page closes.
#include "core/routes/route_keys.h"
#include "feature/store/controller/discover_controller.h"
#include "feature/store/model/creator_skill_detail_route_args.h"
#include "store_fake_transport.h"
#include "wait.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;
using osvara::test::await;
using osvara::test::waitFor;
using storetest::Reply;

namespace {

// Runs the Discover page's controller through whole page loads and checks the state it ends in.
// The fixture wires three controllers in a chain: the agent catalog at the bottom, the service
// catalog reading from it, and the Discover controller feeding both packs and skills from one
// reply. Routes are answered from a table in the fake transport, which can also hold requests so a
// test can look at the state before a reply. User id, clock and storage are fixture members read
// through lambdas, so a test can change them between steps. Calling build() again stands for a
// restart, because storage outlives the controllers.
const QString discoverRoute = u"GET /saas-store/discover"_s;
const QString legacyRoute = u"GET /creator-public/catalog"_s;
const QString ownedRoute = u"GET /creator-market/owned"_s;
const QString catalogRoute = u"GET /saas-store/catalog"_s;

// Four "skills" entries give three skills, because the plain string is skipped: ids "s1", "2"
// (sent as a number and read as text) and "s3". The second has the text "true" for "owned" and no
// category, and "s3" has no "owned", so s1 alone counts as owned.
constexpr const char *storefront =
    R"({"catalog":[{"manifest":{"id":"mail","name":"Mail Desk","category":"communication"}}],
    "toolCategories":[{"key":"communication","label":"Communication"}],
    "skills":[{"id":"s1","title":"Inbox triage","creatorHandle":"MailWizard","category":"Email","owned":true},
              {"id":2,"title":"Trip plan","owned":"true"},
              "not an object",
              {"id":"s3","title":"Poems","category":"writing"}],
    "trending":[{"kind":"skill","id":"s1"}],"topFree":[{"kind":"ai_tool","id":"mail"}],"topPaid":[]})";

class Discover : public ::testing::Test {
protected:
    storetest::StoreFakeClient fake;
    ServiceNetworkService service{std::make_shared<ServiceNetworkRepository>(fake.client)};
    // The blanks are deliberate: the cache entry is expected under "user-1", so the id has to be
    // trimmed before it becomes part of the key.
    QString userId = u" user-1 "_s;
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    QHash<QString, QString> storage;
    std::unique_ptr<MiniAppCatalogController> catalog;
    std::unique_ptr<ServiceCatalogController> serviceCatalog;
    std::unique_ptr<DiscoverController> discover;

    void SetUp() override { build(); }

    // Replaces all three controllers but leaves storage, user, clock and routes alone. The two
    // upper controllers hold raw pointers into the lower ones, so they are destroyed before the
    // catalog they point at is replaced.
    void build()
    {
        discover.reset();
        serviceCatalog.reset();
        MiniAppCatalogController::Services c;
        c.service = &service;
        c.userId = [this] { return userId; };
        c.now = [this] { return now; };
        // The catalog's own cache is switched off here, so packs visible before a reply can have
        // come only from the Discover entry.
        c.readCache = [](const QString &) -> std::optional<QString> { return std::nullopt; };
        c.writeCache = [](const QString &, const QString &) {};
        catalog = std::make_unique<MiniAppCatalogController>(c);
        serviceCatalog = std::make_unique<ServiceCatalogController>(catalog.get());
        DiscoverController::Services s;
        s.catalog = catalog.get();
        s.serviceCatalog = serviceCatalog.get();
        s.get = [this](const QString &path) { return fake.client->get(path); };
        s.userId = [this] { return userId; };
        s.now = [this] { return now; };
        s.read = [this](const QString &key) -> std::optional<QString> {
            // A missing key has to be reported as nullopt; value() alone would return a null
            // string, which is still an engaged optional.
            if (!storage.contains(key))
                return std::nullopt;
            return storage.value(key);
        };
        s.write = [this](const QString &key, const QString &value) { storage.insert(key, value); };
        discover = std::make_unique<DiscoverController>(s);
    }
    void serve(const QString &route, const char *json, int status = 200)
    {
        fake.transport->routes.insert(route, Reply::json(json, status));
    }
    // Writes an entry in the stored format by joining text. The payload goes in as raw JSON and
    // cachedAt is not escaped, so the payload must be valid JSON and cachedAt free of quotes.
    void cacheAt(const QString &cachedAt, const char *payload = storefront)
    {
        storage.insert(u"discover_storefront_v1:user-1"_s, u"{\"cachedAt\":\""_s + cachedAt +
                                                               u"\",\"payload\":"_s +
                                                               QString::fromUtf8(payload) + u"}"_s);
    }
    // Starts with the storefront request held, so only the cache can have shown anything.
    void startHeld()
    {
        fake.transport->hold = true;
        discover->start();
    }
    void load() { await(discover->loadStorefront()); }
    QStringList skillIds() const
    {
        QStringList ids;
        for (const auto &s : discover->state().skills)
            ids << json::text(s.value(u"id"_s));
        return ids;
    }
    QStringList packIds() const
    {
        QStringList ids;
        for (const auto &p : serviceCatalog->state().packs)
            ids << p.id();
        return ids;
    }
};

// With the clock at 10:00 on 1 March, 10:00 on 28 February is exactly 24 hours old and still
// shown, with or without fractional seconds. A stamp 22 hours in the future is shown too, while
// text that is no date, or empty text, counts as no cache.
TEST_F(Discover, ACacheOfExactlyADayIsShownAndOneMicrosecondOlderIsNot)
{
    struct Case {
        QString cachedAt;
        bool shown;
    };
    for (const Case &c :
         {Case{u"2026-02-28T10:00:00.000000"_s, true}, Case{u"2026-02-28T09:59:59.999999"_s, false},
          Case{u"2026-03-02T08:00:00.000000"_s, true}, Case{u"2026-02-28T10:00:00"_s, true},
          Case{u"yesterday"_s, false}, Case{u""_s, false}}) {
        SCOPED_TRACE(c.cachedAt.toStdString());
        storage.clear();
        // The previous round left its request held and never answered, so it is discarded before
        // the next controller sends its own.
        fake.transport->held.clear();
        build();
        // Filling storage after build() but before start() works because the entry is read on
        // start, not on construction.
        cacheAt(c.cachedAt);
        startHeld();
        EXPECT_EQ(discover->state().storefrontLoaded, c.shown);
        EXPECT_EQ(skillIds(), c.shown ? (QStringList{u"s1"_s, u"2"_s, u"s3"_s}) : QStringList());
        EXPECT_EQ(packIds(), c.shown ? QStringList{u"mail"_s} : QStringList());
    }
}

TEST_F(Discover, AnUnreadableOrInvalidCacheIsIgnored)
{
    // In order: broken JSON, a list at the top, a payload without "skills", and a payload that is
    // a list. The last two are one hour old, so their shape and not their age is what rejects
    // them.
    for (const QString &text : {u"{not json"_s, u"[1,2]"_s,
                                u"{\"cachedAt\":\"2026-03-01T09:00:00.000\",\"payload\":{\"catalog\":[]}}"_s,
                                u"{\"cachedAt\":\"2026-03-01T09:00:00.000\",\"payload\":[]}"_s}) {
        SCOPED_TRACE(text.toStdString());
        fake.transport->held.clear();
        build();
        storage.insert(u"discover_storefront_v1:user-1"_s, text);
        startHeld();
        EXPECT_FALSE(discover->state().storefrontLoaded);
    }
}

TEST_F(Discover, ALoadAppliesUnwrapsAndCachesThePayload)
{
    // The storefront is put inside a "data" envelope, the form the load has to unwrap. Starting
    // from a QByteArray makes the plus signs join text instead of adding pointers.
    const QByteArray wrapped = QByteArray(R"({"statusCode":200,"data":)") + storefront + "}";
    serve(discoverRoute, wrapped.constData());
    load();
    EXPECT_TRUE(discover->state().storefrontLoaded);
    EXPECT_FALSE(discover->state().loadFailed);
    EXPECT_EQ(skillIds(), (QStringList{u"s1"_s, u"2"_s, u"s3"_s}));
    // "owned" must be the literal true.
    EXPECT_EQ(discover->state().ownedSkillIds, QSet<QString>{u"s1"_s});
    EXPECT_EQ(discover->state().trending.size(), 1);
    EXPECT_EQ(discover->state().topFree.size(), 1);
    EXPECT_EQ(packIds(), QStringList{u"mail"_s});
    EXPECT_TRUE(catalog->state().isFresh);

    ASSERT_TRUE(storage.contains(u"discover_storefront_v1:user-1"_s));
    const auto entry =
        storetest::object(storage.value(u"discover_storefront_v1:user-1"_s).toUtf8().constData());
    // The stamp comes from the injected clock and has six fractional digits, the precision the age
    // check is tested with.
    EXPECT_EQ(json::text(entry.value(u"cachedAt"_s)), u"2026-03-01T10:00:00.000000"_s);
    // "skills" sits directly under "payload", so what is stored is the unwrapped object and not
    // the envelope.
    EXPECT_TRUE(entry.value(u"payload"_s).toMap().value(u"skills"_s).isArray());

    // The next run shows that entry before its own load answers.
    fake.transport->held.clear();
    build();
    startHeld();
    EXPECT_EQ(skillIds(), (QStringList{u"s1"_s, u"2"_s, u"s3"_s}));
    // A payload shown from storage fills the catalog without marking it fresh; a reply from the
    // server does mark it.
    EXPECT_FALSE(catalog->state().isFresh);
}

TEST_F(Discover, ABodyWhoseDataIsNoObjectIsThePayloadItself)
{
    // "data" is a text here, so it cannot be the payload, and the members next to it are read
    // instead.
    serve(discoverRoute, R"({"data":"x","catalog":[],"skills":[{"id":"only"}]})");
    load();
    EXPECT_EQ(skillIds(), QStringList{u"only"_s});
}

TEST_F(Discover, WithoutAUserTheStorefrontShowsAndNothingIsCached)
{
    // An id of blanks trims to nothing, which counts as no user: there is no cache key, so the
    // load shows its result and skips the write.
    userId = u"   "_s;
    build();
    EXPECT_FALSE(discover->cacheKey().has_value());
    serve(discoverRoute, storefront);
    load();
    EXPECT_TRUE(discover->state().storefrontLoaded);
    EXPECT_EQ(skillIds().size(), 3);
    EXPECT_TRUE(storage.isEmpty());
}

TEST_F(Discover, AFailedLoadKeepsWhatIsShown)
{
    serve(discoverRoute, storefront);
    load();
    // Two ways to fail: an HTTP error, and a 200 whose body lacks "skills". Since a storefront is
    // already shown, neither sets loadFailed, and the legacy route's count of zero proves the
    // fallback did not run.
    for (const auto &[body, status] :
         {std::pair{R"({"message":"down"})", 503}, std::pair{R"({"catalog":[]})", 200}}) {
        serve(discoverRoute, body, status);
        load();
        EXPECT_EQ(skillIds(), (QStringList{u"s1"_s, u"2"_s, u"s3"_s}));
        EXPECT_FALSE(discover->state().loadFailed);
    }
    EXPECT_EQ(fake.transport->count(legacyRoute), 0);
}

TEST_F(Discover, BeforeAnythingIsShownAFailedLoadRunsTheFallback)
{
    serve(discoverRoute, R"({"catalog":[]})"); // no "skills": invalid
    serve(catalogRoute,
          R"({"statusCode":200,"data":{"catalog":[{"manifest":{"id":"cal","name":"Calendar"}}]}})");
    // Both older routes answer with a bare list. The 7 is skipped, leaving L1 and L2. Of the owned
    // entries just the first has a usable "promptId", so L2 is the one owned skill.
    fake.transport->routes.insert(legacyRoute, {200, R"([{"id":"L1","title":"Legacy"},7,{"id":"L2"}])"});
    fake.transport->routes.insert(ownedRoute, {200, R"([{"promptId":"L2"},{"promptId":""},{"x":1}])"});
    load();
    EXPECT_EQ(fake.transport->count(legacyRoute), 1);
    EXPECT_EQ(fake.transport->count(ownedRoute), 1);
    EXPECT_TRUE(discover->state().storefrontLoaded);
    EXPECT_FALSE(discover->state().loadFailed);
    EXPECT_EQ(skillIds(), (QStringList{u"L1"_s, u"L2"_s}));
    EXPECT_EQ(discover->state().ownedSkillIds, QSet<QString>{u"L2"_s});
    // The fallback's sources carry no rankings, so the ranked lists stay empty although skills and
    // packs are shown.
    EXPECT_TRUE(discover->state().trending.isEmpty());
    EXPECT_EQ(packIds(), QStringList{u"cal"_s});
    // The fallback writes no cache entry.
    EXPECT_TRUE(storage.isEmpty());
}

TEST_F(Discover, AFallbackWithNothingFailsUntilARetrySucceeds)
{
    serve(discoverRoute, R"({"message":"down"})", 500);
    serve(catalogRoute, R"({"message":"down"})", 500);
    serve(legacyRoute, R"({"message":"down"})", 500);
    serve(ownedRoute, R"({"message":"down"})", 500);
    load();
    // storefrontLoaded means that the load has ended, not that it succeeded; loadFailed tells the
    // two apart.
    EXPECT_TRUE(discover->state().storefrontLoaded);
    EXPECT_TRUE(discover->state().loadFailed);

    // Creator requests failing but agents present: the agents, no error.
    serve(catalogRoute,
          R"({"statusCode":200,"data":{"catalog":[{"manifest":{"id":"cal","name":"Calendar"}}]}})");
    // A new controller starts with nothing shown, which is the condition for the fallback to run
    // again.
    build();
    load();
    EXPECT_FALSE(discover->state().loadFailed);
    EXPECT_TRUE(skillIds().isEmpty());

    serve(catalogRoute, R"({"message":"down"})", 500);
    build();
    load();
    ASSERT_TRUE(discover->state().loadFailed);
    serve(discoverRoute, storefront);
    discover->retry();
    // The retry is followed by polling the state, since the test takes no future from it.
    ASSERT_TRUE(waitFor([&] { return !discover->state().loadFailed; }));
    EXPECT_EQ(skillIds().size(), 3);
}

TEST_F(Discover, AReplyForAPreviousUserIsDropped)
{
    serve(discoverRoute, storefront);
    fake.transport->hold = true;
    // The request goes out for user-1 and is held. The user must change before the release, and
    // the await must come after it, because a held request would never finish.
    auto done = discover->loadStorefront();
    userId = u"user-2"_s;
    fake.transport->release();
    await(done);
    EXPECT_FALSE(discover->state().storefrontLoaded);
    // Nothing is stored under either user's key.
    EXPECT_TRUE(storage.isEmpty());
}

TEST_F(Discover, SkillsFilterByCategoryAndByEverySearchedField)
{
    serve(discoverRoute, storefront);
    EXPECT_EQ(discover->categories(), QStringList{u"all"_s});
    load();
    // "Email" lower-cased; a skill without category is "productivity".
    EXPECT_EQ(discover->categories(),
              (QStringList{u"all"_s, u"communication"_s, u"email"_s, u"productivity"_s, u"writing"_s}));
    EXPECT_EQ(discover->categoryLabel(u"communication"_s), u"Communication"_s);
    EXPECT_EQ(discover->categoryLabel(u"all"_s), u"All"_s);
    // "writing" has no entry in "toolCategories", so its label is the key with a capital letter.
    EXPECT_EQ(discover->categoryLabel(u"writing"_s), u"Writing"_s);
    EXPECT_EQ(discover->visiblePrompts(u"productivity"_s).size(), 1);

    QSignalSpy changes(serviceCatalog.get(), &ServiceCatalogController::stateChanged);
    // The query is stored as typed but compared without its blanks. "mail" is not in the title
    // "Inbox triage"; it matches s1 through the handle "MailWizard" and the category "Email",
    // ignoring case.
    discover->setSearchQuery(u" mail "_s);
    EXPECT_EQ(serviceCatalog->state().searchQuery, u" mail "_s);
    EXPECT_EQ(changes.size(), 1);
    const auto found = discover->visiblePrompts(u"all"_s);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(json::text(found.first().value(u"id"_s)), u"s1"_s);
    EXPECT_EQ(serviceCatalog->state().visiblePacks().size(), 1);
    discover->setSearchQuery(u"poe"_s);
    EXPECT_EQ(discover->visiblePrompts(u"all"_s).size(), 1);
    // The category and the query both have to match: "poe" finds "Poems", which is in "writing"
    // and so not under "email".
    EXPECT_TRUE(discover->visiblePrompts(u"email"_s).isEmpty());
    EXPECT_TRUE(serviceCatalog->state().visiblePacks().isEmpty());
}

TEST_F(Discover, DetailPagesArePushedAndTheirCloseReloads)
{
    serve(discoverRoute, storefront);
    load();
    QSignalSpy pushes(discover.get(), &DiscoverController::pushRequested);
    discover->openPrompt(u"s3"_s);
    // An unknown id still pushes the page, with the id but no record, so the second argument reads
    // back as an invalid QVariant.
    discover->openPrompt(u"gone"_s);
    discover->openDetail(u" mail "_s);
    ASSERT_EQ(pushes.size(), 3);
    EXPECT_EQ(pushes.at(0).at(0).toString(), core::routes::creatorPromptDetail);
    const auto withRecord = CreatorSkillDetailRouteArgs::read(pushes.at(0).at(1));
    ASSERT_TRUE(withRecord.has_value());
    EXPECT_EQ(withRecord->first.toString(), u"s3"_s);
    EXPECT_EQ(withRecord->second.toMap().value(u"title"_s).toString(), u"Poems"_s);
    const auto withoutRecord = CreatorSkillDetailRouteArgs::read(pushes.at(1).at(1));
    ASSERT_TRUE(withoutRecord.has_value());
    EXPECT_FALSE(withoutRecord->second.isValid());
    EXPECT_EQ(pushes.at(2).at(0).toString(), core::routes::serviceDetail);
    EXPECT_EQ(pushes.at(2).at(1).toMap().value(u"packId"_s).toString(), u"mail"_s);

    serve(discoverRoute, R"({"catalog":[],"skills":[{"id":"new"}]})");
    await(discover->detailClosed());
    // One request from the first load and one from the close, so opening the pages sent none.
    EXPECT_EQ(fake.transport->count(discoverRoute), 2);
    EXPECT_EQ(skillIds(), QStringList{u"new"_s});
}

} // namespace
