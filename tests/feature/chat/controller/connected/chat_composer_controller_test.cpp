// The composer's send sequence through the controller's page actions, against a private stand-in
// backend: a send from a new chat lists the server's conversation, shows the user's row and the
// answer while it streams, and a refused send hands its text back and takes the local entry away
// again. The page's view of it is read from the controller's UI state and list models.
#include "feature/chat/controller/chat_user_scope.h"
#include "feature/chat/controller/connected/connected_controller_fixture.h"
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

// One row of the timeline as the page reads it, by role name.
QVariantMap rowAt(ChatControllerBase &c, int i)
{
    QVariantMap row;
    const auto roles = c.timeline()->roleNames();
    for (auto it = roles.begin(); it != roles.end(); ++it)
        row.insert(QString::fromUtf8(it.value()), c.timeline()->data(c.timeline()->index(i), it.key()));
    return row;
}

QVariantMap conversationAt(ChatControllerBase &c, int i)
{
    QVariantMap row;
    const auto roles = c.conversationList()->roleNames();
    for (auto it = roles.begin(); it != roles.end(); ++it)
        row.insert(QString::fromUtf8(it.value()),
                   c.conversationList()->data(c.conversationList()->index(i), it.key()));
    return row;
}

class ChatComposerTest : public test_support::ConnectedControllerFixture {
protected:
    ChatComposerTest() : ConnectedControllerFixture(u"page@example.com"_s) {}

    void SetUp() override
    {
        ConnectedControllerFixture::SetUp();
        if (HasFatalFailure())
            return;
        uploads = std::make_shared<ChatUploadService>(service);
        scope = scopeFor(u"user-1"_s);
        page = scope->controller();
        page->viewOpened();
    }

    // A user scope whose controllers run on this backend, with uploads, signed in as that user.
    std::unique_ptr<ChatUserScope> scopeFor(const QString &userId)
    {
        return std::make_unique<ChatUserScope>([this, userId] {
            ChatController::Services c = services();
            c.uploads = uploads.get();
            c.userId = [userId] { return userId; };
            return std::make_shared<ChatController>(c);
        });
    }

    bool hasRow(bool user, const QString &needle, bool streaming = false)
    {
        for (int i = 0; i < page->timeline()->count(); ++i) {
            const QVariantMap r = rowAt(*page, i);
            if (r.value(u"isUser"_s).toBool() == user && r.value(u"text"_s).toString().contains(needle) &&
                (!streaming || r.value(u"isStreaming"_s).toBool()))
                return true;
        }
        return false;
    }

    const ChatUiState &ui() const { return page->uiState(); }

    std::shared_ptr<ChatUploadService> uploads;
    std::unique_ptr<ChatUserScope> scope;
    ChatController *page = nullptr;
};

TEST_F(ChatComposerTest, ASendFromANewChatListsTheServersConversationAndFollowsTheAnswer)
{
    ASSERT_TRUE(test::waitFor([&] { return ui().connected; }, 10000));
    EXPECT_FALSE(page->send(u"   "_s)); // nothing to send
    ASSERT_TRUE(page->send(u"compare fares"_s));
    EXPECT_TRUE(hasRow(true, u"compare fares"_s)); // the optimistic row at once
    bool sawStreaming = false;
    ASSERT_TRUE(test::waitFor(
        [&] {
            sawStreaming = sawStreaming || hasRow(false, u"Option"_s, true);
            return hasRow(false, u"```python"_s) && !ui().busy;
        },
        30000));
    EXPECT_TRUE(sawStreaming);
    ASSERT_TRUE(test::waitFor(
        [&] {
            return page->conversationList()->count() == 1 &&
                   conversationAt(*page, 0).value(u"conversationId"_s).toString() == ui().conversationId;
        },
        10000));
    EXPECT_TRUE(ui().conversationId.startsWith(u"conv-"_s));
    EXPECT_EQ(conversationAt(*page, 0).value(u"isOpen"_s).toBool(), true);

    // a new chat leaves the list as it is and clears the rows
    page->newConversation();
    EXPECT_EQ(page->timeline()->count(), 0);
    EXPECT_TRUE(ui().conversationId.isEmpty());
    EXPECT_EQ(page->conversationList()->count(), 1);
    page->openConversation(conversationAt(*page, 0).value(u"conversationId"_s).toString());
    ASSERT_TRUE(test::waitFor([&] { return hasRow(false, u"```python"_s); }, 10000));
}

