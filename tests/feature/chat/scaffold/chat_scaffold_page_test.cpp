// The interim chat page loads without QML warnings over a seeded controller and shows the
// conversation list, the open conversation's rows, its approval and the status line.
#include "core/http/http_client.h"
#include "core/storage/qent_storage.h"
#include "feature/chat/scaffold/chat_controller_provider.h"
#include "feature/chat/scaffold/chat_page_scaffold.h"
#include "qml_test.h"
#include "wait.h"

#include <QTemporaryDir>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

// Loads the real QML page in a test window over a controller whose state is written straight into
// its session store. The fixture's provider builds that controller on demand, counts the builds
// and is handed to the page as a property. Two tests seed the controller before loading, so the
// page finds its conversation ready; the third loads an unseeded page and then releases the
// controller beneath it. With no token and a base URL that nothing answers, what is shown comes
// from the seed.
class ChatScaffoldPageTest : public test::QmlTest {
protected:
    void SetUp() override
    {
        QmlTest::SetUp();
        expectLogLine(u"Error fetching conversation"_s); // the failed fetches from the address below
        // A fatal failure here makes the test framework skip the test body but still run TearDown,
        // where resetting a provider that was not yet made does nothing.
        ASSERT_TRUE(
            core::QentStorage::instance().initializeDataBase(_dir.filePath(u"kv.sqlite"_s)).hasValue());
        client = std::make_shared<core::HttpClient>();
        client->setBaseUrl(u"http://127.0.0.1:9"_s); // nothing answers: the page works from the seeded state
        service = std::make_unique<MessageNetworkService>(core::QentLogger::load(u"MessageService"_s),
                                                          std::make_shared<MessageNetworkRepository>(client));
        provider = std::make_unique<ChatControllerProvider>([this] {
            // Counts the factory's runs, so a test can tell whether the page shares the existing
            // controller or causes another to be built.
            ++builds;
            ChatController::Services s;
            // The message service and the socket are passed as raw pointers to fixture members,
            // which therefore have to outlive the controller.
            s.messages = service.get();
            s.socket = &socket;
            s.token = [] { return std::optional<QString>(); }; // signed out: no connect
            s.refreshToken = [] { return core::Future<std::optional<QString>>::ready(std::nullopt); };
            s.deviceId = [] { return std::optional<QString>(); };
            s.userId = [] { return u"user-1"_s; };
            return std::make_shared<ChatController>(s);
        });
    }
    void TearDown() override
    {
        // The base class is torn down while the provider still exists, because the page was given
        // a raw pointer to it.
        QmlTest::TearDown();
        provider.reset();
    }

