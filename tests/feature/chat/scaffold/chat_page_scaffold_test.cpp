// The page's logic against a private stand-in backend: a send from a new chat lists the server's
// conversation, shows the user's row and the answer while it streams, and a refused send hands
// its text back and takes the local entry away again.
#include "feature/chat/controller/connected/connected_controller_fixture.h"
#include "feature/chat/scaffold/chat_controller_provider.h"
#include "feature/chat/scaffold/chat_page_scaffold.h"
#include "wait.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

// Runs a whole page, with its provider, controller and upload service, against the fixture's
// backend. Sends go in through the page, and the results are read from its row and conversation
// models, its signals and the backend's own request log. Replies arrive asynchronously, so the
// tests first wait for the connection and then poll with time limits. SetUp must create the upload
// service before a controller is built, because the provider's factory reads it at that moment.
class ChatPageScaffoldTest : public test_support::ConnectedControllerFixture {
protected:
    ChatPageScaffoldTest() : ConnectedControllerFixture(u"page@example.com"_s) {}

    void SetUp() override
    {
        ConnectedControllerFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this check
        // the lines below would go on with a half-prepared fixture.
        if (HasFatalFailure())
            return;
        uploads = std::make_shared<ChatUploadService>(service);
        provider = providerFor(u"user-1"_s);
        page.setProvider(provider.get());
        page.componentComplete();
    }

    // A provider of controllers for this backend, with uploads, signed in as that user.
    std::unique_ptr<ChatControllerProvider> providerFor(const QString &userId)
    {
        // The factory captures the fixture by pointer and reads its services when it is called,
        // while the user id is copied. The controllers get the upload service as a raw pointer, so
        // they must not outlive the fixture's members.
        return std::make_unique<ChatControllerProvider>([this, userId] {
            ChatController::Services c = services();
            c.uploads = uploads.get();
            c.userId = [userId] { return userId; };
            return std::make_shared<ChatController>(c);
        });
    }

    // Leaving streaming at false accepts a row in either state; it does not demand that the row
    // has finished.
    bool hasRow(bool user, const QString &needle, bool streaming = false)
    {
        for (int i = 0; i < page.rows()->count(); ++i) {
            const QVariantMap r = page.rows()->get(i);
            if (r.value(u"isUser"_s).toBool() == user && r.value(u"text"_s).toString().contains(needle) &&
                (!streaming || r.value(u"isStreaming"_s).toBool()))
                return true;
        }
        return false;
    }

    // The order of these members matters, since they are destroyed in reverse. The page goes
    // before the provider it points to, and the provider goes before the upload service its
    // controllers use.
    std::shared_ptr<ChatUploadService> uploads;
    std::unique_ptr<ChatControllerProvider> provider;
    ChatPageScaffold page;
};

TEST_F(ChatPageScaffoldTest, ASendFromANewChatListsTheServersConversationAndFollowsTheAnswer)
{
    ASSERT_TRUE(test::waitFor([&] { return page.isConnected(); }, 10000));
    EXPECT_FALSE(page.send(u"   "_s)); // nothing to send
    ASSERT_TRUE(page.send(u"compare fares"_s));
    EXPECT_TRUE(hasRow(true, u"compare fares"_s)); // the optimistic row at once
    // Streaming is a passing state, so the poll below latches it. By the time the final text is
    // there and the page is idle, no row need be streaming any more.
    bool sawStreaming = false;
    ASSERT_TRUE(test::waitFor(
        [&] {
            sawStreaming = sawStreaming || hasRow(false, u"Option"_s, true);
            return hasRow(false, u"```python"_s) && !page.isBusy();
        },
        30000));
    EXPECT_TRUE(sawStreaming);
    ASSERT_TRUE(test::waitFor(
        [&] {
            // The count is tested first so that get(0) has a row to read. A count of exactly 1
            // also shows that no separate local entry stays beside the one with the open
            // conversation's id.
            return page.conversations()->count() == 1 &&
                   page.conversations()->get(0).value(u"conversationId"_s).toString() ==
                       page.conversationId();
        },
        10000));
    EXPECT_TRUE(page.conversationId().startsWith(u"conv-"_s));
    EXPECT_EQ(page.conversations()->get(0).value(u"isOpen"_s).toBool(), true);

    // a new chat leaves the list as it is and clears the rows
    page.newConversation();
    EXPECT_EQ(page.rows()->count(), 0);
    EXPECT_TRUE(page.conversationId().isEmpty());
    // The rows were just seen to be empty, so the text waited for next has to be loaded again and
    // cannot be left over from the first answer.
    page.openConversation(page.conversations()->get(0).value(u"conversationId"_s).toString());
    ASSERT_TRUE(test::waitFor([&] { return hasRow(false, u"```python"_s); }, 10000));
}

