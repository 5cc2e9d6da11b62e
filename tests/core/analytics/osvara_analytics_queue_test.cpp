#include "core/analytics/analytics_keys.h"
#include "core/analytics/osvara_analytics_queue.h"
#include "core/device/platform_information.h"
#include "core/platform/firebase_analytics.h"
#include "core/platform/firebase_core.h"
#include "core/storage/qent_storage.h"
#include "dev_server_suite.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara::core;
namespace keys = osvara::core::analytics_keys;

namespace {

// EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
// After a timeout of 10 s the test is marked failed and result() is still called.
template <typename T> T awaitFuture(const Future<T> &future)
{
    EXPECT_TRUE(osvara::test::waitFor([&] { return future.isFinished(); }, 10000));
    return future.result();
}

QString pendingKey()
{
    return QString::fromLatin1(keys::pendingEventsKey);
}

QString flowKey()
{
    return QString::fromLatin1(keys::onboardingFlowIdKey);
}

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FirebaseCore::initializeApp();
        // The observer captures this fixture, so TearDown must replace it before the object goes
        // away.
        FirebaseAnalytics::setObserver([this](const FirebaseAnalyticsCall &c) { vendorCalls << c; });
        PlatformInformation::setOverride(
            [] { return std::optional<PlatformFacts>(PlatformInformation::macOSExample()); });
        // Storage is one shared instance: whatever an earlier test left open is closed before this
        // test's own file is opened.
        QentStorage::instance().close();
        ASSERT_TRUE(QentStorage::instance().initializeDataBase(dir.filePath(u"kv.sqlite"_s)));
    }
    void TearDown() override
    {
        FirebaseAnalytics::setObserver({});
        PlatformInformation::clearOverride();
        QentStorage::instance().close();
    }

    // Without arguments there is no token, so a flush sends nothing and the loopback default is
    // not contacted. The lambdas capture both values by copy, so they outlive this call.
    std::unique_ptr<OsvaraAnalyticsQueue> makeQueue(std::optional<QString> token = std::nullopt,
                                                    QString baseUrl = {})
    {
        OsvaraAnalyticsQueue::Options options;
        options.token = [token] { return token; };
        options.baseUrl = [baseUrl] { return baseUrl.isEmpty() ? u"http://127.0.0.1:9"_s : baseUrl; };
        return std::make_unique<OsvaraAnalyticsQueue>(options);
    }

    // An unset key, unreadable text and a stored "[]" all come back as an empty array; a test that
    // must tell them apart reads the raw text.
    QJsonArray stored() const
    {
        return QJsonDocument::fromJson(
                   QentStorage::instance().read(pendingKey()).value_or(QString()).toUtf8())
            .array();
    }

    // Replaces the stored queue, so call it before the queue under test loads. Ids run from
    // seed-0, the oldest, to seed-(count - 1); seed(0) stores an empty array.
    void seed(int count)
    {
        QJsonArray records;
        for (int i = 0; i < count; ++i)
            records.append(QJsonObject{{u"eventId"_s, u"seed-%1"_s.arg(i)}, {u"name"_s, u"seeded"_s}});
        QentStorage::instance().store(
            pendingKey(), QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact)));
    }

    QTemporaryDir dir;
    QList<FirebaseAnalyticsCall> vendorCalls;
};

struct NameCase {
    const char *input;
    const char *normalized; // nullptr: dropped
};

class EventNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(EventNameTest, NormalisesOrDrops)
{
    const auto n = OsvaraAnalyticsQueue::normalizedName(QString::fromUtf8(GetParam().input));
    if (GetParam().normalized)
        EXPECT_EQ(n, QString::fromUtf8(GetParam().normalized));
    else
        EXPECT_EQ(n, std::nullopt);
}

// Trimming and lower-casing come before the check. The long names have 40 and 41 letters, "ab" and
// "a" have 2 and 1, so lengths 2 to 40 pass; a leading digit, an inner space or a hyphen drops the
// name.
INSTANTIATE_TEST_SUITE_P(Names, EventNameTest,
                         ::testing::Values(NameCase{"  Onboarding_Step_VIEWED ", "onboarding_step_viewed"},
                                           NameCase{"ab", "ab"}, NameCase{"a", nullptr},
                                           NameCase{"1abc", nullptr}, NameCase{"has space", nullptr},
                                           NameCase{"dash-name", nullptr},
                                           NameCase{"abcdefghijabcdefghijabcdefghijabcdefghij",
                                                    "abcdefghijabcdefghijabcdefghijabcdefghij"},
                                           NameCase{"abcdefghijabcdefghijabcdefghijabcdefghijk", nullptr},
                                           NameCase{"", nullptr}));

