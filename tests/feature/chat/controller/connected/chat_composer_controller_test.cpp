// The composer's send sequence through the chat controller, against a private stand-in backend: a
// send from a new chat lists the server's conversation, shows the user's row and the answer while
// it streams, a refused send hands its text back and takes the local entry away again, and a file
// uploads as soon as it is attached and goes with the message. The page's view of it is read from
// the controller's UI state, its list models and the composer's state.
#include "feature/chat/controller/chat_user_scope.h"
#include "feature/chat/controller/connected/connected_controller_fixture.h"
#include "feature/chat/controller/connected/timeline_items.h"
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

using test_support::isUserItem;
using test_support::itemsOf;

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
        return test_support::hasItem(*page, user, needle, streaming);
    }

    const ChatUiState &ui() const { return page->uiState(); }
    ChatComposerController &composer() const { return *page->composer(); }
    void type(const QString &text) { composer().edit(text, int(text.size()), int(text.size())); }

    std::shared_ptr<ChatUploadService> uploads;
    std::unique_ptr<ChatUserScope> scope;
    ChatController *page = nullptr;
};

TEST_F(ChatComposerTest, ASendFromANewChatListsTheServersConversationAndFollowsTheAnswer)
{
    ASSERT_TRUE(test::waitFor([&] { return ui().connected; }, 10000));
    type(u"   "_s);
    EXPECT_EQ(composer().state().action, ComposerAction::Speak); // nothing to send
    type(u"compare fares"_s);
    ASSERT_EQ(composer().state().action, ComposerAction::Send);
    composer().send();
    EXPECT_EQ(composer().state().text, QString()); // emptied before the request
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
        10000))
        << page->conversationList()->count() << " "
        << conversationAt(*page, 0).value(u"conversationId"_s).toString().toStdString() << " "
        << (page->conversationList()->count() > 1
                ? conversationAt(*page, 1).value(u"conversationId"_s).toString().toStdString()
                : std::string())
        << " open " << ui().conversationId.toStdString();
    EXPECT_TRUE(ui().conversationId.startsWith(u"conv-"_s));
    EXPECT_EQ(conversationAt(*page, 0).value(u"isOpen"_s).toBool(), true);

    // a new chat leaves the list as it is and clears the rows
    page->newConversation();
    EXPECT_EQ(page->items()->count(), 0);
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
    type(u"hello there"_s);
    composer().send();
    EXPECT_EQ(composer().state().text, QString());
    ASSERT_TRUE(test::waitFor([&] { return composer().state().text == u"hello there"_s; }, 10000));
    EXPECT_EQ(page->conversationList()->count(), 0);
    bool userRow = false;
    for (const QVariantMap &r : itemsOf(*page)) {
        if (isUserItem(r)) {
            userRow = true;
            EXPECT_TRUE(r.value(u"failed"_s).toBool());
        }
    }
    EXPECT_TRUE(userRow);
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
    composer().attachFiles({QUrl::fromLocalFile(path), QUrl(u"https://example.com/remote.txt"_s),
                            QUrl::fromLocalFile(_dir.filePath(u"missing.txt"_s))});
    EXPECT_EQ(ui().attachmentPaths, QStringList{path}); // only a local file that exists
    EXPECT_EQ(ui().attachmentNames, QStringList{u"notes.txt"_s});
    // the upload starts at once; the message waits for it
    ASSERT_TRUE(test::waitFor([&] { return composer().state().action == ComposerAction::Send; }, 15000));
    EXPECT_TRUE(composer().pending().at(0).uploadedAttachment.has_value());
    server.post(u"/__control/chat/hold-send-reply"_s, {}); // the answer waits until released
    composer().send();
    EXPECT_TRUE(ui().attachmentPaths.isEmpty());
    int sentWithAttachment = 0;
    ASSERT_TRUE(test::waitFor(
        [&] {
            sentWithAttachment = 0;
            for (const QJsonValue r : server.get(u"/__control/requests"_s).value(u"requests"_s).toArray()) {
                if (r[u"method"_s].toString() != u"POST"_s || r[u"path"_s].toString() != u"/messages"_s)
                    continue;
                const QJsonObject body = QJsonDocument::fromJson(r[u"body"_s].toString().toUtf8()).object();
                sentWithAttachment += body.value(u"attachments"_s).toArray().size() == 1;
            }
            return sentWithAttachment == 1;
        },
        15000));
    // The server logs the request before it answers: the page learns the conversation from the answer,
    // until which it shows the new chat under its local id, which the server does not know.
    const auto userRowWithFile = [&] {
        for (const QVariantMap &r : itemsOf(*page))
            if (isUserItem(r) && !r.value(u"failed"_s).toBool() &&
                !r.value(u"attachments"_s).toList().isEmpty())
                return true;
        return false;
    };
    const QString localId = ui().conversationId;
    EXPECT_FALSE(localId.isEmpty());
    EXPECT_FALSE(localId.startsWith(u"conv-"_s)) << localId.toStdString();
    server.post(u"/__control/chat/release-send-replies"_s, {});
    ASSERT_TRUE(test::waitFor(
        [&] {
            return ui().conversationId != localId && page->conversationList()->count() == 1 &&
                   conversationAt(*page, 0).value(u"conversationId"_s).toString() == ui().conversationId;
        },
        15000));
    EXPECT_TRUE(ui().conversationId.startsWith(u"conv-"_s)) << ui().conversationId.toStdString();
    EXPECT_TRUE(userRowWithFile());

    // Read back from history by a later page, the row names its file by the stored attachment.
    const QString conversation = ui().conversationId;
    const auto laterScope = scopeFor(u"user-2"_s); // nothing of the first page's cache
    ChatController &later = *laterScope->controller();
    later.viewOpened();
    later.openConversation(conversation);
    QVariantMap stored;
    ASSERT_TRUE(test::waitFor(
        [&] {
            for (const QVariantMap &r : itemsOf(later)) {
                const QVariantList files = r.value(u"attachments"_s).toList();
                if (isUserItem(r) && !files.isEmpty())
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
