// The delivery ledger over an in-memory store and a hand-set clock: tombstones expire and are
// dropped when the record is written, claims keep the newest 200 and never a blank key, the seen
// ids and the seen reports to retry keep their newest 100, and every record lands under the key
// that earlier versions stored it under (per user, or "anonymous").
#include "feature/notifications/notification_delivery_ledger.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <map>

using namespace osvara;
using namespace osvara::notifications;
using namespace Qt::StringLiterals;

namespace {

// Fixed start time in milliseconds. It is well below 2^53, so a JSON double holds it and the small
// offsets added to it exactly, and expiries can be compared with equality.
constexpr qint64 kLedgerNow = 1'800'000'000'000LL;
// Records for this user end in "user-7", while std::nullopt selects the ones ending in
// "anonymous".
const std::optional<QString> kUser = u"user-7"_s;

// GoogleTest builds a new fixture for each test, so every case starts with an empty store, no
// claims and the clock back at kLedgerNow.
class DeliveryLedger : public ::testing::Test {
protected:
    // Both functions capture the fixture and work on its map directly, so a test can inspect
    // exactly what the ledger wrote.
    core::KeyValueAccess memory()
    {
        return {[this](const QString &key) -> std::optional<QString> {
                    const auto it = stored.find(key);
                    // A missing key answers nullopt rather than an empty string, which keeps
                    // "never stored" distinct from "stored empty".
                    return it == stored.end() ? std::nullopt : std::optional<QString>(it->second);
                },
                [this](const QString &key, const QString &value) { stored[key] = value; }};
    }
    // A missing record and text that is not a JSON object both come back as an empty object, so a
    // failed lookup shows up as a failed expectation, not a crash.
    QJsonObject object(const QString &key) const
    {
        const auto it = stored.find(key);
        return it == stored.end() ? QJsonObject() : QJsonDocument::fromJson(it->second.toUtf8()).object();
    }

