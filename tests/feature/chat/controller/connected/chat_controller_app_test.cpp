// The controller as the app wires it, against a private stand-in backend: a resolved approval
// clears its delivered notification, and a restarted controller shows the stored conversation list
// before the server has answered.
#include "connected_controller_fixture.h"
#include "core/http/http_client.h"
#include "core/platform/app_lifecycle.h"
#include "core/storage/qent_storage.h"
#include "dev_server.h"
#include "feature/notifications/memory_system_notification_center.h"
#include "feature/notifications/notification_center_channel.h"
#include "feature/notifications/notification_coordinator.h"
#include "wait.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

// Adds a memory-backed notification center and a coordinator to the connected fixture, so a test
// can follow an approval from the backend's request to the notification it clears.
class ChatControllerAppTest : public test_support::ConnectedControllerFixture {
protected:
    ChatControllerAppTest() : ConnectedControllerFixture(u"app@example.com"_s) {}

    void SetUp() override
    {
        ConnectedControllerFixture::SetUp();
        // A fatal assertion in the base only returns from the base's own SetUp. Without this check
        // the rest would go on building on a fixture that is not ready.
        if (HasFatalFailure())
            return;
        // The test keeps its own pointer to the center it installs: it delivers notifications
        // through it and later reads back which ones remain.
        center = std::make_shared<notifications::MemorySystemNotificationCenter>();
        notifications::NotificationCenterChannel::install(channels, center);
        notifications::NotificationCoordinator::Dependencies d;
        d.channels = &channels;
        d.currentUserId = [] { return std::optional<QString>(u"user-1"_s); };
        coordinator = std::make_unique<notifications::NotificationCoordinator>(d);
    }

    // Takes the base's services and swaps in a recording clear callback. Unqualified calls in
    // these tests find this version, not the base's. The callback captures the fixture, so a
    // controller built from it must not outlive the test.
    ChatController::Services services()
    {
        ChatController::Services s = ConnectedControllerFixture::services();
        s.clearDeliveredEvent = [this](const QString &key) {
            // The key is noted before the coordinator sees it, so a test can tell a clear that was
            // never asked for from one that found nothing.
            clearedKeys << key;
            return coordinator->clearDeliveredEvent(key);
        };
        return s;
    }

    // Matches on the id alone, so a changed title or position in the list does not matter.
    static bool lists(const ChatState &state, const QString &conversationId)
    {
        for (const Conversation &c : state.conversations())
            if (c.id == conversationId)
                return true;
        return false;
    }

    // Counts from the backend's own request log, so it shows what was really sent and not what the
    // controller believes. The path must match in full: a request for the folders does not count.
    int listRequests()
    {
        int n = 0;
        for (const QJsonValue r : server.get(u"/__control/requests"_s).value(u"requests"_s).toArray())
            n += r[u"method"_s].toString() == u"GET"_s && r[u"path"_s].toString() == u"/conversations"_s;
        return n;
    }

    // The coordinator holds the address of this member. Members are destroyed in reverse order, so
    // the channels must stay declared before the coordinator.
    core::PlatformChannels channels;
    std::shared_ptr<notifications::MemorySystemNotificationCenter> center;
    std::unique_ptr<notifications::NotificationCoordinator> coordinator;
    // Keeps call order and repeats, so comparing the whole list also catches a key cleared twice.
    QStringList clearedKeys;
};

TEST_F(ChatControllerAppTest, AResolvedApprovalClearsItsDeliveredNotification)
{
    ChatController controller(services());
    ASSERT_TRUE(test::waitFor([&] { return controller.state().isConnected(); }, 10000));
    const auto sent = test::await(controller.sendMessage(u"this needs approval"_s, std::nullopt, {}), 10000);
    ASSERT_TRUE(sent.ok);
    // The send's result does not wait for the approval. That comes with the running turn, so it
    // gets a longer wait of its own.
    ASSERT_TRUE(test::waitFor([&] { return controller.state().pendingApprovals().size() == 1; }, 20000));
    const QString approvalId = controller.state().pendingApprovals().at(0).id;
    // The coordinator knows an approval by this prefixed key: an id of "ap-7" would give
    // "action:ap-7".
    const QString key = u"action:"_s + approvalId;
    center->deliver(key, u"Approval required"_s, u"Run the fare calculator"_s);
    // A second notification that has to survive, which shows that the clear removes one key and
    // not the whole center.
    center->deliver(u"action:other"_s, u"Approval required"_s, u"Another"_s);

    // The id goes in with spaces around it, while the key expected below has none. The controller
    // has to trim it before it builds the key, or the notification would stay.
    EXPECT_TRUE(
        test::await(controller.resolveApproval(u"  "_s + approvalId + u" "_s, u"allow-once"_s), 10000));

    EXPECT_TRUE(controller.state().pendingApprovals().isEmpty());
    EXPECT_EQ(clearedKeys, QStringList{key});
    EXPECT_EQ(center->deliveredKeys(), QStringList{u"action:other"_s});
    // An emptied center would not show these two: the coordinator must also remember the key as
    // claimed and keep a tombstone for it.
    EXPECT_TRUE(coordinator->isClaimed(key));
    EXPECT_TRUE(coordinator->hasCleanupTombstone(key));
    controller.dispose();
}