    void seed(ChatController &c)
    {
        // The conversation, both messages and the approval use this one id, which is what ties
        // them together on the page.
        const QString id = c.createConversationId();
        c.optimisticUpsertConversation(id, u"Compare fares"_s);
        ChatMessage user;
        user.id = u"u1"_s;
        user.conversationId = id;
        user.sender = MessageSender::user;
        user.content.text = u"compare fares"_s;
        user.createdAt = ChatDateTime{1'760'000'000'000'000LL, true};
        ChatMessage answer;
        answer.id = u"a1"_s;
        answer.conversationId = id;
        answer.sender = MessageSender::agent;
        // The table and the fenced code block put both kinds of Markdown through the page, so QML
        // warnings raised in showing them would fail the test.
        answer.content.text = u"| Option | Price |\n|---|---|\n| Train | 40 |\n\n```python\nprint(1)\n```"_s;
        // The answer's time is later by 1'000'000 than the question's, so ordering by time agrees
        // with the test's expectation of the user at row 0 and the answer at row 1.
        answer.createdAt = ChatDateTime{1'760'000'001'000'000LL, true};
        c.sessionStore().upsertMessage(user);
        c.sessionStore().upsertMessage(answer);
        c.sessionStore().registerPendingApproval(u"ap-1"_s, id, std::nullopt, u"Run the fare calculator"_s);
    }

    QTemporaryDir _dir;
    std::shared_ptr<core::HttpClient> client;
    std::unique_ptr<MessageNetworkService> service;
    session::ClientSocketService socket;
    std::unique_ptr<ChatControllerProvider> provider;
    int builds = 0;
};

TEST_F(ChatScaffoldPageTest, LoadsOverASeededControllerWithoutWarnings)
{
    // Seeding asks the provider for its controller and so causes the first build. It comes before
    // the load, and the count of 1 checked below shows that the page took over that same
    // controller.
    seed(*provider->controller());
    QQuickItem *root = load("import QtQuick\nimport Osvara.ChatScaffold\nChatScaffoldPage {}",
                            {{u"provider"_s, QVariant::fromValue(provider.get())}}, {1280, 800});
    ASSERT_NE(root, nullptr);
    auto *scaffold = root->property("scaffold").value<ChatPageScaffold *>();
    ASSERT_NE(scaffold, nullptr);
    EXPECT_TRUE(scaffold->attached());
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(scaffold->conversations()->count(), 1);
    EXPECT_EQ(scaffold->conversations()->get(0).value(u"title"_s).toString(), u"Compare fares"_s);
    ASSERT_EQ(scaffold->rows()->count(), 2);
    EXPECT_TRUE(scaffold->rows()->get(0).value(u"isUser"_s).toBool());
    EXPECT_FALSE(scaffold->rows()->get(1).value(u"isUser"_s).toBool());
    EXPECT_EQ(scaffold->approvals()->count(), 1);
    EXPECT_NE(findVisual(root, u"approval-ap-1"_s), nullptr);
    EXPECT_EQ(find<QQuickItem>(u"statusLine"_s)->property("text").toString(), u"Offline, trying again"_s);
    // The view may take up its rows later than the model has them, so its count is waited for,
    // although the model's count was checked at once.
    ASSERT_TRUE(
        test::waitFor([&] { return find<QQuickItem>(u"rowList"_s)->property("count").toInt() == 2; }));
    screenshot(u"chat_scaffold_page.png"_s);
    // Checked last, so that warnings from the layout and the screenshot are included.
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// The file dialog is the toolkit's own QML one here (no platform dialog): its modules must be there.
TEST_F(ChatScaffoldPageTest, AttachOpensTheFileDialog)
{
    seed(*provider->controller());
    QQuickItem *root = load("import QtQuick\nimport Osvara.ChatScaffold\nChatScaffoldPage {}",
                            {{u"provider"_s, QVariant::fromValue(provider.get())}}, {1280, 800});
    ASSERT_NE(root, nullptr);
    // Searched for among the QObject children, since the dialog is not an item in the visual tree.
    QObject *dialog = root->findChild<QObject *>(u"attachDialog"_s);
    ASSERT_NE(dialog, nullptr);
    // The test window is given to the page after it was made; the dialog finds its window then.
    dialog->setProperty("parentWindow", QVariant::fromValue(static_cast<QWindow *>(&window())));
    // Emits the button's signal directly, so the test does not depend on where the button lies or
    // on mouse events.
    QMetaObject::invokeMethod(find<QQuickItem>(u"attachButton"_s), "clicked");
    ASSERT_TRUE(test::waitFor([&] { return dialog->property("visible").toBool(); }));
    QMetaObject::invokeMethod(dialog, "close");
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(ChatScaffoldPageTest, AReleasedControllerIsLetGoAndNotRebuiltByThePage)
{
    // Nothing is seeded here, so the single build counted below comes from loading the page.
    QQuickItem *root = load("import QtQuick\nimport Osvara.ChatScaffold\nChatScaffoldPage {}",
                            {{u"provider"_s, QVariant::fromValue(provider.get())}});
    ASSERT_NE(root, nullptr);
    auto *scaffold = root->property("scaffold").value<ChatPageScaffold *>();
    ASSERT_TRUE(scaffold->attached());
    provider->release();
    EXPECT_FALSE(scaffold->attached());
    // current() only reports the controller, so asking does not build a new one, unlike
    // controller(), which the seeded tests use to get theirs.
    EXPECT_EQ(provider->current(), nullptr);
    EXPECT_EQ(builds, 1);
    EXPECT_FALSE(scaffold->send(u"hello"_s));
}

} // namespace