    std::map<QString, QString> stored;
    qint64 now = kLedgerNow;
    // Declared last so that the map and clock it reaches through the lambdas are constructed
    // before it and destroyed after it. The clock lambda reads `now` on each call, so assigning
    // `now` moves the ledger's time.
    NotificationDeliveryLedger ledger{memory(), [this] { return now; }};
};

TEST_F(DeliveryLedger, ATombstoneLivesUntilItsExpiryAndIsDroppedAtTheNextWrite)
{
    // The last argument is a lifetime added to the current time, not an absolute expiry. The
    // padded key is stored trimmed, which the object lookup further down confirms.
    ledger.addTombstone(kUser, u" action:a \n"_s, 1'000);
    EXPECT_TRUE(ledger.hasTombstone(kUser, u"action:a"_s));
    EXPECT_TRUE(ledger.hasTombstone(kUser, u" action:a"_s));
    EXPECT_FALSE(ledger.hasTombstone(std::nullopt, u"action:a"_s)); // another user's store
    now = kLedgerNow + 999;
    EXPECT_TRUE(ledger.hasTombstone(kUser, u"action:a"_s));
    now = kLedgerNow + 1'000; // expiring now is expired
    EXPECT_FALSE(ledger.hasTombstone(kUser, u"action:a"_s));
    // Asking about an expired tombstone does not erase it: the entry is still in the record until
    // the next write.
    EXPECT_TRUE(object(u"notifications.cleanup.tombstones.user-7"_s).contains(u"action:a"_s));
    ledger.addTombstone(kUser, u"action:b"_s, 500);
    // The clock already stands at +1'000 here, so a lifetime of 500 gives +1'500. Comparing the
    // whole object also proves that action:a is gone.
    EXPECT_EQ(object(u"notifications.cleanup.tombstones.user-7"_s),
              (QJsonObject{{u"action:b"_s, double(kLedgerNow + 1'500)}}));
}

TEST_F(DeliveryLedger, PruningWritesBackAndAnswersOnlyTheLiveKeys)
{
    ledger.addTombstone(kUser, u"old"_s, 10);
    ledger.addTombstone(kUser, u"new"_s, 1'000);
    // Lands exactly on the expiry of "old", the boundary at which an entry no longer counts as
    // live.
    now = kLedgerNow + 10;
    EXPECT_EQ(ledger.pruneTombstones(kUser), QStringList{u"new"_s});
    EXPECT_EQ(object(ledger.tombstoneStorageKey(kUser)).keys(), QStringList{u"new"_s});
}

TEST_F(DeliveryLedger, ABlankKeyIsNeitherClaimedNorTombstoned)
{
    for (const QString &blank : {QString(), u"  "_s, u"\t\n"_s}) {
        EXPECT_FALSE(ledger.claim(blank));
        EXPECT_FALSE(ledger.isClaimed(blank));
        // Returns nothing to check, so the empty store after the loop is the proof that blank keys
        // were ignored.
        ledger.addTombstone(kUser, blank, 1'000);
    }
    EXPECT_TRUE(stored.empty());
}

TEST_F(DeliveryLedger, ClaimsAreTrimmedOnceEachAndTheOldestGoesPastTwoHundred)
{
    EXPECT_TRUE(ledger.claim(u" k0 "_s));
    EXPECT_FALSE(ledger.claim(u"k0"_s));
    // With k0 already held, these 200 make 201 claims, one over the limit.
    for (int i = 1; i <= 200; ++i)
        ASSERT_TRUE(ledger.claim(u"k"_s + QString::number(i)));
    EXPECT_FALSE(ledger.isClaimed(u"k0"_s)); // the oldest of 201
    EXPECT_TRUE(ledger.isClaimed(u"k1"_s));
    EXPECT_TRUE(ledger.isClaimed(u"k200"_s));
    // The set holds k1 to k200, so taking k0 back makes 201 again and pushes out k1, now the
    // oldest.
    EXPECT_TRUE(ledger.claim(u"k0"_s)); // claimable again, which drops k1
    EXPECT_FALSE(ledger.isClaimed(u"k1"_s));
    ledger.clearClaims();
    EXPECT_FALSE(ledger.isClaimed(u"k200"_s));
    EXPECT_TRUE(stored.empty()); // claims are never stored
}

TEST_F(DeliveryLedger, AReleasedClaimCanBeClaimedAgainWhateverItsSpaces)
{
    ASSERT_TRUE(ledger.claim(u" run:7 "_s));
    // Release has to trim as claim does; otherwise the padded key would miss the stored "run:7"
    // and the claim would stay held.
    ledger.release(u" run:7 "_s);
    EXPECT_FALSE(ledger.isClaimed(u"run:7"_s));
    EXPECT_TRUE(ledger.claim(u"run:7"_s));
}

TEST_F(DeliveryLedger, TheSeenIdsKeepTheNewestHundred)
{
    // The call both asks and records: the first answer is false, and the same id then answers
    // true.
    EXPECT_FALSE(ledger.alreadySeen(u"n0"_s));
    EXPECT_TRUE(ledger.alreadySeen(u"n0"_s));
    for (int i = 1; i <= 100; ++i)
        ASSERT_FALSE(ledger.alreadySeen(u"n"_s + QString::number(i)));
    // n1 must be asked about before n0. The n0 call records it anew, and with n1 to n100 already
    // held that would push n1 out.
    EXPECT_TRUE(ledger.alreadySeen(u"n1"_s));
    EXPECT_FALSE(ledger.alreadySeen(u"n0"_s)); // forgotten: it was the oldest of 101
}

TEST_F(DeliveryLedger, SeenReportsToRetryAreQueuedOnceAndKeepTheNewestHundred)
{
    ledger.queueAssistantSeenRetry(kUser, u"m0"_s);
    ledger.queueAssistantSeenRetry(kUser, u"m0"_s);
    EXPECT_EQ(ledger.assistantSeenRetries(kUser), QStringList{u"m0"_s});
    for (int i = 1; i <= 100; ++i)
        ledger.queueAssistantSeenRetry(kUser, u"m"_s + QString::number(i));
    // The list runs from oldest to newest. Of the 101 distinct ids m0 to m100, only m0 has been
    // dropped.
    const QStringList pending = ledger.assistantSeenRetries(kUser);
    ASSERT_EQ(pending.size(), 100);
    EXPECT_EQ(pending.first(), u"m1"_s);
    EXPECT_EQ(pending.last(), u"m100"_s);
    EXPECT_TRUE(ledger.assistantSeenRetries(std::nullopt).isEmpty());
    ledger.setAssistantSeenRetries(kUser, {});
    // Setting an empty list stores "[]" over the old record instead of removing the key.
    EXPECT_EQ(stored[u"notifications.assistant.seen.pending.user-7"_s], u"[]"_s);
}

TEST_F(DeliveryLedger, RecordsLandUnderTheirStoredKeys)
{
    ledger.addTombstone(std::nullopt, u"action:a"_s, 1'000);
    // The message id is trimmed, and the value stored beside it is the clock's time at the call.
    ledger.recordAssistantSeen(kUser, u" m1 "_s);
    ledger.queueOpenedRetry(kUser, u"n1"_s);
    ledger.queueOpenedRetry(kUser, u"n1"_s);
    ledger.setDeliveryDisabled(kUser, true);
    // Turning the flag off is written out as "false", so the anonymous key appears in the store
    // too.
    ledger.setDeliveryDisabled(std::nullopt, false);
    ledger.setTokenCleanupPending(true);
    ledger.setStateCursor(kUser, u"c-9"_s);
    (void)ledger.alreadySeen(u"n1"_s);
    // The whole map is compared, so a renamed key, an extra record or a changed text format fails
    // here. The token cleanup and seen id keys carry no user suffix: those two records are shared
    // by all users.
    EXPECT_EQ(stored,
              (std::map<QString, QString>{
                  {u"notifications.assistant.seen.user-7"_s, u"{\"m1\":1800000000000}"_s},
                  {u"notifications.cleanup.tombstones.anonymous"_s, u"{\"action:a\":1800000001000}"_s},
                  {u"notifications.delivery.disabled.anonymous"_s, u"false"_s},
                  {u"notifications.delivery.disabled.user-7"_s, u"true"_s},
                  {u"notifications.logout.token_cleanup"_s, u"true"_s},
                  {u"notifications.pending.opened.user-7"_s, u"[\"n1\"]"_s},
                  {u"notifications.seen.ids"_s, u"[\"n1\"]"_s},
                  {u"notifications.state.cursor.user-7"_s, u"c-9"_s}}));
    EXPECT_TRUE(ledger.isDeliveryDisabled(kUser));
    EXPECT_FALSE(ledger.isDeliveryDisabled(std::nullopt));
    EXPECT_TRUE(ledger.isTokenCleanupPending());
    EXPECT_EQ(ledger.stateCursor(kUser), u"c-9"_s);
    EXPECT_EQ(ledger.stateCursor(std::nullopt), std::nullopt);
    EXPECT_TRUE(ledger.isAssistantMessageSeen(kUser, u"m1"_s));
}

TEST(DeliveryLedgerWithoutStorage, ReadsNothingAndWritesNowhere)
{
    // An empty KeyValueAccess stands for having no storage; calls must still return normally.
    NotificationDeliveryLedger ledger({}, [] { return kLedgerNow; });
    ledger.addTombstone(kUser, u"action:a"_s, 1'000);
    EXPECT_FALSE(ledger.hasTombstone(kUser, u"action:a"_s));
    EXPECT_FALSE(ledger.alreadySeen(u"n1"_s));
    // Still false on the second call, because seen ids are remembered only through the store.
    // Claims, by contrast, work without one.
    EXPECT_FALSE(ledger.alreadySeen(u"n1"_s));
    EXPECT_TRUE(ledger.claim(u"k"_s)); // claims are memory
}

} // namespace
