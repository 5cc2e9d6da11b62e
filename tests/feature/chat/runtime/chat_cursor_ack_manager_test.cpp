/*
 * Follows timeline cursors from tracked events to the acks sent through the gateway and to the
 * copy kept in key-value storage. A tracked event becomes a "time|id" cursor, held as the
 * conversation's latest one and as a pending ack. Two separate waits run on the fake scheduler:
 * 300 of quiet writes the latest cursors to storage, 800 of quiet sends the pending ones as one
 * batch. A pending entry goes away when its request is answered, not when it is sent. Since time
 * and replies move only when a test says so, the state between the steps can be checked.
 */
#include "core/storage/qent_storage.h"
#include "fake_gateway.h"
#include "fake_scheduler.h"
#include "feature/chat/runtime/chat_cursor_ack_manager.h"
#include "feature/chat/runtime/chat_runtime_keys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace osvara::chat;
using osvara::core::QentStorage;

namespace {

// Dereferences the parse result directly, so only valid ISO times may be passed.
ChatDateTime ackAt(const char *iso)
{
    return *ChatDateTime::parse(QString::fromUtf8(iso));
}

class CursorAckManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Storage is a shared instance, so the cursor key is deleted up front. Otherwise cursors
        // written by one test could be loaded by the next.
        ASSERT_TRUE(QentStorage::instance()
                        .initializeDataBase(_dir.filePath(QStringLiteral("kv.sqlite")))
                        .hasValue());
        QentStorage::instance().deleteKey(keys::storageLatestCursors, true);
    }

    // The manager is built on first use and then reused. Its connection callback reads the flag at
    // each call, so a test can go offline and back without a new manager.
    ChatCursorAckManager &manager()
    {
        if (!_manager)
            _manager = std::make_unique<ChatCursorAckManager>([this] { return connected; }, gateway.request(),
                                                              scheduler, osvara::core::KeyValueAccess::app());
        return *_manager;
    }

    // The acks of request i as "conversation=cursor" texts.
    QStringList acksOf(qsizetype i) const
    {
        // The order of the array is kept, so comparing this list also checks the order of the
        // batch.
        QStringList out;
        for (const auto &v : gateway.at(i).params.value(QStringLiteral("acks")).toArray())
            out << v[QStringLiteral("conversationId")].toString() + QLatin1Char('=') +
                       v[QStringLiteral("cursor")].toString();
        return out;
    }

    std::optional<QString> stored() const { return QentStorage::instance().read(keys::storageLatestCursors); }

    QTemporaryDir _dir;
    osvara::test::FakeScheduler scheduler;
    osvara::chat::test::FakeGateway gateway;
    bool connected = true;
    // Declared last and therefore destroyed first, while the scheduler and gateway it was built
    // with still exist.
    std::unique_ptr<ChatCursorAckManager> _manager;
};

TEST_F(CursorAckManagerTest, BurstOfEventsSendsOneAckAfterQuiet)
{
    // Each round comes 500 after the one before, less than the 800 wait, so the wait starts over
    // each time. Were it not restarted, a request would already go out during the second round.
    for (int i = 0; i < 10; ++i) {
        manager().trackTimelineCursor(QStringLiteral("c1"), ackAt("2026-01-01T00:00:00.000Z"),
                                      QStringLiteral("e%1").arg(i));
        manager().trackTimelineCursor(QStringLiteral(" c2 "), ackAt("2026-01-01T00:00:05.000Z"),
                                      QStringLiteral("e%1").arg(i));
        scheduler.advance(500);
    }
    EXPECT_EQ(gateway.count(), 0);
    // The last round has already let 500 pass, so 300 more completes the 800 of quiet.
    scheduler.advance(300);
    ASSERT_EQ(gateway.count(), 1);
    EXPECT_EQ(gateway.at(0).method, keys::timelineAck);
    // Twenty events end as two acks, each with the last event e9, in the order the conversations
    // were first tracked. The extra parentheses keep the macro from splitting its argument at the
    // comma inside the braces.
    EXPECT_EQ(acksOf(0), (QStringList{QStringLiteral("c1=2026-01-01T00:00:00.000Z|e9"),
                                      QStringLiteral("c2=2026-01-01T00:00:05.000Z|e9")}));
    gateway.answer(0, QJsonObject{});
    EXPECT_TRUE(manager().pendingAcks().isEmpty());
}

