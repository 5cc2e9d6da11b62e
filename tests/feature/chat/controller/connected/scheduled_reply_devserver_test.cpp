// The reply to a scheduled run against a private stand-in backend: a conversation with one waiting
// run opens replying to it; the task conversation whose two runs wait for an answer opens with no
// reply chosen, and a plain message there answers no run.
#include "feature/chat/controller/chat_user_scope.h"
#include "feature/chat/controller/connected/connected_controller_fixture.h"
#include "feature/chat/controller/page/chat_page_services.h"
#include "feature/chat/controller/scheduled_reply_context_provider.h"
#include "wait.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

class ScheduledReplyDevServerTest : public test_support::ConnectedControllerFixture {
protected:
    ScheduledReplyDevServerTest() : ConnectedControllerFixture(u"scheduled-reply@example.com"_s) {}

    void SetUp() override
    {
        ConnectedControllerFixture::SetUp();
        if (HasFatalFailure())
            return;
        seeded = server.post(u"/__control/chat/seed"_s, {{u"rows"_s, 10}, {u"task"_s, true}})
                     .value(u"conversations"_s)
                     .toObject();
        ASSERT_FALSE(seeded.value(u"task"_s).toString().isEmpty());
        scope = std::make_unique<ChatUserScope>([this] {
            ChatController::Services c = services();
            c.composer.replyContext = &reply;
            c.composer.privacyNoticeSeen = [] { return true; };
            return std::make_shared<ChatController>(c);
        });
        chat = scope->controller();
        ChatPageServices page;
        page.replyContext = &reply; // the page and the composer share it, as in the app
        chat->page()->setServices(page);
        chat->viewOpened();
        chat->page()->open(QVariant(), true);
        ASSERT_TRUE(test::waitFor([&] { return chat->uiState().connected; }, 10000));
    }
    void TearDown() override
    {
        if (chat)
            chat->page()->close();
        scope.reset();
    }

    // Opens the conversation and waits until its history has loaded and the page has settled.
    void open(const QString &conversationId, qsizetype rows)
    {
        chat->openConversation(conversationId);
        ASSERT_TRUE(test::waitFor(
            [&] {
                const ChatUiState &ui = chat->uiState();
                return ui.conversationId == conversationId && !ui.loadingMessages &&
                       ui.messages.size() == rows;
            },
            10000));
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents(); // the restore after the load's last state
    }
    // The bodies of the messages posted so far.
    QList<QJsonObject> sentBodies()
    {
        QList<QJsonObject> out;
        for (const QJsonValue r : server.get(u"/__control/requests"_s).value(u"requests"_s).toArray())
            if (r[u"method"_s].toString() == u"POST"_s && r[u"path"_s].toString() == u"/messages"_s)
                out << QJsonDocument::fromJson(r[u"body"_s].toString().toUtf8()).object();
        return out;
    }
    void send(const QString &text)
    {
        const qsizetype before = sentBodies().size();
        chat->composer()->edit(text, int(text.size()), int(text.size()));
        chat->composer()->send();
        ASSERT_TRUE(test::waitFor([&] { return sentBodies().size() == before + 1; }, 10000));
    }

    QJsonObject seeded;
    ScheduledReplyContextProvider reply;
    std::unique_ptr<ChatUserScope> scope;
    ChatController *chat = nullptr;
};

TEST_F(ScheduledReplyDevServerTest, TwoWaitingRunsOpenWithNoReplyAndOneWaitingRunOpensReplyingToIt)
{
    const QString single = seeded.value(u"scheduled"_s).toString();
    const QString task = seeded.value(u"task"_s).toString();
    open(single, 5); // the user's message and four results
    ASSERT_TRUE(test::waitFor([&] { return reply.context().has_value(); }, 5000));
    EXPECT_EQ(reply.context()->scheduledRunId, u"run-weather-1"_s);
    EXPECT_EQ(reply.context()->taskName, u"Morning weather"_s);

    open(task, 3);
    EXPECT_FALSE(reply.context().has_value());
    EXPECT_FALSE(chat->composer()->state().replying);
    send(u"Hello"_s);
    const QJsonObject body = sentBodies().last();
    EXPECT_EQ(body.value(u"conversationId"_s).toString(), task);
    EXPECT_FALSE(body.value(u"meta"_s).toObject().contains(u"scheduledRunId"_s))
        << QJsonDocument(body).toJson().constData();
}

} // namespace
