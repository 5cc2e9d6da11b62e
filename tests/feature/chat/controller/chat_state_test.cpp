/*
 * Checks that a chat state behaves as a plain value. The tests start from ChatState::initial, put
 * the differences in a Changes and pass it to copyWith, then read both the new state and the one
 * it came from. Two compile-time checks first make sure that the fixed list cannot be written to.
 * Later tests follow row lists past a replacement of their state, and the per-conversation status
 * through its own Changes. The last test turns to the scheduled reply context provider and counts
 * its signals.
 */
#include "../runtime/row_builder.h"
#include "feature/chat/controller/scheduled_reply_context_provider.h"
#include "feature/chat/runtime/chat_state.h"

#include <gtest/gtest.h>
#include <type_traits>

using namespace Qt::StringLiterals;
using namespace osvara::chat;
using osvara::chat::test::Row;

namespace {

// A read-only list offers no way to change it: no assignment through at() or [], no append.
template <typename L>
concept CanAppend = requires(L list, ChatMessage row)
{
    // The requires-expression only asks whether this call would compile; it never runs. A list
    // type without append makes the concept false instead of breaking the build.
    list.append(row);
};
// Giving the list an append would stop the build here, before a test could run.
static_assert(!CanAppend<FixedList<ChatMessage>>);
// The reference is stripped first because std::is_const is false for a reference type, even one
// that refers to a const element. declval lets the expression be typed without building a list.
static_assert(std::is_const_v<std::remove_reference_t<decltype(std::declval<FixedList<ChatMessage>>()[0])>>);

TEST(ChatStateTest, NewStateIsEmptyAndFollowsTheSocket)
{
    // The first argument comes back as isConnected and the second as isReconnecting. The last
    // check swaps them, so mixing up the two flags would fail.
    const ChatState state = ChatState::initial(true, false);
    EXPECT_TRUE(state.getMessages().isEmpty());
    EXPECT_TRUE(state.activityMessages().isEmpty());
    EXPECT_TRUE(state.pendingApprovals().isEmpty());
    EXPECT_TRUE(state.processingConversationIds().isEmpty());
    EXPECT_TRUE(state.conversations().isEmpty());
    EXPECT_TRUE(state.folders().isEmpty());
    EXPECT_FALSE(state.conversationId().has_value());
    EXPECT_FALSE(state.isTyping() || state.isLoadingMessages() || state.isAgentProcessing() ||
                 state.isThinking() || state.isLoadingConversations());
    EXPECT_TRUE(state.isConnected());
    EXPECT_FALSE(state.isReconnecting());
    EXPECT_TRUE(ChatState::initial(false, true).isReconnecting());
}

// The transcript is handed out as a value sharing the state's rows: changing it changes only itself.
TEST(ChatStateTest, ChangingTheTranscriptHandedOutLeavesTheState)
{
    ChatState::Changes c;
    // Two rows are the least that can show both halves of sharing: row 0 is replaced in the copy,
    // while row 1 stays as it was and can be compared by address.
    c.messages = QList<ChatMessage>{Row(u"m1"_s), Row(u"m2"_s)};
    const ChatState state = ChatState::initial(true, false).copyWith(c);
    SharedRows copy = state.getMessages();
    copy.replace(0, Row(u"x"_s));
    copy.append(Row(u"m3"_s));
    EXPECT_EQ(osvara::chat::test::idsOf(state.getMessages().toList()), (QStringList{u"m1"_s, u"m2"_s}));
    EXPECT_EQ(osvara::chat::test::idsOf(copy.toList()), (QStringList{u"x"_s, u"m2"_s, u"m3"_s}));
    EXPECT_EQ(&state.getMessages().at(1), &copy.at(1)); // the unchanged row is shared, not copied
}

TEST(ChatStateTest, CopyWithoutArgumentsIsEqual)
{
    // These values all differ from those of a new state, so a copyWith that reset an omitted field
    // to its default would break the equality below.
    ChatState::Changes c;
    c.conversationId = u"c1"_s;
    c.isTyping = true;
    c.activityLabel = u"Working..."_s;
    c.messages = QList<ChatMessage>{Row(u"m1"_s)};
    const ChatState state = ChatState::initial(true, false).copyWith(c);
    EXPECT_EQ(state.copyWith({}), state);
}

// An omitted field keeps its value, a given one replaces it and clearValue empties it. Leaving a
// field out therefore cannot be used to clear it.
TEST(ChatStateTest, NullableFieldsAreThreeWay)
{
    ChatState::Changes set;
    set.conversationId = u"c1"_s;
    set.activityLabel = u"Working..."_s;
    set.isTyping = true;
    set.isThinking = true;
    const ChatState state = ChatState::initial(true, false).copyWith(set);

    ChatState::Changes clearId;
    // The field must be set to this marker: Changes has to tell "make it empty" from "not
    // mentioned", and an untouched conversationId means the latter.
    clearId.conversationId = clearValue<QString>();
    const ChatState cleared = state.copyWith(clearId);
    EXPECT_FALSE(cleared.conversationId().has_value());
    EXPECT_TRUE(cleared.isTyping()); // an omitted flag keeps its value

    ChatState::Changes onlyThinking;
    onlyThinking.isThinking = false;
    // Turning thinking off does not take the label with it; a caller that wants both gone must
    // clear the label too.
    EXPECT_EQ(state.copyWith(onlyThinking).activityLabel(), u"Working..."_s);

    ChatState::Changes clearLabel;
    clearLabel.activityLabel = clearValue<QString>();
    EXPECT_FALSE(state.copyWith(clearLabel).activityLabel().has_value());
}

TEST(ChatStateTest, AListKeepsItsContentsAfterTheStateIsReplaced)
{
    // Declared outside the block and filled inside it, so that the list and the second state
    // outlive the first state they were taken from.
    std::optional<SharedRows> list;
    std::optional<ChatState> second;
    {
        ChatState::Changes c;
        c.messages = QList<ChatMessage>{Row(u"m1"_s)};
        const ChatState first = ChatState::initial(true, false).copyWith(c);
        list = first.getMessages();
        // The same Changes is used again with other rows. The first state must not notice, which
        // is checked while it still exists.
        c.messages = QList<ChatMessage>{Row(u"m2"_s), Row(u"m3"_s)};
        second = first.copyWith(c);
        EXPECT_EQ(osvara::chat::test::idsOf(first.getMessages().toList()), QStringList{u"m1"_s});
    } // the first state is gone; its list is still whole
    ASSERT_EQ(list->size(), 1);
    EXPECT_EQ(list->at(0).id, u"m1"_s);
    EXPECT_EQ(osvara::chat::test::idsOf(second->getMessages().toList()), (QStringList{u"m2"_s, u"m3"_s}));
}

// A state is a value: replacing it gives a new one and leaves every copy of the old one as it was.
TEST(ChatStateTest, ReplacingLeavesCopiesAsTheyWere)
{
    ChatState::Changes c;
    c.conversationId = u"c1"_s;
    c.activityLabel = u"Working..."_s;
    c.messages = QList<ChatMessage>{Row(u"m1"_s)};
    const ChatState first = ChatState::initial(true, false).copyWith(c);
    // Taken before the replacement, so that the comparison below has an earlier value to hold
    // against the first state.
    const ChatState copy = first; // NOLINT(performance-unnecessary-copy-initialization): the copy is checked

    ChatState::Changes next;
    next.conversationId = u"c2"_s;
    next.isTyping = true;
    next.activityLabel = clearValue<QString>();
    next.messages = QList<ChatMessage>{Row(u"m2"_s)};
    const ChatState replaced = first.copyWith(next);

    EXPECT_EQ(first, copy);
    EXPECT_NE(replaced, first);
    // Equality with the copy would not be enough: if the two shared storage that copyWith wrote
    // to, they would change together and still be equal. The literal values rule that out.
    EXPECT_EQ(first.conversationId(), u"c1"_s);
    EXPECT_EQ(first.activityLabel(), u"Working..."_s);
    EXPECT_FALSE(first.isTyping());
    EXPECT_EQ(osvara::chat::test::idsOf(first.getMessages().toList()), QStringList{u"m1"_s});
    EXPECT_EQ(replaced.conversationId(), u"c2"_s);
    EXPECT_FALSE(replaced.activityLabel().has_value());
    EXPECT_TRUE(replaced.isTyping());
    EXPECT_EQ(osvara::chat::test::idsOf(replaced.getMessages().toList()), QStringList{u"m2"_s});
}

// A conversation without a known status reads as idle: the flags are false and the optional texts
// and icon are empty. The second half checks that copyWith carries an earlier icon and flag
// through a change that names neither.
TEST(ChatStateTest, MissingStatusIsTheDefault)
{
    const ChatConversationStatus status;
    EXPECT_FALSE(status.isTyping || status.isAgentProcessing || status.isThinking);
    EXPECT_FALSE(status.typingMessage || status.activityLabel || status.activityIcon);
    ChatConversationStatus::Changes c;
    c.activityIcon = ActivityIcon::stars;
    c.isTyping = true;
    const ChatConversationStatus next = status.copyWith(c);
    EXPECT_EQ(next.activityIcon, ActivityIcon::stars);
    ChatConversationStatus::Changes keep;
    keep.isThinking = true;
    EXPECT_EQ(next.copyWith(keep).activityIcon, ActivityIcon::stars);
    EXPECT_TRUE(next.copyWith(keep).isTyping);
}

} // namespace

namespace {

// Setting an equal context or clearing an empty one must not emit changed. Four calls thus give
// two signals: one for the first set, one for the first clear.
TEST(ScheduledReplyContextProviderTest, EqualContextAnnouncesNothing)
{
    osvara::chat::ScheduledReplyContextProvider provider;
    int changes = 0;
    QObject::connect(&provider, &osvara::chat::ScheduledReplyContextProvider::changed, &provider,
                     [&] { ++changes; });
    const osvara::chat::ScheduledReplyContext context{u"t1"_s, u"r1"_s, u"Daily digest"_s,
                                                      u"input_required"_s};
    provider.set(context);
    provider.set(context);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(provider.context(), context);
    provider.clear();
    provider.clear();
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(provider.context().has_value());
}

} // namespace