TEST_F(CursorAckManagerTest, OlderEventNeverMovesTheAckBack)
{
    manager().trackTimelineCursor(QStringLiteral("c"), ackAt("2026-01-01T00:00:10.000Z"),
                                  QStringLiteral("new"));
    // This event arrives later but is nine seconds older, so it must change neither the latest
    // cursor nor the pending ack.
    manager().trackTimelineCursor(QStringLiteral("c"), ackAt("2026-01-01T00:00:01.000Z"),
                                  QStringLiteral("old"));
    EXPECT_EQ(manager().getLatestSyncCursor(QStringLiteral("c")),
              QStringLiteral("2026-01-01T00:00:10.000Z|new"));
    scheduler.advance(800);
    ASSERT_EQ(gateway.count(), 1);
    EXPECT_EQ(acksOf(0), QStringList{QStringLiteral("c=2026-01-01T00:00:10.000Z|new")});
}

TEST_F(CursorAckManagerTest, EqualTimesKeepTheGreaterId)
{
    // With equal times the id decides by text order: "b" is greater than "a", so the event that
    // comes second loses.
    manager().trackTimelineCursor(QStringLiteral("c"), ackAt("2026-01-01T00:00:00.000Z"),
                                  QStringLiteral("b"));
    manager().trackTimelineCursor(QStringLiteral("c"), ackAt("2026-01-01T00:00:00.000Z"),
                                  QStringLiteral("a"));
    EXPECT_EQ(manager().getLatestSyncCursor(QStringLiteral("c")),
              QStringLiteral("2026-01-01T00:00:00.000Z|b"));
}

TEST_F(CursorAckManagerTest, FailedOrDisconnectedFlushKeepsEntriesPending)
{
    manager().trackTimelineCursor(QStringLiteral("c"), ackAt("2026-01-01T00:00:00.000Z"),
                                  QStringLiteral("a"));
    connected = false;
    // The wait runs out while offline. No request is made and the entry stays, so the explicit
    // flush after reconnecting can send it.
    scheduler.advance(800);
    EXPECT_EQ(gateway.count(), 0);
    connected = true;
    manager().flushPendingAcks();
    ASSERT_EQ(gateway.count(), 1);
    gateway.fail(0);
    EXPECT_EQ(manager().pendingAcks().size(), 1);
    manager().flushPendingAcks();
    ASSERT_EQ(gateway.count(), 2);
    // The second failure is raised with the fake's extra flag set. The entry has to outlast both
    // forms, since only an answer may clear it.
    gateway.fail(1, true);
    EXPECT_EQ(manager().pendingAcks().size(), 1);
}

TEST_F(CursorAckManagerTest, EntryReplacedDuringRequestStaysPending)
{
    manager().trackTimelineCursor(QStringLiteral("c"), ackAt("2026-01-01T00:00:00.000Z"),
                                  QStringLiteral("a"));
    manager().trackTimelineCursor(QStringLiteral("d"), ackAt("2026-01-01T00:00:00.000Z"),
                                  QStringLiteral("a"));
    manager().flushPendingAcks();
    // While the request with cursor "a" is under way, "c" moves on to "b". The answer confirms
    // only what was sent, so "d" is cleared and "c" stays with its newer cursor. Clearing by
    // conversation id alone would lose that ack.
    manager().trackTimelineCursor(QStringLiteral("c"), ackAt("2026-01-01T00:00:01.000Z"),
                                  QStringLiteral("b"));
    gateway.answer(0, QJsonObject{});
    ASSERT_EQ(manager().pendingAcks().size(), 1);
    EXPECT_EQ(manager().pendingAcks().at(0).second, QStringLiteral("2026-01-01T00:00:01.000Z|b"));
}

