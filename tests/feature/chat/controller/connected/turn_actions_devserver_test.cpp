// Around a turn, end to end against a private stand-in backend: an approval answered with "Always
// allow" reaches the server once and its banner goes; an expired one dismisses itself; "Reply" on
// a blocked scheduled result sends the next message with the run's three keys; a delete removes
// the row, and a refused one shows the server's message and "Unable to delete message".
#include "core/toast/snackbar_controller.h"
#include "core/toast/snackbar_queue.h"
#include "feature/chat/controller/chat_user_scope.h"
#include "feature/chat/controller/connected/connected_controller_fixture.h"
#include "feature/chat/controller/scheduled_reply_context_provider.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

// Gives each test a seeded backend and a connected, opened page, with the page's toasts collected
// in a list and the reply context within the test's reach.
class TurnActionsDevServerTest : public test_support::ConnectedControllerFixture {
protected:
    TurnActionsDevServerTest() : ConnectedControllerFixture(u"turns@example.com"_s) {}

    void SetUp() override
    {
        ConnectedControllerFixture::SetUp();
        if (HasFatalFailure())
            return;
        seeded = server.post(u"/__control/chat/seed"_s, {{u"rows"_s, 10}});
        scope = std::make_unique<ChatUserScope>([this] {
            ChatController::Services c = services();
            // The page gets the same object below, so a reply chosen on a result is the one the
            // composer sends with.
            c.composer.replyContext = &reply;
            c.composer.privacyNoticeSeen = [] { return true; };
            auto controller = std::make_shared<ChatController>(c);
            ChatPageServices page;
            page.replyContext = &reply;
            // Successes and errors go into one list, so a test sees them in the order they were
            // shown.
            page.showSuccess = [this](const QString &m) { toasts << m; };
            page.showError = [this](const QString &m) { toasts << m; };
            page.copyText = [](const QString &) {};
            // Set before the controller is handed out, so the services are in place when the page
            // opens.
            controller->page()->setServices(page);
            return controller;
        });
        chat = scope->controller();
        chat->viewOpened();
        ASSERT_TRUE(test::waitFor([&] { return chat->uiState().connected; }, 10000));
        chat->page()->open(QVariant(), true);
    }
    void TearDown() override
    {
        // Null when SetUp gave up before it had a controller.
        if (chat)
            chat->page()->close();
        // The queue is shared by the whole process; without the reset, a snackbar of this test
        // could still be there in the next one.
        core::SnackbarQueue::instance().reset();
    }

    // The id the seed answered for this name, or an empty string when it has none.
    QString conversation(const QString &name) const { return seeded[u"conversations"_s][name].toString(); }
    void openConversation(const QString &id)
    {
        chat->openConversation(id);
        // The id alone is not enough, since it can change before the history is there; the tests
        // act on rows that must already be loaded.
        ASSERT_TRUE(test::waitFor(
            [&] { return chat->uiState().conversationId == id && chat->uiState().messages.size() >= 5; },
            10000))
            << chat->uiState().conversationId.toStdString() << " " << chat->uiState().messages.size();
    }
    bool hasMessage(const QString &id)
    {
        for (const ChatMessage &m : chat->uiState().messages)
            if (m.id == id)
                return true;
        return false;
    }
    // Creates a pending approval on the backend that lives for ttlMs, and returns its id, which
    // the banner and the resolve path use.
    QString seedApproval(const QString &conversationId, int ttlMs)
    {
        const QJsonObject a =
            server.post(u"/__control/chat/approval"_s, {{u"conversationId"_s, conversationId},
                                                        {u"summary"_s, u"exec: npm test"_s},
                                                        {u"ttlMs"_s, ttlMs}});
        return a[u"approval"_s][u"id"_s].toString();
    }

    QJsonObject seeded;
    // Declared before the scope, as are the toasts, so both outlive the controller that points to
    // them.
    ScheduledReplyContextProvider reply;
    QStringList toasts;
    std::unique_ptr<ChatUserScope> scope;
    ChatController *chat = nullptr;
};

