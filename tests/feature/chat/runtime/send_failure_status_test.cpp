/*
 * Marks a row as failed through the store and checks which conversation's row changed, once with
 * the conversation named and once without.
 */
#include "row_builder.h"
#include "session_harness.h"

#include <gtest/gtest.h>

using namespace osvara::chat;
using namespace osvara::chat::test;
using namespace Qt::StringLiterals;

namespace {

TEST(SendFailureStatus, MarksTheRowInItsOwnConversationAfterASwitch)
{
    SessionHarness h;
    h.open(u"a"_s);
    h.store.addMessage(Row(u"temp-1"_s).conversation(u"a"_s).user().text(u"hi"_s).time(1));
    h.open(u"b"_s);
    // The id repeats the one in a, so a lookup by id alone could mark this row instead.
    h.store.addMessage(Row(u"temp-1"_s).conversation(u"b"_s).user().text(u"same id"_s).time(2));

    h.store.updateMessageStatus(u"temp-1"_s, MessageStatus::failed, u"a"_s);

    // Conversation a is no longer the open one: its row is read from the store, while h.state
    // shows b's.
    const auto a = h.store.getMessagesForConversation(u"a"_s);
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a.at(0).status, MessageStatus::failed);
    ASSERT_EQ(h.state.getMessages().size(), 1); // the open conversation is untouched
    EXPECT_NE(h.state.getMessages().at(0).status, MessageStatus::failed);
}

TEST(SendFailureStatus, WithoutAConversationTheOpenOneIsMeant)
{
    SessionHarness h;
    h.open(u"a"_s);
    h.store.addMessage(Row(u"temp-1"_s).conversation(u"a"_s).user().time(1));
    h.store.updateMessageStatus(u"temp-1"_s, MessageStatus::failed);
    EXPECT_EQ(h.state.getMessages().at(0).status, MessageStatus::failed);
}

} // namespace