TEST_F(CursorAckManagerTest, NothingPendingSendsNothing)
{
    manager().flushPendingAcks();
    // An event without a time or with a blank id gives no cursor. Advancing by 2000 passes the 800
    // wait, so a wrongly started timer would show up as a request.
    manager().trackTimelineCursor(QStringLiteral("c"), std::nullopt, QStringLiteral("a"));
    manager().trackTimelineCursor(QStringLiteral("c"), ackAt("2026-01-01T00:00:00.000Z"),
                                  QStringLiteral(" "));
    scheduler.advance(2000);
    EXPECT_EQ(gateway.count(), 0);
}

TEST_F(CursorAckManagerTest, PersistsAfterQuietAndRestoresOnLoad)
{
    manager().trackTimelineCursor(QStringLiteral(" c "), ackAt("2026-01-01T00:00:00.000Z"),
                                  QStringLiteral("a"));
    // Checks both sides of the limit: nothing is stored at 299, and the write happens at 300.
    scheduler.advance(299);
    EXPECT_FALSE(stored().has_value());
    scheduler.advance(1);
    ASSERT_TRUE(stored().has_value());
    EXPECT_EQ(*stored(), QStringLiteral(R"({"c":"2026-01-01T00:00:00.000Z|a"})"));

    // A second manager shares no memory with the first, so the cursor it reports can only have
    // come from storage.
    ChatCursorAckManager other([] { return true; }, gateway.request(), scheduler,
                               osvara::core::KeyValueAccess::app());
    other.loadPersistedCursors();
    EXPECT_EQ(other.getLatestSyncCursor(QStringLiteral("c")), QStringLiteral("2026-01-01T00:00:00.000Z|a"));
}

TEST_F(CursorAckManagerTest, DisposeWritesAWaitingPersistence)
{
    manager().trackTimelineCursor(QStringLiteral("c"), ackAt("2026-01-01T00:00:00.000Z"),
                                  QStringLiteral("a"));
    // Dispose does not wait out the 300: it writes at once and leaves no timer behind. The pending
    // acks are kept, which the flush below relies on.
    manager().dispose();
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
    ASSERT_TRUE(stored().has_value());
    EXPECT_TRUE(stored()->contains(QStringLiteral("|a")));
    // the final flush of the controller still sends what is pending
    manager().flushPendingAcks();
    EXPECT_EQ(gateway.count(), 1);
}

struct StoredCase {
    const char *text;
    const char *expected; // the cursor of "c", or "" for none
};

// The fixture is already a gtest Test, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class StoredCursorForms : public CursorAckManagerTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredCursorForms, LoadsWhatIsUsable)
{
    // The text has to be in storage before the load, because the manager reads it there.
    QentStorage::instance().store(keys::storageLatestCursors, QString::fromUtf8(GetParam().text));
    manager().loadPersistedCursors();
    EXPECT_EQ(manager().getLatestSyncCursor(QStringLiteral("c")).value_or(QString()),
              QString::fromUtf8(GetParam().expected));
}

// An array or broken JSON loads nothing and does not fail. A number becomes text, keys and values
// are trimmed, and empty or null values are left out.
INSTANTIATE_TEST_SUITE_P(Cases, StoredCursorForms,
                         ::testing::Values(StoredCase{R"({"c":"x|1"})", "x|1"}, StoredCase{R"(["c"])", ""},
                                           StoredCase{"not json", ""}, StoredCase{R"({"c":12})", "12"},
                                           StoredCase{R"({" c ":" k "})", "k"}, StoredCase{R"({"c":""})", ""},
                                           StoredCase{R"({"c":null})", ""}));

