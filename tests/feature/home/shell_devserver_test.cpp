// The shell controller over a connected chat controller on a private stand-in backend, wired to the
// chat as boot wires it: after a message, a restart opens Work again with that conversation; new
// work clears the conversation and asks for the composer's focus; a chat intent while the shell
// lives switches to Work and loads the conversation it names.
#include "feature/chat/controller/chat_user_scope.h"
#include "feature/chat/controller/connected/connected_controller_fixture.h"
#include "feature/chat/controller/connected/timeline_items.h"
#include "feature/home/controller/shell_chat_snapshot.h"
#include "shell_harness.h"
#include "wait.h"

#include <QPointer>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

class ShellDevServer : public test_support::ConnectedControllerFixture {
protected:
    ShellDevServer() : ConnectedControllerFixture(u"shell@example.com"_s) {}

    void SetUp() override
    {
        ConnectedControllerFixture::SetUp();
        if (HasFatalFailure())
            return;
        scope =
            std::make_unique<ChatUserScope>([this] { return std::make_shared<ChatController>(services()); });
    }

    // A started app: the user's chat controller, connected, and the shell over it.
    std::unique_ptr<home::MainShellController> start(int initialIndex)
    {
        ChatController *c = scope->controller();
        c->viewOpened();
        EXPECT_TRUE(test::waitFor([&] { return c->uiState().connected; }, 10000));
        auto s = h.services();
        s.chat = c;
        QPointer<ChatController> chat(c);
        s.chatSnapshot = [chat] {
            return chat ? home::ShellChatSnapshot::of(chat->state()) : home::ShellChatSnapshot{};
        };
        s.clearMessages = [chat] {
            if (chat)
                chat->newConversation();
        };
        s.openConversation = [chat](const QString &id) {
            if (chat)
                chat->openConversation(id);
        };
        s.loadConversation = [chat](const QString &id) -> core::Future<core::Done> {
            if (!chat)
                return core::Future<core::Done>::ready(core::Done{});
            chat->addConversation(id);
            return chat->loadMessages(id, 30, false, std::nullopt, true).then(nullptr, [](const auto &) {});
        };
        auto shell = std::make_unique<home::MainShellController>(std::move(s), initialIndex, std::nullopt);
        home::MainShellController *raw = shell.get();
        QObject::connect(c, &ChatController::stateChanged, raw, [raw, chat] {
            if (chat)
                raw->chatStateChanged(home::ShellChatSnapshot::of(chat->state()));
        });
        shell->firstFrameShown();
        return shell;
    }
    // Quitting: the shell and the user's chat controller end; the stored values stay.
    void quit(std::unique_ptr<home::MainShellController> &shell)
    {
        shell->dispose();
        shell.reset();
        scope->release();
    }
    ChatController &chat() { return *scope->controller(); }
    bool showsUserRow(const QString &text) { return test_support::hasItem(chat(), true, text); }
    // Sends a message from the composer and waits for its answer; gives the server's conversation.
    QString sendAndWait(const QString &text)
    {
        chat().composer()->edit(text, int(text.size()), int(text.size()));
        chat().composer()->send();
        EXPECT_TRUE(test::waitFor(
            [&] {
                return chat().uiState().conversationId.startsWith(u"conv-"_s) && !chat().uiState().busy &&
                       test_support::hasItem(chat(), false, u"```python"_s);
            },
            30000));
        return chat().uiState().conversationId;
    }

    test::ShellHarness h;
    std::unique_ptr<ChatUserScope> scope;
};

TEST_F(ShellDevServer, ARestartOpensWorkAgainWithTheConversation)
{
    auto shell = start(0);
    shell->select(1); // Ctrl+2
    const QString id = sendAndWait(u"compare fares"_s);
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(h.storage.value(test::ShellHarness::destinationKey()), u"1"_s);
    EXPECT_EQ(h.storage.value(test::ShellHarness::conversationKey()), id);

    quit(shell);
    auto again = start(0);
    EXPECT_EQ(again->state().index, 1);
    EXPECT_EQ(again->state().chatArgs.value(u"conversationId"_s).toString(), id);
    ASSERT_TRUE(test::waitFor(
        [&] { return chat().uiState().conversationId == id && showsUserRow(u"compare fares"_s); }, 15000));
}

TEST_F(ShellDevServer, NewWorkClearsTheConversationAndAsksForTheComposersFocus)
{
    auto shell = start(1);
    const QString id = sendAndWait(u"compare fares"_s);
    ASSERT_FALSE(id.isEmpty());
    shell->select(0);
    const int focus = h.workspace.workComposerFocusRequest();
    shell->newWork(); // Ctrl+N
    EXPECT_EQ(shell->state().index, 1);
    EXPECT_TRUE(chat().uiState().conversationId.isEmpty());
    EXPECT_EQ(chat().items()->count(), 0);
    EXPECT_EQ(h.workspace.workComposerFocusRequest(), focus + 1);
    // the conversation stays listed, and nothing of it is restored next time
    EXPECT_EQ(chat().conversationList()->count(), 1);
    EXPECT_EQ(h.storage.value(test::ShellHarness::conversationKey()), QString());
}

TEST_F(ShellDevServer, AChatIntentWhileTheShellLivesSwitchesToWorkAndLoadsThatConversation)
{
    const QJsonObject seeded = server.post(u"/__control/chat/seed"_s, {{u"rows"_s, 60}});
    const QString id = seeded[u"conversations"_s][u"long"_s].toString();
    ASSERT_FALSE(id.isEmpty());
    auto shell = start(0);
    ASSERT_TRUE(shell->isAttached());
    h.intents.dispatch(
        core::ShellIntent{core::ShellDestination::Work, QVariantMap{{u"conversationId"_s, id}}, {}, {}});
    ASSERT_TRUE(test::waitFor([&] { return shell->state().index == 1; }));
    EXPECT_EQ(shell->state().chatArgs.value(u"conversationId"_s).toString(), id);
    ASSERT_TRUE(test::waitFor(
        [&] { return chat().uiState().conversationId == id && chat().items()->count() > 0; }, 15000));
    EXPECT_EQ(h.storage.value(test::ShellHarness::conversationKey()), id);
}

} // namespace