TEST_F(ChatControllerAppTest, ARefusedApprovalLeavesTheNotification)
{
    ChatController controller(services());
    ASSERT_TRUE(test::waitFor([&] { return controller.state().isConnected(); }, 10000));
    // The notification carries the very key a clear would use, so a clear made in spite of the
    // failed resolve would show up in both checks below.
    center->deliver(u"action:missing"_s, u"t"_s, u"b"_s);
    EXPECT_FALSE(test::await(controller.resolveApproval(u"missing"_s, u"deny"_s), 10000));
    EXPECT_TRUE(clearedKeys.isEmpty());
    EXPECT_EQ(center->deliveredKeys(), QStringList{u"action:missing"_s});
    controller.dispose();
}

TEST_F(ChatControllerAppTest, ARestartedControllerShowsTheStoredListBeforeTheServerAnswers)
{
    // Declared outside the block because it has to outlive the first controller, which is gone
    // before the second one is built.
    QString conversationId;
    {
        ChatController first(services());
        ASSERT_TRUE(test::waitFor([&] { return first.state().isConnected(); }, 10000));
        const auto sent = test::await(first.sendMessage(u"hello"_s, std::nullopt, {}), 10000);
        ASSERT_TRUE(sent.ok);
        // A missing id becomes an empty string and fails the next assertion, so the later lookups
        // always have a real id to search for.
        conversationId = sent.conversationId.value_or(QString());
        ASSERT_FALSE(conversationId.isEmpty());
        // A load started at connect may still run from before the send: a reload follows it.
        test::await(first.reloadConversations(), 10000); // the first page is stored
        ASSERT_TRUE(lists(first.state(), conversationId));
        first.dispose();
    }
    // The list reply is held back; the stored copy must show without it.
    server.post(
        u"/__control/fail"_s,
        {{u"method"_s, u"GET"_s}, {u"path"_s, u"/conversations"_s}, {u"delayMs"_s, 3000}, {u"times"_s, 3}});
    ChatController second(services());
    // Building a controller does not show the stored list yet; the load below brings it in.
    EXPECT_TRUE(second.state().conversations().isEmpty());
    // No event loop runs between this call and the checks after it. The stored rows must therefore
    // be in the state when the call returns, while the future still waits for the delayed reply.
    auto load = second.loadConversations();
    EXPECT_FALSE(load.isFinished());
    EXPECT_TRUE(lists(second.state(), conversationId));
    // The request is still open, but with stored rows on show the state must not report loading.
    EXPECT_FALSE(second.state().isLoadingConversations());
    // still shown, and still there once the server's page arrives
    ASSERT_TRUE(test::waitFor([&] { return load.isFinished(); }, 15000));
    EXPECT_TRUE(lists(second.state(), conversationId));
    second.dispose();
}

TEST_F(ChatControllerAppTest, AReturnToTheForegroundCatchesUpWithoutANewConnect)
{
    // One instance serves the whole process. Reporting states to it by hand plays the app's move
    // to the background and back without a window.
    auto &lifecycle = core::AppLifecycle::instance();
    ChatController controller(services());
    int connects = 0;
    QObject::connect(&socket, &session::ClientSocketService::connectionStateChanged, &controller,
                     [&](session::SocketConnectionState s) {
                         connects += s == session::SocketConnectionState::connecting;
                     });
    // a resume while the connect's catch-up still runs joins it: wait for its end
    ASSERT_TRUE(test::waitFor(
        [&] {
            return controller.state().isConnected() && !controller.lifecycle().isCatchingUp() &&
                   listRequests() == 1;
        },
        10000));
    // The listener was attached after the controller was built, so the count so far is only a
    // baseline. What matters is that it does not grow.
    const int connectsBefore = connects;

    lifecycle.report(Qt::ApplicationInactive);
    EXPECT_EQ(listRequests(), 1); // leaving the foreground does nothing
    lifecycle.report(Qt::ApplicationActive);
    // The resume fetches the list once more, taking the count from 1 to 2, and the unchanged
    // connect count shows that it used the existing connection.
    ASSERT_TRUE(test::waitFor([&] { return listRequests() == 2; }, 10000));
    EXPECT_EQ(connects, connectsBefore);

    // once the controller is gone, a resume reaches nothing
    controller.dispose();
    lifecycle.report(Qt::ApplicationInactive);
    lifecycle.report(Qt::ApplicationActive);
    // Something that must not happen cannot be waited for, so the event loop runs for a moment to
    // let a stray request reach the log before the count is read.
    QTest::qWait(300);
    EXPECT_EQ(listRequests(), 2);
}