TEST_F(CursorAckManagerTest, RemapMovesLatestAndPending)
{
    // a local id without a cursor takes nothing from the server id
    manager().latestCursors().insert(QStringLiteral("new"), QStringLiteral("2026-01-01T00:00:00.000Z|s"));
    manager().remapCursor(QStringLiteral("temp"), QStringLiteral("new"));
    EXPECT_EQ(manager().getLatestSyncCursor(QStringLiteral("new")),
              QStringLiteral("2026-01-01T00:00:00.000Z|s"));

    manager().trackTimelineCursor(QStringLiteral("chat-1"), ackAt("2026-01-01T00:00:00.000Z"),
                                  QStringLiteral("a"));
    // The local id's cursor has to move in both places. If the pending ack kept the old name, the
    // server would be sent an id that is local only.
    manager().remapCursor(QStringLiteral("chat-1"), QStringLiteral("conv-9"));
    EXPECT_EQ(manager().getLatestSyncCursor(QStringLiteral("conv-9")),
              QStringLiteral("2026-01-01T00:00:00.000Z|a"));
    EXPECT_FALSE(manager().latestCursors().contains(QStringLiteral("chat-1")));
    // Only one entry is pending, because the cursor for "new" was put straight into the latest
    // cursors and not tracked.
    ASSERT_EQ(manager().pendingAcks().size(), 1);
    EXPECT_EQ(manager().pendingAcks().at(0).first, QStringLiteral("conv-9"));
}

TEST_F(CursorAckManagerTest, RemapOntoAWaitingIdKeepsItsPlaceInTheBatch)
{
    // The target id is first in the batch and the local id third. After the remap the two are one
    // entry, which keeps the first place and takes the later cursor of 00:00:01.
    manager().trackTimelineCursor(QStringLiteral("conv-9"), ackAt("2026-01-01T00:00:00.000Z"),
                                  QStringLiteral("a"));
    manager().trackTimelineCursor(QStringLiteral("other"), ackAt("2026-01-01T00:00:00.000Z"),
                                  QStringLiteral("b"));
    manager().trackTimelineCursor(QStringLiteral("chat-1"), ackAt("2026-01-01T00:00:01.000Z"),
                                  QStringLiteral("c"));
    manager().remapCursor(QStringLiteral("chat-1"), QStringLiteral("conv-9"));
    scheduler.advance(800);
    ASSERT_EQ(gateway.count(), 1);
    EXPECT_EQ(acksOf(0), (QStringList{QStringLiteral("conv-9=2026-01-01T00:00:01.000Z|c"),
                                      QStringLiteral("other=2026-01-01T00:00:00.000Z|b")}));
}

TEST_F(CursorAckManagerTest, RemapNeverSetsTheServerIdsCursorBack)
{
    // the server id's events were seen before the send reply named it
    manager().trackTimelineCursor(QStringLiteral("conv-9"), ackAt("2026-01-01T00:00:05.000Z"),
                                  QStringLiteral("done"));
    manager().trackTimelineCursor(QStringLiteral("chat-1"), ackAt("2026-01-01T00:00:01.000Z"),
                                  QStringLiteral("c"));
    // Both ids have a cursor, and the remap keeps the later one: 00:00:05 stays and 00:00:01 is
    // discarded. Copying the local cursor over would step back four seconds.
    manager().remapCursor(QStringLiteral("chat-1"), QStringLiteral("conv-9"));
    EXPECT_EQ(manager().getLatestSyncCursor(QStringLiteral("conv-9")),
              QStringLiteral("2026-01-01T00:00:05.000Z|done"));
    EXPECT_FALSE(manager().latestCursors().contains(QStringLiteral("chat-1")));
    scheduler.advance(800);
    ASSERT_EQ(gateway.count(), 1);
    EXPECT_EQ(acksOf(0), (QStringList{QStringLiteral("conv-9=2026-01-01T00:00:05.000Z|done")}));
}

TEST_F(CursorAckManagerTest, RemoveDropsPendingBeforeItIsSent)
{
    manager().trackTimelineCursor(QStringLiteral("c"), ackAt("2026-01-01T00:00:00.000Z"),
                                  QStringLiteral("a"));
    // The id is trimmed before the lookup. Advancing by 1000 goes past the 800 wait, so an ack
    // still pending would have been sent.
    manager().removeCursor(QStringLiteral(" c "));
    scheduler.advance(1000);
    EXPECT_EQ(gateway.count(), 0);
    EXPECT_FALSE(manager().getLatestSyncCursor(QStringLiteral("c")).has_value());
}

} // namespace