TEST(AnalyticsParameters, CleansToTheAllowList)
{
    const QJsonObject cleaned = OsvaraAnalyticsQueue::safeParameters({{u"step_id"_s, u"  welcome "_s},
                                                                      {u"goal_id"_s, QVariantList{1, 2}},
                                                                      {u"result"_s, u"   "_s},
                                                                      {u"email"_s, u"a@b.c"_s}});
    // Only the trimmed step_id is left: a list value, text that is blank after trimming and a key
    // off the allow list each drop out without failing the call.
    EXPECT_EQ(cleaned, (QJsonObject{{u"step_id"_s, u"welcome"_s}}));

    const QJsonObject kinds =
        OsvaraAnalyticsQueue::safeParameters({{u"step_index"_s, 3},
                                              {u"elapsed_ms"_s, 12.5},
                                              {u"entry_point"_s, true},
                                              {u"reason"_s, QVariant()},
                                              {u"catalog_version"_s, QVariantMap{{u"a"_s, 1}}},
                                              {u"error_code"_s, QString(150, u'x')}});
    EXPECT_EQ(kinds.value(u"step_index"_s), 3);
    EXPECT_EQ(kinds.value(u"elapsed_ms"_s), 12.5);
    EXPECT_EQ(kinds.value(u"entry_point"_s), true);
    EXPECT_FALSE(kinds.contains(u"reason"_s));
    EXPECT_FALSE(kinds.contains(u"catalog_version"_s));
    // Long text is cut, not dropped: 150 characters become 100.
    EXPECT_EQ(kinds.value(u"error_code"_s).toString(), QString(100, u'x'));
}

TEST_F(AnalyticsTest, TrackRecordsTheEventAndTellsTheVendor)
{
    auto queue = makeQueue();
    awaitFuture(queue->track(u" Auth_Started "_s, {{u"auth_provider"_s, u"email"_s}, {u"token"_s, u"x"_s}}));
    ASSERT_EQ(queue->pending().size(), 1);
    const QJsonObject r = queue->pending().first();
    EXPECT_EQ(r.value(u"name"_s), u"auth_started"_s);
    EXPECT_EQ(r.value(u"eventId"_s).toString().size(), 36);
    EXPECT_TRUE(r.value(u"occurredAt"_s).toString().endsWith(u'Z'));
    EXPECT_EQ(r.value(u"schemaVersion"_s), 3);
    EXPECT_EQ(r.value(u"platform"_s), u"macos"_s);
    EXPECT_EQ(r.value(u"appVersion"_s), u"1.4.2+42"_s);
    EXPECT_EQ(r.value(u"environment"_s), u"testing"_s); // the real environment
    EXPECT_EQ(r.value(u"parameters"_s).toObject(), (QJsonObject{{u"auth_provider"_s, u"email"_s}}));
    // No flow was begun here: track() starts one by itself and stores its id.
    ASSERT_TRUE(queue->flowId());
    EXPECT_EQ(r.value(u"flowId"_s), *queue->flowId());
    EXPECT_EQ(QentStorage::instance().read(flowKey()), queue->flowId());

    ASSERT_EQ(vendorCalls.size(), 1);
    EXPECT_EQ(vendorCalls.first().name, u"auth_started"_s);
    // The vendor gets the cleaned parameters too, so token is gone, plus the flow id under a
    // snake_case key.
    EXPECT_EQ(vendorCalls.first().parameters, (QJsonObject{{u"schema_version"_s, 3},
                                                           {u"platform"_s, u"macos"_s},
                                                           {u"flow_id"_s, *queue->flowId()},
                                                           {u"auth_provider"_s, u"email"_s}}));
    // Polled, because the queue may reach storage after the future of track() has finished.
    EXPECT_TRUE(osvara::test::waitFor([&] { return stored().size() == 1; }));
}

TEST_F(AnalyticsTest, DroppedNameRecordsNothing)
{
    auto queue = makeQueue();
    awaitFuture(queue->track(u"x"_s));
    EXPECT_TRUE(queue->pending().isEmpty());
    EXPECT_TRUE(vendorCalls.isEmpty());
    EXPECT_EQ(queue->scheduledFlushDelayMs(), std::nullopt);
}

TEST_F(AnalyticsTest, WithoutFlowTheRecordCarriesNoFlowId)
{
    auto queue = makeQueue();
    const QString flow = awaitFuture(queue->beginOnboardingFlow());
    EXPECT_EQ(awaitFuture(queue->beginOnboardingFlow()), flow);
    // The third argument leaves the flow id out of both the record and the vendor call, even
    // though a flow is active.
    awaitFuture(queue->track(u"settings_opened"_s, {}, false));
    EXPECT_FALSE(queue->pending().first().contains(u"flowId"_s));
    EXPECT_FALSE(vendorCalls.first().parameters.contains(u"flow_id"_s));
    awaitFuture(queue->completeOnboardingFlow());
    EXPECT_EQ(queue->flowId(), std::nullopt);
    EXPECT_EQ(QentStorage::instance().read(flowKey()), std::nullopt);
}

