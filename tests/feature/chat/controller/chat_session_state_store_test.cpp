/*
 * Checks how the store files messages, statuses and approvals under their conversation and mirrors
 * the open one into the state that is displayed. h.collections holds the stored rows and history
 * bookkeeping, h.state is the view of the open conversation, and h.publishes counts publications,
 * so an unchanged count shows that a call had nothing new to announce. Several cases repeat a call
 * on purpose, because writing the same data again must be harmless. Others follow a row or a
 * conversation as it changes kind or id, where stale copies must not remain.
 */
#include "feature/chat/controller/chat_session_state_store.h"
#include "row_builder.h"
#include "session_harness.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara::chat;
using osvara::chat::test::idsOf;
using osvara::chat::test::Row;
using osvara::chat::test::SessionHarness;

namespace {

TEST(ChatSessionStateStoreTest, BackgroundConversationIsStoredNotPublished)
{
    SessionHarness h;
    h.open(u"open"_s);
    // Read after opening, so that any publication caused by open() itself is not counted against
    // the upsert.
    const int before = h.publishes;
    h.store.upsertMessage(Row(u"m1"_s).conversation(u"other"_s).text(u"answer"_s).time(1));
    EXPECT_EQ(h.publishes, before);
    EXPECT_TRUE(h.state.getMessages().isEmpty());
    EXPECT_EQ(idsOf(h.collections.messagesByConversation.value(u"other"_s)), QStringList{u"m1"_s});
    // Storing a single background row is enough to mark that conversation's history as loaded.
    EXPECT_TRUE(h.collections.historyLoadedConversations.contains(u"other"_s));
    // Opening the conversation later shows the stored row, which proves that the silent write was
    // not lost.
    h.open(u"other"_s);
    EXPECT_EQ(idsOf(h.state.getMessages().toList()), QStringList{u"m1"_s});
}

TEST(ChatSessionStateStoreTest, UserRowWithoutConversationLivesOnlyInTheState)
{
    SessionHarness h;
    // With no conversation id there is no key to file the row under. The optimistic user row is
    // still displayed, but the collections stay empty.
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
    // The copy covers every compared field, so the second upsert may neither publish nor alter the
    // state quietly.
    const ChatState snapshot = h.state;
    h.store.upsertMessage(row);
    EXPECT_EQ(h.publishes, after);
    EXPECT_EQ(h.state, snapshot);
}

TEST(ChatSessionStateStoreTest, TranscriptRowDropsTheActivityRowOfItsPart)
{
    SessionHarness h;
    h.open(u"c"_s);
    // Activity durability sends the row to the activity list and keeps the partial text "Hel" out
    // of the transcript.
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
    // The final row shares part "p" with the streaming row and replaces it; without that match the
    // user would see "Hel" and "Hello" together.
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
    // The final row sets no client id, yet it ends up with "p", so the identity used while
    // streaming survives the change to a transcript row.
    EXPECT_EQ(h.state.getMessages().at(0).clientMessageId, u"p"_s);
}

TEST(ChatSessionStateStoreTest, StatusKeepsTheBusyListInStep)
{
    SessionHarness h;
    h.open(u"c"_s);
    // Sets both flags on a copy of the current status. Either flag alone keeps a conversation in
    // the busy list, and it leaves when both are off.
    auto set = [&](bool typing, bool processing) {
        h.store.updateConversationStatus(u"c"_s, [&](const ChatConversationStatus &s) {
            ChatConversationStatus::Changes c;
            c.isTyping = typing;
            c.isAgentProcessing = processing;
            return s.copyWith(c);
        });
    };
    set(true, true);
    // Both flags are on, but the id is listed once.
    EXPECT_EQ(h.state.processingConversationIds().toList(), QStringList{u"c"_s});
    set(false, true);
    EXPECT_EQ(h.state.processingConversationIds().toList(), QStringList{u"c"_s});
    EXPECT_FALSE(h.state.isTyping());
    const int before = h.publishes;
    set(false, true);
    // The same flags again produce no publication.
    EXPECT_EQ(h.publishes, before);
    set(false, false);
    EXPECT_TRUE(h.state.processingConversationIds().isEmpty());
}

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
    // False asks not to preserve the processing state: the busy flag, label and icon are reset,
    // while typing and its message are left as they were.
    h.store.setActivityMessages(u"c"_s, {}, false);
    EXPECT_TRUE(h.state.isTyping());
    EXPECT_EQ(h.state.typingMessage(), u"Osvara is working..."_s);
    EXPECT_FALSE(h.state.isAgentProcessing());
    EXPECT_FALSE(h.state.activityLabel().has_value());
    EXPECT_FALSE(h.state.activityIcon().has_value());
}

