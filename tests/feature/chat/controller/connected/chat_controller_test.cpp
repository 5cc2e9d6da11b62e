// The connected controller against a private stand-in backend: open, send, follow the streamed turn.
#include "connected_controller_fixture.h"
#include "wait.h"

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

class ChatControllerTest : public test_support::ConnectedControllerFixture {
protected:
    ChatControllerTest() : ConnectedControllerFixture(u"ctl@example.com"_s) {}
};

// No conversation is open at first, so the send has to create one, and the id it returns must
// become the open one.
TEST_F(ChatControllerTest, SendFollowsTheStreamedAnswerIntoTheOpenConversation)
{
    ChatController controller(services());
    ASSERT_TRUE(test::waitFor([&] { return controller.state().isConnected(); }, 10000));
    EXPECT_TRUE(controller.isNewConversation());
    const auto result = test::await(controller.sendMessage(u"compare fares"_s, std::nullopt, {}), 10000);
    ASSERT_TRUE(result.ok);
    ASSERT_TRUE(result.conversationId.has_value());
    EXPECT_EQ(controller.state().conversationId(), result.conversationId);
    // the answer arrives as a promoted transcript row with the table and the code block
    ASSERT_TRUE(test::waitFor(
        [&] {
            // Both marks must be in the same agent message. A partly streamed answer with the
            // table but not yet the code block keeps the wait going.
            for (const auto &m : controller.state().getMessages())
                if (m.sender == MessageSender::agent && m.content.text.contains(u"```python"_s) &&
                    m.content.text.contains(u"| Option |"_s))
                    return true;
            return false;
        },
        30000));
    bool userRow = false;
    for (const auto &m : controller.state().getMessages())
        userRow = userRow || (m.sender == MessageSender::user && m.content.text == u"compare fares"_s);
    EXPECT_TRUE(userRow);
    controller.dispose();
}

// Runs without waiting for a connection: the id, the list row and the clearing are all checked as
// local work.
TEST_F(ChatControllerTest, NewConversationIdsAndClearing)
{
    ChatController controller(services());
    const QString id = controller.createConversationId();
    EXPECT_TRUE(id.startsWith(u"chat-"_s));
    // Five characters of prefix and eight more make 13.
    EXPECT_EQ(id.size(), 13);
    EXPECT_EQ(controller.state().conversationId(), id);
    ASSERT_FALSE(controller.state().conversations().isEmpty());
    // The new conversation goes to the head of the list at once, before any message is sent.
    EXPECT_EQ(controller.state().conversations().at(0).id, id);
    EXPECT_FALSE(controller.isNewConversation());
    controller.clearMessages();
    EXPECT_TRUE(controller.isNewConversation());
    // Clearing closes the open conversation but must not take its row out of the list.
    EXPECT_FALSE(controller.state().conversations().isEmpty());
    // With no conversation open, both calls must end quietly: the history load reports that it was
    // ignored, and the stop returns false.
    EXPECT_EQ(test::await(controller.loadMoreMessages()), OlderHistoryLoadResult::ignored());
    EXPECT_FALSE(test::await(controller.stopAgent()));
}

// Which conversations a published state keeps in the reply-window tracker.
struct ActiveCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits only.
    const char *name;
    const char *open; // "" for none
    bool processing, thinking, typing;
    QStringList busy;
    // Compared as a set, so the order here has no meaning.
    QStringList active;
};

class ActiveConversations : public ::testing::TestWithParam<ActiveCase> {};

TEST_P(ActiveConversations, BusyOnesAndTheOpenOneWhileItWorks)
{
    const ActiveCase &c = GetParam();
    ChatState::Changes changes;
    // An empty string leaves the change unset, so the state keeps having no open conversation.
    if (*c.open)
        changes.conversationId = std::optional<QString>(QString::fromUtf8(c.open));
    changes.isAgentProcessing = c.processing;
    changes.isThinking = c.thinking;
    changes.isTyping = c.typing;
    changes.processingConversationIds = c.busy;
    const QSet<QString> got =
        ChatController::activeConversations(ChatState::initial(true, false).copyWith(changes));
    EXPECT_EQ(got, QSet<QString>(c.active.begin(), c.active.end()));
}

// The open conversation counts only while one of its three flags is set: with "a" open and "b"
// busy, "BusyOnly" gives just b and "OpenProcessing" gives both. "NoneOpen" sets every flag with
// nothing open, and they must add nothing to b.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActiveConversations,
    ::testing::Values(ActiveCase{"BusyOnly", "a", false, false, false, {u"b"_s}, {u"b"_s}},
                      ActiveCase{"OpenProcessing", "a", true, false, false, {u"b"_s}, {u"a"_s, u"b"_s}},
                      ActiveCase{"OpenThinking", "a", false, true, false, {}, {u"a"_s}},
                      ActiveCase{"OpenTyping", "a", false, false, true, {}, {u"a"_s}},
                      ActiveCase{"NoneOpen", "", true, true, true, {u"b"_s}, {u"b"_s}}),
    [](const ::testing::TestParamInfo<ActiveCase> &p) { return std::string(p.param.name); });

} // namespace
