// The user scope builds the chat controller at its first use and ends it at logout: the ended
// controller shows an inactive, empty chat and refuses the page's actions, yet stays a valid object
// for a page still on screen until the next user's controller is built.
#include "core/http/http_client.h"
#include "core/storage/qent_storage.h"
#include "feature/chat/controller/attachment_preview_coordinator.h"
#include "feature/chat/controller/chat_user_scope.h"
#include "feature/chat/runtime/chat_runtime_keys.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

// The HTTP client's only interceptor: it records every request and holds it until the test
// answers, so nothing reaches a network and a reply can land whenever the test says.
class HoldingTransport : public core::HttpInterceptor {
public:
    std::vector<core::HttpRequest> requests;
    std::vector<std::function<void(const QJsonObject &)>> held;

    void onRequest(core::HttpRequest request, core::RequestHandler handler) override
    {
        requests.push_back(request);
        held.push_back([request, handler](const QJsonObject &body) {
            core::HttpResponse response;
            response.statusCode = 200;
            response.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
            response.data = body;
            response.request = request;
            handler.resolve(std::move(response));
        });
    }
    // Answers every held request whose path is the given one.
    int answer(const QString &path, const QJsonObject &body)
    {
        int answered = 0;
        for (std::size_t i = 0; i < requests.size(); ++i)
            if (requests[i].path == path && held[i]) {
                auto reply = std::exchange(held[i], {});
                reply(body);
                ++answered;
            }
        return answered;
    }
    QStringList paths() const
    {
        QStringList out;
        for (const auto &r : requests)
            out << QString::fromLatin1(r.method) + u' ' + r.path;
        return out;
    }
};

QJsonObject listOf(const QString &key, const QJsonArray &rows)
{
    return {{u"statusCode"_s, 200}, {u"message"_s, key}, {u"data"_s, rows}};
}

QJsonObject conversation(const QString &id)
{
    return {{u"_id"_s, id},
            {u"conversationName"_s, QJsonObject{{u"text"_s, id}}},
            {u"updatedAt"_s, u"2026-01-01T00:00:00.000Z"_s}};
}

QStringList idsOf(ChatController &c)
{
    QStringList out;
    for (const auto &row : c.conversationList()->rows())
        out << row.conversationId;
    return out;
}

class ChatUserScopeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            core::QentStorage::instance().initializeDataBase(_dir.filePath(u"kv.sqlite"_s)).hasValue());
        client = std::make_shared<core::HttpClient>();
        client->setBaseUrl(u"http://backend.test"_s);
        client->addInterceptor(transport); // nothing answers unless the test says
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
            s.userId = [this] { return user; };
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
    std::shared_ptr<HoldingTransport> transport = std::make_shared<HoldingTransport>();
    QString user = u"user-1"_s;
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
    const QStringList sentBefore = transport->paths();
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
    (void)c->conversations().loadConversations();
    EXPECT_FALSE(c->uiState().active);         // nothing publishes again
    EXPECT_EQ(transport->paths(), sentBefore); // and nothing more reaches the transport
    QCoreApplication::processEvents();
    EXPECT_EQ(transport->paths(), sentBefore);

    // the next user's controller is a new one, and the ended one goes with it
    ChatController *next = scope->controller();
    EXPECT_EQ(builds, 2);
    EXPECT_TRUE(c.isNull());
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->uiState().active);
    EXPECT_EQ(next->items()->count(), 0);
}

// A conversation list asked for by one account and answered after its logout leaves nothing in
// the store; the next account sees its own stored list only.
TEST_F(ChatUserScopeTest, AListAnsweredAfterReleaseIsKeptNowhereAndTheNextAccountSeesItsOwn)
{
    ChatController *first = scope->controller();
    (void)first->conversations().loadConversations();
    ASSERT_EQ(transport->paths(), (QStringList{u"GET /conversations"_s, u"GET /conversation-folders"_s}));
    scope->release();
    user = QString(); // signed out while the reply is on its way
    EXPECT_EQ(transport->answer(u"/conversations"_s, listOf(u"conversations"_s, {conversation(u"theirs"_s)})),
              1);
    EXPECT_EQ(transport->answer(u"/conversation-folders"_s, listOf(u"folders"_s, {})), 1);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    for (const QString &key : core::QentStorage::instance().keys())
        EXPECT_FALSE(key.startsWith(keys::storageSidebarConversations)) << key.toStdString();
    EXPECT_TRUE(idsOf(*first).isEmpty());

    // the second account has a stored list of its own, shown before its reply comes
    user = u"user-2"_s;
    const QJsonObject own{{u"conversations"_s, QJsonArray{conversation(u"mine"_s)}},
                          {u"folders"_s, QJsonArray()}};
    core::QentStorage::instance().store(keys::storageSidebarConversations + u":user-2"_s,
                                        QString::fromUtf8(QJsonDocument(own).toJson(QJsonDocument::Compact)));
    ChatController *second = scope->controller();
    ASSERT_NE(second, nullptr);
    (void)second->conversations().loadConversations();
    EXPECT_TRUE(idsOf(*second).contains(u"mine"_s)) << idsOf(*second).join(u',').toStdString();
    EXPECT_FALSE(idsOf(*second).contains(u"theirs"_s));
    // its own reply is kept under its own key
    transport->answer(u"/conversations"_s, listOf(u"conversations"_s, {conversation(u"fresh"_s)}));
    transport->answer(u"/conversation-folders"_s, listOf(u"folders"_s, {}));
    ASSERT_TRUE(test::waitFor([&] { return idsOf(*second).contains(u"fresh"_s); }));
    const auto stored = core::QentStorage::instance().read(keys::storageSidebarConversations + u":user-2"_s);
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(stored->contains(u"fresh"_s));
    EXPECT_FALSE(core::QentStorage::instance().read(keys::storageSidebarConversations).has_value());
}

} // namespace
