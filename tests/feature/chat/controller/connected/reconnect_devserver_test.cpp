// A turn whose socket drops after its first tool, against the stand-in backend paging as another
// backend does: the sync after the reconnect finds nothing newer and names a cursor of the backend's
// own. The turn ends live with each tool call shown once, and no older page is asked for.
#include "connected_controller_fixture.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

class ReconnectMidTurnTest : public test_support::ConnectedControllerFixture {
protected:
    ReconnectMidTurnTest() : ConnectedControllerFixture(u"reconnect@example.com"_s) {}

    int count(const std::function<bool(const ChatMessage &)> &test) const
    {
        int n = 0;
        for (const ChatMessage &m : chat->state().getMessages())
            n += test(m);
        return n;
    }
    // The "timeline.sync" requests the gateway received with a cursor.
    int syncsFromACursor()
    {
        int n = 0;
        for (const QJsonValue r : server.get(u"/__control/gateway/state"_s).value(u"received"_s).toArray()) {
            const QJsonObject body = r[u"body"_s].toObject();
            n += body[u"method"_s].toString() == u"timeline.sync"_s &&
                 !body[u"params"_s][u"cursor"_s].toString().isEmpty();
        }
        return n;
    }
    QStringList historyCursors(const QString &conversationId)
    {
        QStringList cursors;
        const QString path = u"/conversations/"_s + conversationId + u"/history"_s;
        for (const QJsonValue r : server.get(u"/__control/requests"_s).value(u"requests"_s).toArray())
            if (r[u"path"_s].toString() == path)
                cursors << r[u"query"_s][u"cursor"_s].toString();
        return cursors;
    }

    std::unique_ptr<ChatController> chat;
};

TEST_F(ReconnectMidTurnTest, TheEmptySyncWithACursorLoadsNoOlderPageAndToolsShowOnce)
{
    chat = std::make_unique<ChatController>(services());
    ASSERT_TRUE(test::waitFor([&] { return chat->state().isConnected(); }, 10000));
    // slow enough that the turn outlives the reconnect (one loop tick of 2 s)
    server.post(u"/__control/assistant/pace"_s, {{u"stepMs"_s, 400}});
    server.post(u"/__control/assistant/drop-after-tool"_s, {});
    server.post(u"/__control/assistant/empty-sync"_s, {{u"nextCursor"_s, u"b:*"_s}});
    const QString local = chat->createConversationId();
    const SendMessageResult result = test::await(chat->sendMessage(u"compare fares"_s, local, {}), 30000);
    ASSERT_TRUE(result.ok);
    const QString c = result.conversationId.value_or(QString());

    const auto isAnswer = [](const ChatMessage &m) {
        return m.sender == MessageSender::agent && m.content.text.contains(u"| Option |"_s);
    };
    ASSERT_TRUE(test::waitFor(
        [&] {
            const ChatState &s = chat->state();
            return count(isAnswer) == 1 && !s.isAgentProcessing() && s.activityMessages().isEmpty();
        },
        40000));
    EXPECT_GE(syncsFromACursor(), 1);
    EXPECT_EQ(count([](const ChatMessage &m) {
                  return m.rowKind.value_or(QString()) == u"transcript.tool.completed"_s;
              }),
              2);
    EXPECT_EQ(test::await(chat->loadMoreMessages()), OlderHistoryLoadResult::exhausted());
    EXPECT_FALSE(historyCursors(c).contains(u"b:*"_s)) << historyCursors(c).join(u' ').toStdString();
    chat->dispose();
}

} // namespace