TEST_F(ChatPageScaffoldTest, ARefusedSendHandsItsTextBackAndDropsTheLocalEntry)
{
    ASSERT_TRUE(test::waitFor([&] { return page.isConnected(); }, 10000));
    server.post(u"/__control/fail"_s,
                {{u"method"_s, u"POST"_s}, {u"path"_s, u"/messages"_s}, {u"status"_s, 500}});
    // The spy is connected before the send, so a failure signal cannot slip by unseen.
    QSignalSpy failed(&page, &ChatPageScaffold::sendFailed);
    ASSERT_TRUE(page.send(u"hello there"_s));
    ASSERT_TRUE(failed.wait(10000));
    EXPECT_EQ(failed.at(0).at(0).toString(), u"hello there"_s);
    EXPECT_EQ(page.conversations()->count(), 0);
    // The user's row may be gone or still be shown; if it is shown, it must be marked as failed.
    for (int i = 0; i < page.rows()->count(); ++i) {
        if (page.rows()->get(i).value(u"isUser"_s).toBool()) {
            EXPECT_TRUE(page.rows()->get(i).value(u"failed"_s).toBool());
        }
    }
}

TEST_F(ChatPageScaffoldTest, AttachedFilesAreUploadedAndSentWithTheMessage)
{
    ASSERT_TRUE(test::waitFor([&] { return page.isConnected(); }, 10000));
    const QString path = _dir.filePath(u"notes.txt"_s);
    {
        // The inner block ends the life of the file object, which closes it and writes out its
        // buffer before the page is given the path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("fares: train 42, bus 19\n");
    }
    page.addAttachments({QUrl::fromLocalFile(path), QUrl(u"https://example.com/remote.txt"_s),
                         QUrl::fromLocalFile(_dir.filePath(u"missing.txt"_s))});
    EXPECT_EQ(page.attachmentPaths(), QStringList{path}); // only a local file that exists
    EXPECT_EQ(page.attachmentNames(), QStringList{u"notes.txt"_s});
    // Empty text is accepted here because a file is attached, whereas blank text without one is
    // refused in the first test.
    ASSERT_TRUE(page.send(QString()));
    EXPECT_TRUE(page.attachmentPaths().isEmpty());
    ASSERT_TRUE(test::waitFor([&] { return !page.isUploading(); }, 15000));
    int sentWithAttachment = 0;
    ASSERT_TRUE(test::waitFor(
        [&] {
            // Each poll reads the whole request log again, so the count starts over. Otherwise one
            // matching request seen by two polls would count as 2, and the test for exactly 1
            // could be missed.
            sentWithAttachment = 0;
            for (const QJsonValue &r : server.get(u"/__control/requests"_s).value(u"requests"_s).toArray()) {
                if (r[u"method"_s].toString() != u"POST"_s || r[u"path"_s].toString() != u"/messages"_s)
                    continue;
                const QJsonObject body = QJsonDocument::fromJson(r[u"body"_s].toString().toUtf8()).object();
                // The log keeps the body as a string, so it is parsed a second time. The
                // comparison adds 1 for a message with exactly one attachment and 0 for others.
                sentWithAttachment += body.value(u"attachments"_s).toArray().size() == 1;
            }
            return sentWithAttachment == 1;
        },
        15000));
    bool userRowWithFile = false;
    for (int i = 0; i < page.rows()->count(); ++i) {
        const QVariantMap r = page.rows()->get(i);
        userRowWithFile =
            userRowWithFile || (r.value(u"isUser"_s).toBool() && !r.value(u"failed"_s).toBool() &&
                                !r.value(u"attachments"_s).toList().isEmpty());
    }
    EXPECT_TRUE(userRowWithFile);

    // Read back from history by a later page, the row names its file by the stored attachment.
    const QString conversation = page.conversationId();
    ASSERT_FALSE(conversation.isEmpty());
    // Declared before the later page, so that it is destroyed after the page that points to it.
    const auto laterProvider = providerFor(u"user-2"_s); // nothing of the first page's cache
    ChatPageScaffold later;
    later.setProvider(laterProvider.get());
    later.componentComplete();
    later.openConversation(conversation);
    // Stays empty until a user's row with a file appears, which is how the poll below knows that
    // the history has arrived.
    QVariantMap stored;
    ASSERT_TRUE(test::waitFor(
        [&] {
            for (int i = 0; i < later.rows()->count(); ++i) {
                const QVariantMap r = later.rows()->get(i);
                const QVariantList files = r.value(u"attachments"_s).toList();
                if (r.value(u"isUser"_s).toBool() && !files.isEmpty())
                    stored = files.first().toMap();
            }
            return !stored.isEmpty();
        },
        15000));
    EXPECT_TRUE(stored.value(u"locator"_s).toString().startsWith(u"osvara-attachment://"_s))
        << stored.value(u"locator"_s).toString().toStdString();
    EXPECT_EQ(stored.value(u"name"_s).toString(), u"notes.txt"_s);
}

} // namespace