TEST_F(TurnActionsDevServerTest, AlwaysAllowReachesTheServerOnceAndTheBannerGoes)
{
    const QString id = conversation(u"scheduled"_s);
    // The time starts to run before the conversation is opened. From 42 seconds there are about
    // two to spare before the countdown leaves the forties and no longer begins with "Expires in
    // 4".
    const QString approval = seedApproval(id, 42'000);
    openConversation(id);
    ApprovalBannerModel &banners = *chat->page()->approvalBanners();
    ASSERT_TRUE(test::waitFor([&] { return banners.count() == 1; }));
    // The banner turns the "exec: " prefix of the seeded summary into a sentence and keeps the
    // command.
    EXPECT_EQ(banners.rows().first().sentence, u"I need your approval to run this command: npm test"_s);
    EXPECT_TRUE(banners.rows().first().countdown.startsWith(u"Expires in 4"_s));
    banners.alwaysAllow(approval);
    ASSERT_TRUE(test::waitFor([&] { return banners.count() == 0; }));
    const QList<QJsonObject> sent = server.requests(u"POST"_s, u"/approvals/"_s + approval + u"/resolve"_s);
    // Fatal, because first() on an empty list is not allowed.
    ASSERT_EQ(sent.size(), 1);
    // The backend records the body as text, so it has to be parsed again.
    EXPECT_EQ(QJsonDocument::fromJson(sent.first()[u"body"_s].toString().toUtf8())[u"decision"_s].toString(),
              u"allow-always"_s);
}

TEST_F(TurnActionsDevServerTest, AnExpiredApprovalDismissesItself)
{
    const QString id = conversation(u"scheduled"_s);
    seedApproval(id, 3'000);
    openConversation(id);
    ApprovalBannerModel &banners = *chat->page()->approvalBanners();
    ASSERT_TRUE(test::waitFor([&] { return banners.count() == 1; }));
    // The banner stays for a while marked as expired before it goes, so this state gets a wait of
    // its own. The count comes first in the condition because first() needs a row.
    ASSERT_TRUE(test::waitFor([&] { return banners.count() == 1 && banners.rows().first().expired; }));
    ASSERT_TRUE(test::waitFor([&] { return banners.count() == 0; }));
    EXPECT_TRUE(chat->uiState().approvals.isEmpty());
    EXPECT_TRUE(server.requests(u"POST"_s, u"/approvals/"_s).isEmpty());
}

TEST_F(TurnActionsDevServerTest, ReplyOnABlockedResultSendsTheThreeScheduledKeys)
{
    openConversation(conversation(u"scheduled"_s));
    chat->page()->scheduledResults()->reply(u"scheduled-blocked"_s);
    // Checked without a wait: reply() sets the context before it returns.
    ASSERT_TRUE(reply.context());
    ChatComposerController &composer = *chat->composer();
    composer.edit(u"Lisbon"_s, 6, 6);
    // Return without a modifier sends the draft, and true means the composer took the key.
    EXPECT_TRUE(composer.handleKey(Qt::Key_Return, Qt::NoModifier, false));
    ASSERT_TRUE(test::waitFor([&] { return !server.requests(u"POST"_s, u"/messages"_s).isEmpty(); }));
    const QJsonObject body =
        QJsonDocument::fromJson(
            server.requests(u"POST"_s, u"/messages"_s).first()[u"body"_s].toString().toUtf8())
            .object();
    EXPECT_EQ(body[u"text"_s].toString(), u"Lisbon"_s);
    const QJsonObject meta = body[u"meta"_s].toObject();
    // These three come from the reply context, as the typed text holds nothing but the answer.
    EXPECT_EQ(meta[u"scheduledTaskId"_s].toString(), u"task-weather"_s);
    EXPECT_EQ(meta[u"scheduledRunId"_s].toString(), u"run-weather-1"_s);
    EXPECT_EQ(meta[u"scheduledBlockerKind"_s].toString(), u"input_required"_s);
    ASSERT_TRUE(test::waitFor([&] { return !reply.context(); })); // cleared once the send went through
}

TEST_F(TurnActionsDevServerTest, ADeleteRemovesTheRowAndARefusedOneSaysSo)
{
    openConversation(conversation(u"scheduled"_s));
    MessageActionsController &actions = *chat->page()->messageActions();
    core::SnackbarQueue &queue = core::SnackbarQueue::instance();
    QObject overlay;
    // Emptied before the overlay is attached, so that current() below can only be a snackbar of
    // this test.
    queue.reset();
    queue.attachOverlay(&overlay);

    // The refusal is bound to one method and one message, so the later delete of another row goes
    // through.
    server.post(u"/__control/fail"_s, {{u"method"_s, u"DELETE"_s},
                                       {u"path"_s, u"/messages/scheduled-failed"_s},
                                       {u"status"_s, 403},
                                       {u"message"_s, u"This message cannot be deleted"_s}});
    // The order matters: the actions open for a row, the delete is requested, and answering true
    // confirms it.
    actions.openFor(u"scheduled-failed"_s, 300, 900);
    actions.requestDelete();
    actions.answerDelete(true);
    ASSERT_TRUE(test::waitFor([&] { return !actions.isOpen(); }));
    // A refusal is reported twice: the general text goes through the page's showError, and the
    // server's own message through the snackbar queue.
    EXPECT_EQ(toasts, QStringList{u"Unable to delete message"_s});
    ASSERT_TRUE(test::waitFor([&] { return queue.current() != nullptr; }));
    EXPECT_EQ(queue.current()->view().messageText.text, u"This message cannot be deleted"_s);
    // The row must still be there after the refusal.
    EXPECT_TRUE(hasMessage(u"scheduled-failed"_s));

    actions.openFor(u"scheduled-user"_s, 300, 900);
    actions.requestDelete();
    actions.answerDelete(true);
    ASSERT_TRUE(test::waitFor([&] { return !hasMessage(u"scheduled-user"_s); }));
    EXPECT_FALSE(actions.isOpen());
    // The list still holds the toast of the refused delete, so the last entry is the one to
    // compare.
    EXPECT_EQ(toasts.last(), u"Message deleted"_s);
    EXPECT_EQ(server.requests(u"DELETE"_s, u"/messages/scheduled-user"_s).size(), 1);
    // The overlay is a local object, so it is detached before it is destroyed.
    queue.detachOverlay(&overlay);
}

} // namespace
