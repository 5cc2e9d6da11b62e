/*
 * Checks how the session store keeps rows per conversation and publishes those of the open one.
 * Changes go in through h.store and are read back from two places: h.collections, which holds rows
 * for conversations whether open or not, and h.state, which is the published value. The harness
 * counts publishes, so a test can also show that a change had no visible effect. Since a ChatState
 * is a value, a copy taken before a change serves as the reference after it.
 */
#include "feature/chat/runtime/chat_session_state_store.h"
#include "row_builder.h"
#include "session_harness.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara::chat;
using osvara::chat::test::idsOf;
using osvara::chat::test::Row;
using osvara::chat::test::SessionHarness;

namespace {

// A row for a conversation that isn't open goes into the collections and leaves the published
// state alone. It also marks that conversation's history as loaded, and opening the conversation
// then shows the row.
TEST(ChatSessionStateStoreTest, BackgroundConversationIsStoredNotPublished)
{
    SessionHarness h;
    h.open(u"open"_s);
    // Taken after the open, so publishes caused by opening aren't counted against the upsert.
    const int before = h.publishes;
    h.store.upsertMessage(Row(u"m1"_s).conversation(u"other"_s).text(u"answer"_s).time(1));
    EXPECT_EQ(h.publishes, before);
    EXPECT_TRUE(h.state.getMessages().isEmpty());
    EXPECT_EQ(idsOf(h.collections.messagesByConversation.value(u"other"_s).toList()), QStringList{u"m1"_s});
    EXPECT_TRUE(h.collections.historyLoadedConversations.contains(u"other"_s));
    h.open(u"other"_s);
    EXPECT_EQ(idsOf(h.state.getMessages().toList()), QStringList{u"m1"_s});
}

// With no conversation open and none named on the row, a user's message is still shown. It must
// not be filed in the map, not even under an empty id.
TEST(ChatSessionStateStoreTest, UserRowWithoutConversationLivesOnlyInTheState)
{
    SessionHarness h;
    h.store.upsertMessage(Row(u"temp-1"_s).user().clientId(u"temp-1"_s).text(u"hi"_s).time(1));
    EXPECT_EQ(h.state.getMessages().size(), 1);
    EXPECT_TRUE(h.collections.messagesByConversation.isEmpty());
}

TEST(ChatSessionStateStoreTest, SameRowTwicePublishesOnce)
{
    SessionHarness h;
    h.open(u"c"_s);
    const ChatMessage row = Row(u"m1"_s).conversation(u"c"_s).text(u"x"_s).time(1);
    h.store.upsertMessage(row);
    const int after = h.publishes;
    // Holding a copy of the state as well as the count shows both that nothing was published and
    // that nothing changed unannounced.
    const ChatState snapshot = h.state;
    h.store.upsertMessage(row);
    EXPECT_EQ(h.publishes, after);
    EXPECT_EQ(h.state, snapshot);
}

// The streamed row and the finished row share message and part. Storing the transcript row removes
// the activity row in the same step, so the answer isn't shown twice.
TEST(ChatSessionStateStoreTest, TranscriptRowDropsTheActivityRowOfItsPart)
{
    SessionHarness h;
    h.open(u"c"_s);
    h.store.upsertMessage(Row(u"m"_s)
                              .conversation(u"c"_s)
                              .part(u"p"_s)
                              .revision(1)
                              .clientId(u"p"_s)
                              .kind(u"activity.assistant.streaming"_s)
                              .durability(u"activity"_s)
                              .streaming()
                              .text(u"Hel"_s)
                              .time(1));
    EXPECT_EQ(h.state.activityMessages().size(), 1);
    EXPECT_TRUE(h.state.getMessages().isEmpty());
    h.store.upsertMessage(Row(u"m"_s)
                              .conversation(u"c"_s)
                              .part(u"p"_s)
                              .revision(2)
                              .kind(u"transcript.assistant"_s)
                              .durability(u"transcript"_s)
                              .text(u"Hello"_s)
                              .time(1));
    EXPECT_TRUE(h.state.activityMessages().isEmpty());
    ASSERT_EQ(h.state.getMessages().size(), 1);
    EXPECT_EQ(h.state.getMessages().at(0).content.text, u"Hello"_s);
    // The finished row was sent without a client id and takes "p" from the activity row it
    // replaced, the rule that the processor test checks on withActivityRenderIdentity alone.
    EXPECT_EQ(h.state.getMessages().at(0).clientMessageId, u"p"_s);
}

// A conversation is in the busy list while it is typing or processing, so it leaves the list once
// both are false. Setting the same values again must not publish.
TEST(ChatSessionStateStoreTest, StatusKeepsTheBusyListInStep)
{
    SessionHarness h;
    h.open(u"c"_s);
    auto set = [&](bool typing, bool processing) {
        h.store.updateConversationStatus(u"c"_s, [&](const ChatConversationStatus &s) {
            ChatConversationStatus::Changes c;
            c.isTyping = typing;
            c.isAgentProcessing = processing;
            return s.copyWith(c);
        });
    };
    set(true, true);
    EXPECT_EQ(h.state.processingConversationIds().toList(), QStringList{u"c"_s});
    set(false, true);
    // Typing has ended but processing goes on, so the conversation must still be listed.
    EXPECT_EQ(h.state.processingConversationIds().toList(), QStringList{u"c"_s});
    EXPECT_FALSE(h.state.isTyping());
    const int before = h.publishes;
    set(false, true);
    EXPECT_EQ(h.publishes, before);
    set(false, false);
    EXPECT_TRUE(h.state.processingConversationIds().isEmpty());
}

// With false as the last argument, replacing the activity rows also clears the processing flag,
// its label and its icon. The typing flag and typing text belong to a separate indicator and must
// survive.
TEST(ChatSessionStateStoreTest, SetActivityWithoutPreservingResetsProcessingButNotTyping)
{
    SessionHarness h;
    h.open(u"c"_s);
    h.store.updateConversationStatus(u"c"_s, [](const ChatConversationStatus &s) {
        ChatConversationStatus::Changes c;
        c.isTyping = true;
        c.typingMessage = u"Osvara is working..."_s;
        c.isAgentProcessing = true;
        c.activityLabel = u"Working..."_s;
        c.activityIcon = ActivityIcon::stars;
        return s.copyWith(c);
    });
    h.store.setActivityMessages(u"c"_s, {}, false);
    EXPECT_TRUE(h.state.isTyping());
    EXPECT_EQ(h.state.typingMessage(), u"Osvara is working..."_s);
    EXPECT_FALSE(h.state.isAgentProcessing());
    EXPECT_FALSE(h.state.activityLabel().has_value());
    EXPECT_FALSE(h.state.activityIcon().has_value());
}

// Covers the life of an approval: the default expiry, registering again, refusing one that is
// already past its time, marking as expired, and removal.
TEST(ChatSessionStateStoreTest, ApprovalsExpireByDefaultAndMoveToTheEnd)
{
    SessionHarness h;
    h.open(u"c"_s);
    h.store.registerPendingApproval(u"a1"_s, u"c"_s, std::nullopt, u"Run it?"_s);
    h.store.registerPendingApproval(u"a2"_s, u"c"_s, std::nullopt, u"Other"_s);
    ASSERT_EQ(h.state.pendingApprovals().size(), 2);
    const PendingApproval first = h.state.pendingApprovals().at(0);
    // No expiry was given, so the default applies: 120,000,000 µs, which is two minutes after
    // creation.
    EXPECT_EQ(first.expiresAt.microsecondsSinceEpoch - first.createdAt.microsecondsSinceEpoch, 120'000'000);
    // Registering a1 again replaces its entry and puts it last, so the list goes from a1, a2 to
    // a2, a1. The size stays 2, and the checks on index 0 below now concern a2.
    h.store.registerPendingApproval(u"a1"_s, u"c"_s, std::nullopt, u"Run it?"_s);
    ASSERT_EQ(h.state.pendingApprovals().size(), 2);
    EXPECT_EQ(h.state.pendingApprovals().at(1).id, u"a1"_s);
    // This expiry lies one microsecond before the harness clock's present time, so the approval is
    // already over and isn't added.
    h.store.registerPendingApproval(u"late"_s, u"c"_s, ChatDateTime{h.clock.nowMicroseconds() - 1, false},
                                    {});
    EXPECT_EQ(h.state.pendingApprovals().size(), 2);
    // Marking as expired keeps the entry in the list with its flag set; it takes
    // removePendingApproval to drop it.
    h.store.markPendingApprovalExpired(u"a2"_s, u"c"_s);
    EXPECT_TRUE(h.state.pendingApprovals().at(0).expired);
    h.store.removePendingApproval(u"a2"_s);
    EXPECT_EQ(h.state.pendingApprovals().size(), 1);
}

// Renaming a conversation must carry its rows, status, history marks and place in the busy list
// over to the new id.
TEST(ChatSessionStateStoreTest, RemapMovesEverythingAndKeepsTheBusyPosition)
{
    SessionHarness h;
    h.collections.historyLoadingConversations.insert(u"temp"_s);
    h.open(u"temp"_s);
    // The three status updates run in the order x, temp, y, which fixes the busy list. Temp stands
    // in the middle so that removing it and adding srv at the end would be noticed.
    h.store.updateConversationStatus(u"x"_s, [](const ChatConversationStatus &s) {
        ChatConversationStatus::Changes c;
        c.isAgentProcessing = true;
        return s.copyWith(c);
    });
    h.store.updateConversationStatus(u"temp"_s, [](const ChatConversationStatus &s) {
        ChatConversationStatus::Changes c;
        c.isAgentProcessing = true;
        return s.copyWith(c);
    });
    h.store.updateConversationStatus(u"y"_s, [](const ChatConversationStatus &s) {
        ChatConversationStatus::Changes c;
        c.isTyping = true;
        return s.copyWith(c);
    });
    h.store.upsertMessage(Row(u"m"_s).conversation(u"temp"_s).user().time(1));
    h.store.remapConversationId(u"temp"_s, u"srv"_s);
    EXPECT_EQ(h.state.conversationId(), u"srv"_s);
    EXPECT_EQ(h.state.processingConversationIds().toList(), (QStringList{u"x"_s, u"srv"_s, u"y"_s}));
    // The id inside the stored row changes too, not just the key it is stored under.
    EXPECT_EQ(h.state.getMessages().at(0).conversationId, u"srv"_s);
    EXPECT_TRUE(h.collections.historyLoadedConversations.contains(u"srv"_s));
    EXPECT_TRUE(h.collections.historyLoadingConversations.contains(u"srv"_s));
    // The old id was neither exhausted nor had a cursor. The remap must carry over that absence
    // instead of creating entries for srv.
    EXPECT_FALSE(h.collections.historyExhaustedConversations.contains(u"srv"_s));
    EXPECT_FALSE(h.collections.olderHistoryCursors.contains(u"srv"_s));
    EXPECT_TRUE(h.state.isAgentProcessing());

    const ChatState snapshot = h.state;
    // Two calls with nothing to move: source and target are equal, or there is no source. Both
    // must leave the state as it was.
    h.store.remapConversationId(u"srv"_s, u"srv"_s);
    h.store.remapConversationId(std::nullopt, u"another"_s);
    EXPECT_EQ(h.state, snapshot);
}

// An empty id matches nothing, so two rows without one stay separate even at the same time.
TEST(ChatSessionStateStoreTest, RowsWithoutIdAreKeptApart)
{
    SessionHarness h;
    h.open(u"c"_s);
    h.store.upsertMessage(Row(QString()).conversation(u"c"_s).user().text(u"one"_s).time(1));
    h.store.upsertMessage(Row(QString()).conversation(u"c"_s).user().text(u"two"_s).time(1));
    EXPECT_EQ(h.state.getMessages().size(), 2);
    // Without an id, a conversation or the user mark, this row has no place to go and the list
    // stays at 2. A user's row without a conversation is treated differently and does show.
    h.store.upsertMessage(Row(QString()).conversation(QString()).text(u"agent"_s).time(1));
    EXPECT_EQ(h.state.getMessages().size(), 2);
}

// The published states are values: a state published earlier keeps its rows through every later
// change, and a change of one row shares every other row with it instead of copying it.
TEST(ChatSessionStateStoreTest, AnEarlierStateKeepsItsRowsAndSharesTheUnchangedOnes)
{
    SessionHarness h;
    QList<ChatMessage> seeded;
    // Row i gets time 10 + i, so the rows run from 10 to 309 and index i holds "m" plus i. The
    // later checks on indexes 40, 120 and 7 rely on this, and the even rows are a user's so both
    // kinds of sender are present.
    for (int i = 0; i < 300; ++i) {
        Row row(u"m"_s + QString::number(i));
        row.conversation(u"c"_s).text(u"row "_s + QString::number(i)).time(10 + i);
        if (i % 2 == 0)
            row.user();
        seeded.append(row);
    }
    // Put straight into the collection before the open, so the first published state already holds
    // all 300 rows.
    h.collections.messagesByConversation.insert(u"c"_s, seeded);
    h.open(u"c"_s);
    const ChatState first = h.state;
    // A separate list of the first rows, kept to compare with what the first state still says at
    // the end.
    const QList<ChatMessage> firstRows = first.getMessages().toList();
    ASSERT_EQ(firstRows.size(), 300);

    // Which rows of `next` are not the earlier state's own rows at `shift`ed places.
    const auto copiedRows = [&](const SharedRows &next, qsizetype from, qsizetype shift) {
        // Compares addresses, not contents: a row that was copied is reported even if it equals
        // the old one. With a negative shift the caller must start far enough in, since i + shift
        // is used as an index.
        QStringList copied;
        const SharedRows before = first.getMessages();
        for (qsizetype i = from; i < before.size() && i + shift < next.size(); ++i)
            if (&before.at(i) != &next.at(i + shift))
                copied << before.at(i).id;
        return copied;
    };

    // The answer streams, then is promoted into the transcript at its end.
    const ChatMessage streaming = Row(u"a1"_s)
                                      .conversation(u"c"_s)
                                      .part(u"p1"_s)
                                      .clientId(u"p1"_s)
                                      .revision(1)
                                      .kind(u"activity.assistant.streaming"_s)
                                      .durability(u"activity"_s)
                                      .streaming()
                                      .text(u"The ans"_s)
                                      .time(400);
    h.store.upsertMessage(streaming);
    EXPECT_TRUE(h.state.getMessages().isSharedWith(first.getMessages())); // only the activity changed
    h.store.upsertMessage(Row(u"a1"_s)
                              .conversation(u"c"_s)
                              .part(u"p1"_s)
                              .clientId(u"p1"_s)
                              .revision(2)
                              .kind(u"transcript.assistant"_s)
                              .durability(u"transcript"_s)
                              .phase(u"final_answer"_s)
                              .text(u"The answer"_s)
                              .time(400));
    ASSERT_EQ(h.state.getMessages().size(), 301);
    // Time 400 is later than the last seeded row at 309, so the promoted answer goes at the end
    // and no earlier row has to move.
    EXPECT_EQ(h.state.getMessages().last().id, u"a1"_s);
    EXPECT_EQ(copiedRows(h.state.getMessages(), 0, 0), QStringList());
    EXPECT_TRUE(h.state.activityMessages().isEmpty());

    // A user's message arrives, then its status changes.
    h.store.upsertMessage(Row(u"u-next"_s).conversation(u"c"_s).user().text(u"thanks"_s).time(500));
    ASSERT_EQ(h.state.getMessages().size(), 302);
    EXPECT_EQ(copiedRows(h.state.getMessages(), 0, 0), QStringList());
    h.store.updateMessageStatus(u"m40"_s, MessageStatus::failed);
    EXPECT_EQ(h.state.getMessages().at(40).status, MessageStatus::failed);
    // The comparison is with the first state, so reported rows add up as the test goes on: m40
    // here, and m40 with m120 further down.
    EXPECT_EQ(copiedRows(h.state.getMessages(), 0, 0), QStringList{u"m40"_s});

    // An old row's new revision, and a row deleted: the rows after it move up, shared.
    h.store.upsertMessage(Row(u"m120"_s).conversation(u"c"_s).text(u"row 120, edited"_s).time(130));
    // The edit was sent with time 130, which is 10 + 120, so the row keeps index 120 and only its
    // contents change.
    EXPECT_EQ(h.state.getMessages().at(120).content.text, u"row 120, edited"_s);
    h.store.deleteMessage(u"m7"_s);
    ASSERT_EQ(h.state.getMessages().size(), 301);
    EXPECT_EQ(h.state.getMessages().at(7).id, u"m8"_s);
    // After m7 is gone, old index 8 is new index 7, hence the start at 8 and the shift of -1. The
    // rows that moved up must be the same objects, so just the two edited earlier are reported.
    EXPECT_EQ(copiedRows(h.state.getMessages(), 8, -1), (QStringList{u"m40"_s, u"m120"_s}));
    // The stored list and the published one must agree after the whole series of changes, so
    // opening the conversation again would show the same rows.
    EXPECT_EQ(h.collections.messagesByConversation.value(u"c"_s), h.state.getMessages());

    // The first state reads as it did.
    EXPECT_TRUE(first.getMessages().toList() == firstRows);
    EXPECT_EQ(first.getMessages().at(40).status, firstRows.at(40).status);
    EXPECT_EQ(first.getMessages().at(120).content.text, u"row 120"_s);
    EXPECT_TRUE(first.activityMessages().isEmpty());
}

} // namespace
