// The user scope builds the chat controller at its first use and ends it at logout: the ended
// controller shows an inactive, empty chat and refuses the page's actions, yet stays a valid object
// for a page still on screen until the next user's controller is built.
#include "core/http/http_client.h"
#include "core/storage/qent_storage.h"
#include "feature/chat/controller/attachment_preview_coordinator.h"
#include "feature/chat/controller/chat_user_scope.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

class ChatUserScopeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            core::QentStorage::instance().initializeDataBase(_dir.filePath(u"kv.sqlite"_s)).hasValue());
        client = std::make_shared<core::HttpClient>();
        client->setBaseUrl(u"http://127.0.0.1:9"_s); // nothing answers: the controller works from its state
        service = std::make_unique<MessageNetworkService>(core::QentLogger::load(u"MessageService"_s),
                                                          std::make_shared<MessageNetworkRepository>(client));
        scope = std::make_unique<ChatUserScope>([this] {
            ++builds;
            ChatController::Services s;
            s.messages = service.get();
            s.socket = &socket;
            s.previews = &AttachmentPreviewCoordinator::instance();
            s.token = [] { return std::optional<QString>(); }; // signed out: no connect
            s.refreshToken = [] { return core::Future<std::optional<QString>>::ready(std::nullopt); };
            s.deviceId = [] { return std::optional<QString>(); };
            s.userId = [] { return u"user-1"_s; };
            return std::make_shared<ChatController>(s);
        });
    }

    static void seed(ChatController &c)
    {
        const QString id = c.createConversationId();
        ChatMessage user;
        user.id = u"u1"_s;
        user.conversationId = id;
        user.sender = MessageSender::user;
        user.content.text = u"compare fares"_s;
        user.createdAt = ChatDateTime{1'760'000'000'000'000LL, true};
        c.sessionStore().upsertMessage(user);
        c.sessionStore().registerPendingApproval(u"ap-1"_s, id, std::nullopt, u"Run the fare calculator"_s);
    }

    QTemporaryDir _dir;
    std::shared_ptr<core::HttpClient> client;
    std::unique_ptr<MessageNetworkService> service;
    session::ClientSocketService socket;
    std::unique_ptr<ChatUserScope> scope;
    int builds = 0;
};

TEST_F(ChatUserScopeTest, ThePublishedStateShowsTheControllersChat)
{
    ChatController *c = scope->controller();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(scope->controller(), c); // built once
    EXPECT_EQ(builds, 1);
    seed(*c);
    const ChatUiState &ui = c->uiState();
    EXPECT_TRUE(ui.active);
    EXPECT_FALSE(ui.connected);
    EXPECT_EQ(ui.statusLine, u"Offline, trying again"_s);
    EXPECT_TRUE(ui.conversationId.startsWith(u"chat-"_s));
    EXPECT_EQ(c->items()->count(), 1);
    EXPECT_EQ(c->approvalList()->count(), 1);
    EXPECT_EQ(c->conversationList()->count(), 1);
}

TEST_F(ChatUserScopeTest, AReleasedControllerGoesInactiveAndIsNotRebuiltUntilAsked)
{
    QPointer<ChatController> c = scope->controller();
    seed(*c);
    QSignalSpy changed(scope.get(), &ChatUserScope::controllerChanged);
    scope->release();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(scope->current(), nullptr);
    EXPECT_EQ(builds, 1);
    ASSERT_FALSE(c.isNull()); // a page still on screen holds a valid object
    EXPECT_FALSE(c->uiState().active);
    EXPECT_EQ(c->items()->count(), 0);
    EXPECT_EQ(c->approvalList()->count(), 0);
    EXPECT_EQ(c->conversationList()->count(), 0);
    c->composer()->edit(u"hello"_s, 5, 5);
    c->composer()->send(); // an ended composer sends nothing
    EXPECT_EQ(c->items()->count(), 0);
    c->openConversation(u"conv-1"_s);
    EXPECT_FALSE(c->uiState().active); // nothing publishes again

    // the next user's controller is a new one, and the ended one goes with it
    ChatController *next = scope->controller();
    EXPECT_EQ(builds, 2);
    EXPECT_TRUE(c.isNull());
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->uiState().active);
    EXPECT_EQ(next->items()->count(), 0);
}

} // namespace
