// Catalog links: the accepted forms, and the coordinator over fake storage, a fake stream, a fake
// navigator and a fake clock: readiness, the newest link winning, a restart, the delete that spares
// a newer link, one subscription, the launch link and the install referrer.
#include "core/routes/route_keys.h"
#include "fake_scheduler.h"
#include "feature/store/controller/catalog_link_coordinator.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;

namespace {

// Runs the event loop until the chains of queued deliveries have settled.
void drain()
{
    // A fixed number of rounds: one delivery may queue the next, and the limit still ends the loop
    // if that never stops.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

const QString web = u"osvara.example"_s;

struct LinkCase {
    QString uri;
    QString path; // empty: no link
    QString host = web;
};

class CatalogLinkForm : public ::testing::TestWithParam<LinkCase> {};

// A refused link is compared as an empty path, so one check covers both the accepted and the
// refused forms.
TEST_P(CatalogLinkForm, ParsesOnlyTheTwoSegmentForms)
{
    const LinkCase &c = GetParam();
    const auto link = CatalogItemLink::fromUri(QUrl(c.uri), c.host);
    EXPECT_EQ(link ? link->path() : QString(), c.path) << c.uri.toStdString();
}

// The longest id accepted. The cases below try it as it is and with one more letter, 129, which is
// refused.
const QString id128 = QString(128, u'a');

// Query and fragment are dropped and the host may be in capitals. A trailing slash, an escaped or
// plain space, another section, a missing id, another host and plain http are all refused. The
// last case has no web host set, so even the usual https address is no link.
INSTANTIATE_TEST_SUITE_P(
    Forms, CatalogLinkForm,
    ::testing::Values(LinkCase{u"osvara://catalog/ai-tools/mail.v2_x-1"_s, u"/ai-tools/mail.v2_x-1"_s},
                      LinkCase{u"https://osvara.example/skills/s1?ref=x#top"_s, u"/skills/s1"_s},
                      LinkCase{u"https://OSVARA.example/ai-tools/mail"_s, u"/ai-tools/mail"_s},
                      LinkCase{u"osvara://catalog/skills/"_s + id128, u"/skills/"_s + id128},
                      LinkCase{u"osvara://catalog/skills/"_s + id128 + u"a"_s, u""_s},
                      LinkCase{u"osvara://catalog/skills/s1/"_s, u""_s},
                      LinkCase{u"osvara://catalog/skills/a%20b"_s, u""_s},
                      LinkCase{u"osvara://catalog/skills/a b"_s, u""_s},
                      LinkCase{u"osvara://catalog/apps/s1"_s, u""_s},
                      LinkCase{u"osvara://catalog/skills"_s, u""_s},
                      LinkCase{u"osvara://store/skills/s1"_s, u""_s},
                      LinkCase{u"http://osvara.example/skills/s1"_s, u""_s},
                      LinkCase{u"https://evil.example/skills/s1"_s, u""_s},
                      LinkCase{u"https://osvara.example/skills/s1"_s, u""_s, u""_s}));

// Storage belongs to the fixture and not to the coordinator, so calling build() again acts as a
// restart that keeps what was saved.
class Links : public ::testing::Test {
protected:
    QHash<QString, QString> storage;
    // The callback the coordinator subscribed with; a test delivers a link by calling it. It is
    // empty before start() and after the subscription ends.
    std::function<void(const QString &)> stream;
    int subscriptions = 0;
    int unsubscriptions = 0;
    bool navigator = true;
    bool pushFails = false;
    QList<std::pair<QString, QVariant>> pushed;
    // Runs inside push, before its result is known, so a test can let something happen while a
    // link is opening.
    std::function<void()> duringPush;
    // Empty until the coordinator asks, and a new promise each time, because a promise is answered
    // once and a restart asks again.
    std::optional<core::Promise<std::optional<QString>>> launch;
    std::optional<core::Promise<core::Expected<QVariantMap, QString>>> referrer;
    int referrerAsks = 0;
    test::FakeScheduler clock;
    std::unique_ptr<CatalogLinkCoordinator> links;

    void SetUp() override { build(); }
    void build()
    {
        CatalogLinkCoordinator::Services s;
        s.subscribe = [this](std::function<void(const QString &)> onLink) -> std::function<void()> {
            ++subscriptions;
            stream = std::move(onLink);
            // The function returned here is how the coordinator ends its subscription; counting
            // its calls shows whether dispose() did so once.
            return [this] {
                ++unsubscriptions;
                stream = {};
            };
        };
        s.launchLink = [this] {
            launch.emplace();
            return launch->future();
        };
        s.installReferrer = [this] {
            ++referrerAsks;
            referrer.emplace();
            return referrer->future();
        };
        s.hasNavigator = [this] { return navigator; };
        // Only pushes that succeed are recorded; a false return tells the coordinator that the
        // link did not open.
        s.push = [this](const QString &route, const QVariant &argument) {
            if (duringPush)
                duringPush();
            if (pushFails)
                return false;
            pushed.append({route, argument});
            return true;
        };
        // A missing key gives nullopt and not an empty string, so the two stay distinct.
        s.read = [this](const QString &key) -> std::optional<QString> {
            if (!storage.contains(key))
                return std::nullopt;
            return storage.value(key);
        };
        s.write = [this](const QString &key, const QString &value) { storage.insert(key, value); };
        s.remove = [this](const QString &key) { storage.remove(key); };
        s.webHost = web;
        // Timeouts run on this clock, so they pass only when a test advances it.
        s.scheduler = &clock;
        links = std::make_unique<CatalogLinkCoordinator>(s);
    }
    // Starts with the launch link and the referrer both answered with nothing.
    void startQuiet()
    {
        links->start();
        launch->resolve(std::nullopt);
        drain();
        // The referrer is asked only after the launch link is settled, hence the drain before this
        // check. It is answered with a failure because that stores nothing, and some tests expect
        // the storage to stay empty.
        if (referrer)
            referrer->resolve(core::unexpected(u"no handler"_s));
        drain();
    }
    // The argument is either a map with a packId or the id itself, depending on the route; both
    // are written as route, space, id.
    QStringList pushedIds() const
    {
        QStringList out;
        for (const auto &[route, argument] : pushed)
            out << route + u' ' +
                       (argument.typeId() == QMetaType::QVariantMap
                            ? argument.toMap().value(u"packId"_s).toString()
                            : argument.toString());
        return out;
    }
};

TEST_F(Links, TwoLinksBeforeReadyOpenOnlyTheSecond)
{
    startQuiet();
    stream(u"osvara://catalog/ai-tools/first"_s);
    // There is one slot for a waiting link, so this one overwrites the first.
    stream(u"https://osvara.example/skills/second"_s);
    EXPECT_TRUE(pushed.isEmpty());
    links->setAppReady(true);
    // A link to skills opens the creator prompt route and a link to ai-tools the service route,
    // each with the id from the path.
    EXPECT_EQ(pushedIds(), QStringList{core::routes::creatorPromptDetail + u" second"_s});
    EXPECT_FALSE(storage.contains(CatalogLinkCoordinator::pendingKey));
    // Ready now: a link opens at once.
    stream(u"osvara://catalog/ai-tools/mail"_s);
    EXPECT_EQ(pushedIds().last(), core::routes::serviceDetail + u" mail"_s);
}

TEST_F(Links, AnInvalidOrHugeLinkIsDroppedWithoutATrace)
{
    startQuiet();
    links->setAppReady(true);
    stream(u"osvara://catalog/skills/s1/"_s);
    // About a million letters, far over the limit of 128: refused before anything is stored.
    stream(u"osvara://catalog/skills/"_s + QString(1 << 20, u'a'));
    EXPECT_TRUE(pushed.isEmpty());
    EXPECT_TRUE(storage.isEmpty());
}

TEST_F(Links, AWaitingLinkSurvivesARestart)
{
    startQuiet();
    stream(u"osvara://catalog/ai-tools/kept"_s);
    // The old coordinator is gone before the new one is built, so the link can pass between them
    // only through storage.
    links.reset();
    build();
    // The launch link and the referrer bring nothing here, so what opens below must be the stored
    // link.
    startQuiet();
    EXPECT_TRUE(pushed.isEmpty());
    links->setAppReady(true);
    EXPECT_EQ(pushedIds(), QStringList{core::routes::serviceDetail + u" kept"_s});
}

TEST_F(Links, WithoutANavigatorTheLinkWaits)
{
    startQuiet();
    navigator = false;
    links->setAppReady(true);
    // The app is ready, but there is nowhere to open the link, so it stays stored.
    stream(u"osvara://catalog/ai-tools/later"_s);
    EXPECT_TRUE(pushed.isEmpty());
    // A navigator that appears opens nothing by itself; the coordinator looks again when readiness
    // is set.
    navigator = true;
    links->setAppReady(false);
    links->setAppReady(true);
    EXPECT_EQ(pushedIds(), QStringList{core::routes::serviceDetail + u" later"_s});
}

TEST_F(Links, ALinkSavedWhileOneOpensSurvivesTheDeleteAndOpensNext)
{
    startQuiet();
    links->setAppReady(true);
    // The newer link's own push runs the hook too; without this flag each push would bring in
    // another link and the test would not settle.
    bool once = true;
    duringPush = [&] {
        if (once) {
            once = false;
            // Arrives while the older link is still being pushed and takes over the slot in
            // storage.
            stream(u"osvara://catalog/skills/newer"_s);
        }
    };
    stream(u"osvara://catalog/ai-tools/older"_s);
    // The older link has opened by now and its delete has run, but it spared the slot, which no
    // longer held its own path. The newer one opens later, from the event loop.
    EXPECT_EQ(storage.value(CatalogLinkCoordinator::pendingKey), u"/skills/newer"_s);
    drain();
    EXPECT_EQ(pushedIds(), (QStringList{core::routes::serviceDetail + u" older"_s,
                                        core::routes::creatorPromptDetail + u" newer"_s}));
    EXPECT_FALSE(storage.contains(CatalogLinkCoordinator::pendingKey));
}

TEST_F(Links, AFailedPushKeepsTheLinkWithoutPushingAgainAndAgain)
{
    startQuiet();
    pushFails = true;
    links->setAppReady(true);
    stream(u"osvara://catalog/ai-tools/mail"_s);
    // Gives a repeated try the chance to run; the link must still be stored afterwards.
    drain();
    EXPECT_EQ(storage.value(CatalogLinkCoordinator::pendingKey), u"/ai-tools/mail"_s);
    pushFails = false;
    // Readiness was already true, yet setting it again tries the stored link once more, and this
    // time it opens exactly once.
    links->setAppReady(true);
    EXPECT_EQ(pushedIds(), QStringList{core::routes::serviceDetail + u" mail"_s});
}

TEST_F(Links, StartTwiceSubscribesOnceAndDisposeClearsReadiness)
{
    links->start();
    // The second start() finds a subscription in place and adds none; two would deliver each link
    // twice.
    links->start();
    EXPECT_EQ(subscriptions, 1);
    links->setAppReady(true);
    links->dispose();
    EXPECT_EQ(unsubscriptions, 1);
    EXPECT_FALSE(links->appReady());
    links->dispose(); // safe without a subscription
    EXPECT_EQ(unsubscriptions, 1);
    // dispose() is not final: a later start() subscribes anew, which makes two in all.
    links->start();
    EXPECT_EQ(subscriptions, 2);
}

TEST_F(Links, TheLaunchLinkOpensUnlessTheStreamWasFirst)
{
    links->start();
    links->setAppReady(true);
    launch->resolve(u"osvara://catalog/ai-tools/launched"_s);
    drain();
    EXPECT_EQ(pushedIds(), QStringList{core::routes::serviceDetail + u" launched"_s});

    // The second half starts over with empty storage, so the link opened above cannot take part.
    pushed.clear();
    storage.clear();
    build();
    links->start();
    links->setAppReady(true);
    stream(u"osvara://catalog/ai-tools/streamed"_s);
    // The launch link is answered after the stream has delivered one, so it is dropped. If it were
    // not, a second entry would follow the streamed one.
    launch->resolve(u"osvara://catalog/ai-tools/launched"_s);
    drain();
    EXPECT_EQ(pushedIds(), QStringList{core::routes::serviceDetail + u" streamed"_s});
}

TEST_F(Links, ALaunchLinkThatNeverComesTimesOutAndTheReferrerIsStillAsked)
{
    links->start();
    EXPECT_EQ(referrerAsks, 0);
    // One millisecond short of the limit it still waits; the next one ends the wait, which checks
    // the limit exactly.
    clock.advance(CatalogLinkCoordinator::waitMs - 1);
    EXPECT_EQ(referrerAsks, 0);
    clock.advance(1);
    drain();
    EXPECT_EQ(referrerAsks, 1);
}

TEST_F(Links, TheReferrerSavesItsCatalogPathAndIsAskedAgainOnlyAfterAFailure)
{
    links->start();
    launch->resolve(std::nullopt);
    drain();
    ASSERT_EQ(referrerAsks, 1);
    // The referrer is read like a query string: catalog_path is taken out and its %2F decoded,
    // which gives /skills/ref-skill, and the other parameters are ignored.
    referrer->resolve(QVariantMap{{u"referrer"_s, u"utm_source=x&catalog_path=%2Fskills%2Fref-skill&b=2"_s},
                                  {u"available"_s, true}});
    drain();
    // The app is not ready in this test, so the path stays in storage where it can be checked.
    EXPECT_EQ(storage.value(CatalogLinkCoordinator::pendingKey), u"/skills/ref-skill"_s);
    EXPECT_EQ(storage.value(CatalogLinkCoordinator::referrerConsumedKey), u"1"_s);
    // Answered with "available": not asked in later runs.
    build();
    links->start();
    launch->resolve(std::nullopt);
    drain();
    // Still one: the stored mark outlived the restart.
    EXPECT_EQ(referrerAsks, 1);

    // A failure: asked again at the next launch.
    storage.clear();
    build();
    links->start();
    launch->resolve(std::nullopt);
    drain();
    referrer->resolve(core::unexpected(u"no handler"_s));
    drain();
    // A failure leaves no mark, so the next start may ask again.
    EXPECT_FALSE(storage.contains(CatalogLinkCoordinator::referrerConsumedKey));
    build();
    links->start();
    launch->resolve(std::nullopt);
    drain();
    // The first, third and fourth start asked; the second was stopped by the mark.
    EXPECT_EQ(referrerAsks, 3);
}

TEST_F(Links, TheReferrerYieldsToAReceivedOrWaitingLink)
{
    // Put there before start(), like a link left over from an earlier run. Readiness is not set,
    // so it stays waiting while the referrer answers.
    storage.insert(CatalogLinkCoordinator::pendingKey, u"/ai-tools/waiting"_s);
    links->start();
    launch->resolve(std::nullopt);
    drain();
    referrer->resolve(
        QVariantMap{{u"referrer"_s, u"catalog_path=/skills/ref"_s}, {u"available"_s, u"true"_s}});
    drain();
    // The link that was already waiting is not overwritten by the referrer's /skills/ref.
    EXPECT_EQ(storage.value(CatalogLinkCoordinator::pendingKey), u"/ai-tools/waiting"_s);
    // "available" must be the boolean true.
    EXPECT_FALSE(storage.contains(CatalogLinkCoordinator::referrerConsumedKey));
}

} // namespace