TEST(ChatSessionStateStoreTest, ApprovalsExpireByDefaultAndMoveToTheEnd)
{
    SessionHarness h;
    h.open(u"c"_s);
    h.store.registerPendingApproval(u"a1"_s, u"c"_s, std::nullopt, u"Run it?"_s);
    h.store.registerPendingApproval(u"a2"_s, u"c"_s, std::nullopt, u"Other"_s);
    ASSERT_EQ(h.state.pendingApprovals().size(), 2);
    const PendingApproval first = h.state.pendingApprovals().at(0);
    // Without a given expiry an approval lasts 120,000,000 microseconds, which is two minutes from
    // its creation.
    EXPECT_EQ(first.expiresAt.microsecondsSinceEpoch - first.createdAt.microsecondsSinceEpoch, 120'000'000);
    // Registering a known id replaces the entry and moves it to the end: a1, a2 becomes a2, a1,
    // and the count stays at two.
    h.store.registerPendingApproval(u"a1"_s, u"c"_s, std::nullopt, u"Run it?"_s);
    ASSERT_EQ(h.state.pendingApprovals().size(), 2);
    EXPECT_EQ(h.state.pendingApprovals().at(1).id, u"a1"_s);
    // This expiry lies one microsecond in the past, so the approval is refused and the count stays
    // at two.
    h.store.registerPendingApproval(u"late"_s, u"c"_s, ChatDateTime{h.clock.nowMicroseconds() - 1, false},
                                    {});
    EXPECT_EQ(h.state.pendingApprovals().size(), 2);
    // Expiring only flags the entry; a2 keeps its place at the front until it is removed by id.
    h.store.markPendingApprovalExpired(u"a2"_s, u"c"_s);
    EXPECT_TRUE(h.state.pendingApprovals().at(0).expired);
    h.store.removePendingApproval(u"a2"_s);
    EXPECT_EQ(h.state.pendingApprovals().size(), 1);
}

TEST(ChatSessionStateStoreTest, RemapMovesEverythingAndKeepsTheBusyPosition)
{
    SessionHarness h;
    // Set before the remap so that the loading mark can be seen moving to the new id.
    h.collections.historyLoadingConversations.insert(u"temp"_s);
    h.open(u"temp"_s);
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
        // y is busy through typing alone, which puts an entry after "temp" and makes the position
        // check meaningful.
        c.isTyping = true;
        return s.copyWith(c);
    });
    h.store.upsertMessage(Row(u"m"_s).conversation(u"temp"_s).user().time(1));
    h.store.remapConversationId(u"temp"_s, u"srv"_s);
    EXPECT_EQ(h.state.conversationId(), u"srv"_s);
    // The id is swapped in place. Removing and appending it would give x, y, srv instead.
    EXPECT_EQ(h.state.processingConversationIds().toList(), (QStringList{u"x"_s, u"srv"_s, u"y"_s}));
    // Stored rows carry the conversation id themselves, so they are rewritten along with the
    // collection keys.
    EXPECT_EQ(h.state.getMessages().at(0).conversationId, u"srv"_s);
    EXPECT_TRUE(h.collections.historyLoadedConversations.contains(u"srv"_s));
    EXPECT_TRUE(h.collections.historyLoadingConversations.contains(u"srv"_s));
    // Marks the old id never had must not appear under the new one.
    EXPECT_FALSE(h.collections.historyExhaustedConversations.contains(u"srv"_s));
    EXPECT_FALSE(h.collections.olderHistoryCursors.contains(u"srv"_s));
    EXPECT_TRUE(h.state.isAgentProcessing());

    const ChatState snapshot = h.state;
    // Mapping an id to itself, or mapping from no id, must leave the state alone; here the open
    // conversation stays "srv".
    h.store.remapConversationId(u"srv"_s, u"srv"_s);
    h.store.remapConversationId(std::nullopt, u"another"_s);
    EXPECT_EQ(h.state, snapshot);
}

TEST(ChatSessionStateStoreTest, RowsWithoutIdAreKeptApart)
{
    SessionHarness h;
    h.open(u"c"_s);
    // An empty id is no identity. Two such rows with the same time must not be merged, or one of
    // the user's messages would vanish.
    h.store.upsertMessage(Row(QString()).conversation(u"c"_s).user().text(u"one"_s).time(1));
    h.store.upsertMessage(Row(QString()).conversation(u"c"_s).user().text(u"two"_s).time(1));
    EXPECT_EQ(h.state.getMessages().size(), 2);
    // A row that is not from the user and has an empty conversation id is not attached to the open
    // conversation, so the count stays at two.
    h.store.upsertMessage(Row(QString()).conversation(QString()).text(u"agent"_s).time(1));
    EXPECT_EQ(h.state.getMessages().size(), 2);
}

} // namespace