TEST_F(ChatComposerTest, ARefusedSendHandsItsTextBackAndDropsTheLocalEntry)
{
    ASSERT_TRUE(test::waitFor([&] { return ui().connected; }, 10000));
    server.post(u"/__control/fail"_s,
                {{u"method"_s, u"POST"_s}, {u"path"_s, u"/messages"_s}, {u"status"_s, 500}});
    QSignalSpy failed(page, &ChatControllerBase::sendFailed);
    ASSERT_TRUE(page->send(u"hello there"_s));
    ASSERT_TRUE(failed.wait(10000));
    EXPECT_EQ(failed.at(0).at(0).toString(), u"hello there"_s);
    EXPECT_EQ(page->conversationList()->count(), 0);
    for (int i = 0; i < page->timeline()->count(); ++i) {
        if (rowAt(*page, i).value(u"isUser"_s).toBool()) {
            EXPECT_TRUE(rowAt(*page, i).value(u"failed"_s).toBool());
        }
    }
}

TEST_F(ChatComposerTest, AttachedFilesAreUploadedAndSentWithTheMessage)
{
    ASSERT_TRUE(test::waitFor([&] { return ui().connected; }, 10000));
    const QString path = _dir.filePath(u"notes.txt"_s);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("fares: train 42, bus 19\n");
    }
    page->addAttachments({QUrl::fromLocalFile(path), QUrl(u"https://example.com/remote.txt"_s),
                          QUrl::fromLocalFile(_dir.filePath(u"missing.txt"_s))});
    EXPECT_EQ(ui().attachmentPaths, QStringList{path}); // only a local file that exists
    EXPECT_EQ(ui().attachmentNames, QStringList{u"notes.txt"_s});
    ASSERT_TRUE(page->send(QString()));
    EXPECT_TRUE(ui().attachmentPaths.isEmpty());
    ASSERT_TRUE(test::waitFor([&] { return !ui().uploading; }, 15000));
    int sentWithAttachment = 0;
    ASSERT_TRUE(test::waitFor(
        [&] {
            sentWithAttachment = 0;
            for (const QJsonValue &r : server.get(u"/__control/requests"_s).value(u"requests"_s).toArray()) {
                if (r[u"method"_s].toString() != u"POST"_s || r[u"path"_s].toString() != u"/messages"_s)
                    continue;
                const QJsonObject body = QJsonDocument::fromJson(r[u"body"_s].toString().toUtf8()).object();
                sentWithAttachment += body.value(u"attachments"_s).toArray().size() == 1;
            }
            return sentWithAttachment == 1;
        },
        15000));
    bool userRowWithFile = false;
    for (int i = 0; i < page->timeline()->count(); ++i) {
        const QVariantMap r = rowAt(*page, i);
        userRowWithFile =
            userRowWithFile || (r.value(u"isUser"_s).toBool() && !r.value(u"failed"_s).toBool() &&
                                !r.value(u"attachments"_s).toList().isEmpty());
    }
    EXPECT_TRUE(userRowWithFile);

    // Read back from history by a later page, the row names its file by the stored attachment.
    const QString conversation = ui().conversationId;
    ASSERT_FALSE(conversation.isEmpty());
    const auto laterScope = scopeFor(u"user-2"_s); // nothing of the first page's cache
    ChatController &later = *laterScope->controller();
    later.viewOpened();
    later.openConversation(conversation);
    QVariantMap stored;
    ASSERT_TRUE(test::waitFor(
        [&] {
            for (int i = 0; i < later.timeline()->count(); ++i) {
                const QVariantMap r = rowAt(later, i);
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
