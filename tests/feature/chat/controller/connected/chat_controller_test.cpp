// The connected controller against a private stand-in backend: open, send, follow the streamed turn.
#include "feature/chat/controller/chat_controller.h"

#include "core/http/http_client.h"
#include "core/storage/qent_storage.h"
#include "dev_server.h"
#include "wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

class ChatControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("OSVARA_ASSISTANT_STEP_MS", "30");
        ASSERT_TRUE(core::QentStorage::instance().initializeDataBase(_dir.filePath(u"kv.sqlite"_s)).hasValue());
        ASSERT_TRUE(server.start());
        const QJsonObject s = server.post(u"/__control/auth/session"_s, {{u"email"_s, u"ctl@example.com"_s}});
        token = s.value(u"accessToken"_s).toString();
        if (token.isEmpty())
            token = s.value(u"data"_s).toObject().value(u"accessToken"_s).toString();
        client = std::make_shared<core::HttpClient>();
        client->setBaseUrl(server.url().toString());
        service = std::make_unique<MessageNetworkService>(core::QentLogger::load(u"MessageService"_s),
                                                          std::make_shared<MessageNetworkRepository>(client));
    }

    ChatController::Services services()
    {
        ChatController::Services s;
        s.messages = service.get();
        s.socket = &socket;
        s.address = server.url().toString();
        s.token = [this] { return std::optional<QString>(token); };
        s.refreshToken = [] { return core::Future<std::optional<QString>>::ready(std::nullopt); };
        s.deviceId = [] { return std::optional<QString>(u"device-1"_s); };
        s.userId = [] { return u"user-1"_s; };
        return s;
    }

    QTemporaryDir _dir;
    test::DevServer server;
    QString token;
    std::shared_ptr<core::HttpClient> client;
    std::unique_ptr<MessageNetworkService> service;
    session::ClientSocketService socket;
};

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
            for (const auto &m : controller.state().getMessages())
                if (m.sender == MessageSender::agent && m.content.text.contains(u"```python"_s)
                    && m.content.text.contains(u"| Option |"_s))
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

TEST_F(ChatControllerTest, NewConversationIdsAndClearing)
{
    ChatController controller(services());
    const QString id = controller.createConversationId();
    EXPECT_TRUE(id.startsWith(u"chat-"_s));
    EXPECT_EQ(id.size(), 13);
    EXPECT_EQ(controller.state().conversationId(), id);
    ASSERT_FALSE(controller.state().conversations().isEmpty());
    EXPECT_EQ(controller.state().conversations().at(0).id, id);
    EXPECT_FALSE(controller.isNewConversation());
    controller.clearMessages();
    EXPECT_TRUE(controller.isNewConversation());
    EXPECT_FALSE(controller.state().conversations().isEmpty());
    EXPECT_EQ(test::await(controller.loadMoreMessages()), OlderHistoryLoadResult::ignored());
    EXPECT_FALSE(test::await(controller.stopAgent()));
}

} // namespace