TEST_F(AnalyticsTest, The101stRecordPushesOutTheOldest)
{
    seed(100);
    auto queue = makeQueue();
    awaitFuture(queue->track(u"newest_event"_s));
    ASSERT_EQ(queue->pending().size(), 100);
    // 100 stored plus 1 new is over the limit of 100, so seed-0 is removed and seed-1 becomes the
    // oldest.
    EXPECT_EQ(queue->pending().first().value(u"eventId"_s), u"seed-1"_s);
    EXPECT_EQ(queue->pending().last().value(u"name"_s), u"newest_event"_s);
}

TEST_F(AnalyticsTest, FlushIsScheduledByQueueLength)
{
    struct Case {
        int pendingBefore;
        int delay;
    };
    // The new event counts: 18 + 1 = 19 still waits 2000 ms, 19 + 1 = 20 flushes at once.
    for (const Case c : {Case{0, 2000}, Case{18, 2000}, Case{19, 0}, Case{40, 0}}) {
        SCOPED_TRACE(c.pendingBefore);
        seed(c.pendingBefore);
        auto queue = makeQueue();
        QList<int> delays;
        QObject::connect(queue.get(), &OsvaraAnalyticsQueue::flushScheduled, queue.get(),
                         [&delays](int ms) { delays << ms; });
        awaitFuture(queue->track(u"step_viewed"_s));
        EXPECT_EQ(delays, QList<int>{c.delay});
        queue->dispose();
    }
}

TEST_F(AnalyticsTest, EarlierRecordsLoadOnlyWithTheFirstTrackOrFlowOrClear)
{
    seed(3);
    auto queue = makeQueue(u"tok"_s);
    // A token is supplied, so the empty list comes from nothing being loaded, not from a flush
    // refused for lack of a token.
    awaitFuture(queue->flush());
    EXPECT_TRUE(queue->pending().isEmpty()); // flush does not load
    awaitFuture(queue->beginOnboardingFlow());
    EXPECT_EQ(queue->pending().size(), 3);
}

TEST_F(AnalyticsTest, ClearIdentityEmptiesTheStoredQueueAndFlow)
{
    auto queue = makeQueue();
    awaitFuture(queue->track(u"one_event"_s));
    EXPECT_TRUE(osvara::test::waitFor([&] { return stored().size() == 1; }));
    vendorCalls.clear();
    awaitFuture(queue->clearIdentity());
    EXPECT_TRUE(queue->pending().isEmpty());
    // The queue is overwritten with an empty array while the flow key is removed; the raw text
    // shows the difference, which stored() would hide.
    EXPECT_EQ(QentStorage::instance().read(pendingKey()), u"[]"_s);
    EXPECT_EQ(QentStorage::instance().read(flowKey()), std::nullopt);
    EXPECT_EQ(queue->scheduledFlushDelayMs(), std::nullopt);
    ASSERT_EQ(vendorCalls.size(), 1);
    EXPECT_EQ(vendorCalls.first().kind, FirebaseAnalyticsCall::Kind::setUserId);
    EXPECT_EQ(vendorCalls.first().userId, std::nullopt);
}

TEST_F(AnalyticsTest, IdentifySetsTheUserAndFlushesSoon)
{
    auto queue = makeQueue();
    awaitFuture(queue->identify(u"  user-7 "_s));
    EXPECT_EQ(vendorCalls.value(0).userId, u"user-7"_s);
    // identify() schedules this even though no event has been tracked, and sooner than the 2000 ms
    // that follow a track().
    EXPECT_EQ(queue->scheduledFlushDelayMs(), 250);
    queue->dispose();
    awaitFuture(queue->identify(u"   "_s));
    EXPECT_EQ(vendorCalls.value(1).userId, std::nullopt);
    EXPECT_EQ(queue->scheduledFlushDelayMs(), std::nullopt);
}

TEST_F(AnalyticsTest, UnopenedStorageKeepsTheQueueInMemory)
{
    QentStorage::instance().close();
    auto queue = makeQueue();
    awaitFuture(queue->track(u"offline_event"_s));
    awaitFuture(queue->clearIdentity());
    awaitFuture(queue->track(u"offline_event"_s));
    // 1, not 2: clearIdentity() emptied the list in memory although there was no open database to
    // write to.
    EXPECT_EQ(queue->pending().size(), 1);
}

// Against the stand-in backend.
class AnalyticsOverHttp : public osvara::test::DevServerSuite<AnalyticsTest> {
protected:
    // Batches the backend recorded, oldest first; a post that was answered with an error does not
    // appear here.
    QJsonArray batches()
    {
        return server->get(u"/__control/analytics/events"_s).value(u"batches"_s).toArray();
    }
    QString base() const { return server->url().toString(); }
};