TEST_F(ChatControllerAppTest, ASignInLoadsTheListAndFoldersOnce)
{
    // the page attaches at once and asks for the list; the connect's catch-up asks again, once the
    // page's load has ended (the gateway is a little slower than the REST calls)
    server.post(u"/__control/gateway/delay-next"_s, {{u"ms"_s, 150}});
    ChatController controller(services());
    auto pageLoad = controller.loadConversations();
    ASSERT_TRUE(test::waitFor([&] { return controller.state().isConnected(); }, 10000));
    // Both must have ended before the log is read, or a second list request still to come would be
    // missed.
    ASSERT_TRUE(test::waitFor([&] { return !controller.lifecycle().isCatchingUp() && pageLoad.isFinished(); },
                              10000));
    int folderRequests = 0;
    QStringList order;
    for (const QJsonValue r : server.get(u"/__control/requests"_s).value(u"requests"_s).toArray()) {
        folderRequests += r[u"path"_s].toString() == u"/conversation-folders"_s;
        order << r[u"path"_s].toString();
    }
    // The page and the catch-up both ask, yet only one GET may reach the server. The collected
    // paths are printed only on failure.
    EXPECT_EQ(listRequests(), 1) << order.join(u' ').toStdString();
    EXPECT_EQ(folderRequests, 1);
    controller.dispose();
}

// A Qt message handler is a plain function and cannot capture, so the lines live in a static. They
// outlast a test, which is why the test clears them first.
QStringList &capturedLines()
{
    static QStringList lines;
    return lines;
}

void captureChatLog(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // The category may be null, so that is tested first. Lines of other categories are dropped,
    // not passed on, while this handler is installed.
    if (context.category && QByteArray(context.category) == "osvara.ChatController")
        capturedLines() << message;
}

TEST_F(ChatControllerAppTest, TheLogShowsTheOpeningTheSendAndTheAnswerGrowingWithoutItsText)
{
    capturedLines().clear();
    // Release builds keep the lines off; the test turns the controller's on to read them.
    QLoggingCategory::setFilterRules(u"osvara.ChatController.info=true"_s);
    // Installed before the controller is built, so that its first lines are caught too.
    const QtMessageHandler previous = qInstallMessageHandler(captureChatLog);
    ChatController controller(services());
    ASSERT_TRUE(test::waitFor([&] { return controller.state().isConnected(); }, 10000));
    const auto sent =
        test::await(controller.sendMessage(u"secret plans for the fares"_s, std::nullopt, {}), 10000);
    ASSERT_TRUE(sent.ok);
    const bool settled = test::waitFor(
        [&] { return capturedLines().filter(u", settled"_s).filter(u"answer answer-"_s).size() > 0; }, 30000);
    // The assertion below leaves the test at once. The handler and the filter rules are global, so
    // on this path they are put back before it.
    if (!settled) {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    }
    ASSERT_TRUE(settled) << capturedLines().join(u'\n').toStdString();
    // Leaving the conversation and going back to it by id is what should log the single opening
    // line checked below.
    controller.clearMessages();
    controller.addConversation(*sent.conversationId);
    controller.dispose();
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    const QStringList lines = capturedLines();
    // "secret plans for the fares" has 26 characters: the log may give the length of a message but
    // not its words.
    EXPECT_EQ(lines.filter(u"send to a new conversation: 26 characters, 0 attachments"_s).size(), 1)
        << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.filter(u"send accepted in "_s + *sent.conversationId).size(), 1);
    EXPECT_EQ(lines.filter(u"open conversation "_s + *sent.conversationId).size(), 1);
    // the answer is seen growing: several revisions while it streams, then settled
    const QStringList answer = lines.filter(u"answer "_s);
    EXPECT_GE(answer.filter(u", streaming"_s).size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_EQ(answer.filter(u"revision "_s).size(), answer.size());
    for (const QString &line : lines)
        EXPECT_FALSE(line.contains(u"secret plans"_s)) << line.toStdString();
}

} // namespace