TEST_F(AnalyticsOverHttp, SendsTheOldestFiftyAndSchedulesTheNextBatch)
{
    seed(120);
    auto queue = makeQueue(u" tok-1 "_s, base());
    awaitFuture(queue->beginOnboardingFlow()); // loads the earlier run's records
    // Loading does not apply the limit of 100 that track() applies, so all 120 are here.
    ASSERT_EQ(queue->pending().size(), 120);
    awaitFuture(queue->flush());
    const QJsonArray sent = batches();
    ASSERT_EQ(sent.size(), 1);
    const QJsonArray events = sent.at(0).toObject().value(u"events"_s).toArray();
    ASSERT_EQ(events.size(), 50);
    EXPECT_EQ(events.at(0).toObject().value(u"eventId"_s), u"seed-0"_s);
    EXPECT_EQ(events.at(49).toObject().value(u"eventId"_s), u"seed-49"_s);
    EXPECT_EQ(sent.at(0).toObject().value(u"token"_s), u"tok-1"_s);
    EXPECT_EQ(queue->pending().size(), 70);
    EXPECT_EQ(queue->pending().first().value(u"eventId"_s), u"seed-50"_s);
    EXPECT_EQ(queue->scheduledFlushDelayMs(), 15000);
    // Read without polling: by the time flush() finishes, storage must already hold the shortened
    // queue, or sent events would load again in the next run.
    EXPECT_EQ(stored().size(), 70);
    EXPECT_FALSE(queue->isFlushing());

    // Attached after the first flush, so only the two below count: 70 - 50 = 20 left schedules
    // another, 20 - 20 = 0 does not.
    QList<int> delays;
    QObject::connect(queue.get(), &OsvaraAnalyticsQueue::flushScheduled, queue.get(),
                     [&delays](int ms) { delays << ms; });
    awaitFuture(queue->flush());
    awaitFuture(queue->flush());
    EXPECT_TRUE(queue->pending().isEmpty());
    EXPECT_EQ(delays, QList<int>{15000}); // none after the queue ran empty
    EXPECT_EQ(batches().size(), 3);
    EXPECT_EQ(batches().at(2).toObject().value(u"events"_s).toArray().size(), 20);
}

TEST_F(AnalyticsOverHttp, FailedBatchIsKeptAndRetried)
{
    for (int status : {500, 401, 404}) {
        SCOPED_TRACE(status);
        server->post(u"/__control/fail"_s, QJsonObject{{u"method"_s, u"POST"_s},
                                                       {u"path"_s, u"/analytics/events"_s},
                                                       {u"status"_s, status}});
        auto queue = makeQueue(u"tok-1"_s, base());
        awaitFuture(queue->track(u"retry_me"_s));
        // Taken after track() instead of assuming 1: records kept by an earlier round are loaded
        // again by the next queue.
        const int before = int(queue->pending().size());
        awaitFuture(queue->flush());
        EXPECT_EQ(queue->pending().size(), before);
        EXPECT_EQ(queue->scheduledFlushDelayMs(), 15000);
        queue->dispose();
    }
    EXPECT_EQ(batches().size(), 0);
}

TEST_F(AnalyticsOverHttp, NothingIsSentWithoutAToken)
{
    for (const std::optional<QString> &token : {std::optional<QString>(), std::optional<QString>(u"   "_s)}) {
        auto queue = makeQueue(token, base());
        awaitFuture(queue->track(u"anonymous_event"_s));
        queue->dispose();
        awaitFuture(queue->flush());
        EXPECT_EQ(queue->scheduledFlushDelayMs(), std::nullopt);
    }
    EXPECT_EQ(batches().size(), 0);
    // Stronger than counting batches, as it covers any request; the control calls themselves do
    // not appear in this log.
    const QJsonArray requests = server->get(u"/__control/requests"_s).value(u"requests"_s).toArray();
    EXPECT_TRUE(requests.isEmpty());
}

TEST_F(AnalyticsOverHttp, RecordsTrackedDuringAFlushStay)
{
    auto queue = makeQueue(u"tok-1"_s, base());
    awaitFuture(queue->track(u"first_event"_s));
    auto flushing = queue->flush();
    EXPECT_TRUE(queue->isFlushing());
    EXPECT_TRUE(queue->flush().isFinished()); // a second flush returns at once
    // Tracked while the first request is under way. The finished flush may remove only the records
    // it sent; clearing the whole list would lose this one.
    awaitFuture(queue->track(u"second_event"_s));
    awaitFuture(flushing);
    ASSERT_EQ(queue->pending().size(), 1);
    EXPECT_EQ(queue->pending().first().value(u"name"_s), u"second_event"_s);
}

} // namespace
