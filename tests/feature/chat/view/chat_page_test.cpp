// The chat page over a stand-in controller: it loads without QML warnings and shows the
// conversation list, the open conversation's rows, its approval and the status line; its buttons
// reach the controller; a streamed revision updates the answer's delegate in place; and the save
// dialog it lends to the attachment flow proposes a name and accepts with "Save".
#include "fake_chat_controller.h"
#include "feature/chat/controller/attachment_platform.h"
#include "feature/chat/controller/attachment_preview_coordinator.h"
#include "qml_test.h"
#include "wait.h"

#include <QPointer>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

ChatMessage message(const QString &id, MessageSender sender, const QString &text)
{
    ChatMessage m;
    m.id = id;
    m.conversationId = u"conv-1"_s;
    m.sender = sender;
    m.content.text = text;
    return m;
}

ChatMessage streamed(const QString &text)
{
    ChatMessage m = message(u"a2"_s, MessageSender::agent, text);
    m.rowKind = u"activity.assistant.streaming"_s;
    m.isStreaming = true;
    return m;
}

// Every item at or below `from` in the visual tree.
QList<QQuickItem *> everyItem(QQuickItem *from)
{
    QList<QQuickItem *> out;
    if (!from)
        return out;
    out << from;
    for (QQuickItem *child : from->childItems())
        out << everyItem(child);
    return out;
}

class ChatPageTest : public test::QmlTest {
protected:
    // The seeded conversation: a question, a table-and-code answer and a waiting approval, offline.
    static ChatState seeded()
    {
        Conversation c;
        c.id = u"conv-1"_s;
        c.conversationName = u"Compare fares"_s;
        ChatState::Changes s;
        s.conversationId = u"conv-1"_s;
        s.conversations = QList<Conversation>{c};
        s.messages = QList<ChatMessage>{
            message(u"u1"_s, MessageSender::user, u"compare fares"_s),
            message(u"a1"_s, MessageSender::agent,
                    u"| Option | Price |\n|---|---|\n| Train | 40 |\n\n```python\nprint(1)\n```"_s)};
        s.pendingApprovals = QList<PendingApproval>{
            PendingApproval{u"ap-1"_s, u"Run the fare calculator"_s, u"conv-1"_s, {}, {}, false}};
        return ChatState::initial(false, false).copyWith(s);
    }

    QQuickItem *loadPage(const ChatState &state, QSize size = {1280, 800})
    {
        controller.publish(ChatUiState::of(state, false, {}));
        return load("import QtQuick\nimport Osvara.Chat\nChatPage {}",
                    {{u"controller"_s, QVariant::fromValue(static_cast<ChatControllerBase *>(&controller))}},
                    size);
    }

    void click(const QString &objectName)
    {
        QQuickItem *item = find<QQuickItem>(objectName);
        ASSERT_NE(item, nullptr) << objectName.toStdString();
        QMetaObject::invokeMethod(item, "clicked");
    }

    QQuickItem *rowDelegate(const QString &rowId)
    {
        for (QQuickItem *item : everyItem(find<QQuickItem>(u"rowList"_s)))
            if (item->property("rowId").toString() == rowId)
                return item;
        return nullptr;
    }

    test::FakeChatController controller;
};

TEST_F(ChatPageTest, ShowsTheSeededChatWithoutWarnings)
{
    QQuickItem *root = loadPage(seeded());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(controller.viewsOpened, 1); // the list loads when the page appears
    ASSERT_TRUE(test::waitFor(
        [&] { return find<QQuickItem>(u"conversationList"_s)->property("count").toInt() == 1; }));
    EXPECT_EQ(controller.conversationList()->rows().at(0).title, u"Compare fares"_s);
    ASSERT_TRUE(
        test::waitFor([&] { return find<QQuickItem>(u"rowList"_s)->property("count").toInt() == 2; }));
    EXPECT_NE(findVisual(root, u"approval-ap-1"_s), nullptr);
    EXPECT_EQ(find<QQuickItem>(u"statusLine"_s)->property("text").toString(), u"Offline, trying again"_s);
    EXPECT_FALSE(find<QQuickItem>(u"stopButton"_s)->isVisible());
    screenshot(u"chat_page.png"_s);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(ChatPageTest, TheButtonsReachTheController)
{
    ChatState::Changes busy;
    busy.isConnected = true;
    busy.isAgentProcessing = true;
    ASSERT_NE(loadPage(seeded().copyWith(busy)), nullptr);
    EXPECT_EQ(find<QQuickItem>(u"statusLine"_s)->property("text").toString(), u"Osvara is working..."_s);
    ASSERT_TRUE(find<QQuickItem>(u"stopButton"_s)->isVisible());
    QQuickItem *input = find<QQuickItem>(u"messageInput"_s);
    EXPECT_FALSE(find<QQuickItem>(u"sendButton"_s)->isEnabled()); // nothing typed yet
    input->setProperty("text", u"hello"_s);
    ASSERT_TRUE(find<QQuickItem>(u"sendButton"_s)->isEnabled());
    click(u"sendButton"_s);
    EXPECT_EQ(input->property("text").toString(), QString()); // taken by the controller
    click(u"stopButton"_s);
    click(u"newConversationButton"_s);
    EXPECT_EQ(controller.actions, (QStringList{u"send:hello"_s, u"stop"_s, u"new"_s}));

    // a send refused later hands its text back to an empty composer
    controller.refuse(u"hello"_s);
    EXPECT_EQ(input->property("text").toString(), u"hello"_s);
    // a send refused at once leaves the text where it is
    controller.acceptSends = false;
    click(u"sendButton"_s);
    EXPECT_EQ(input->property("text").toString(), u"hello"_s);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(ChatPageTest, AnInactiveControllerTakesNoMessage)
{
    ASSERT_NE(loadPage(seeded()), nullptr);
    find<QQuickItem>(u"messageInput"_s)->setProperty("text", u"hello"_s);
    ASSERT_TRUE(find<QQuickItem>(u"sendButton"_s)->isEnabled());
    controller.publish(ChatUiState{}); // the user scope ended
    EXPECT_FALSE(find<QQuickItem>(u"sendButton"_s)->isEnabled());
    EXPECT_EQ(find<QQuickItem>(u"rowList"_s)->property("count").toInt(), 0);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(ChatPageTest, AStreamedRevisionUpdatesTheAnswerInPlace)
{
    ChatState::Changes s;
    s.isConnected = true;
    s.isTyping = true;
    s.activityMessages = QList<ChatMessage>{streamed(u"Option"_s)};
    const ChatState first = seeded().copyWith(s);
    ASSERT_NE(loadPage(first), nullptr);
    ASSERT_TRUE(
        test::waitFor([&] { return find<QQuickItem>(u"rowList"_s)->property("count").toInt() == 3; }));
    ASSERT_TRUE(test::waitFor([&] { return rowDelegate(u"a2"_s) != nullptr; }));
    QPointer<QQuickItem> answer = rowDelegate(u"a2"_s);
    EXPECT_TRUE(answer->property("isStreaming").toBool());
    ChatState::Changes grown;
    grown.activityMessages = QList<ChatMessage>{streamed(u"Option A costs 40"_s)};
    controller.publish(ChatUiState::of(first.copyWith(grown), false, {}));
    ASSERT_FALSE(answer.isNull());
    EXPECT_EQ(rowDelegate(u"a2"_s), answer.data()); // the same delegate
    EXPECT_EQ(answer->property("text").toString(), u"Option A costs 40"_s);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(ChatPageTest, ApprovalsAndConversationsReachTheController)
{
    QQuickItem *root = loadPage(seeded());
    ASSERT_NE(root, nullptr);
    QQuickItem *approval = findVisual(root, u"approval-ap-1"_s);
    ASSERT_NE(approval, nullptr);
    QList<QQuickItem *> buttons;
    for (QQuickItem *item : everyItem(approval))
        if (item->inherits("QQuickAbstractButton") && (item->property("text").toString() == u"Allow once"_s ||
                                                       item->property("text").toString() == u"Deny"_s))
            buttons << item;
    ASSERT_EQ(buttons.size(), 2);
    for (QQuickItem *b : buttons)
        QMetaObject::invokeMethod(b, "clicked");
    QQuickItem *entry = nullptr;
    ASSERT_TRUE(test::waitFor([&] {
        for (QQuickItem *item : everyItem(find<QQuickItem>(u"conversationList"_s)))
            if (item->property("conversationId").toString() == u"conv-1"_s)
                entry = item;
        return entry != nullptr;
    }));
    QMetaObject::invokeMethod(entry, "clicked");
    EXPECT_EQ(controller.actions, (QStringList{u"allow:ap-1"_s, u"deny:ap-1"_s, u"open:conv-1"_s}));
}

// The file dialog is the toolkit's own QML one here (no platform dialog): its modules must be there.
TEST_F(ChatPageTest, AttachOpensTheFileDialog)
{
    QQuickItem *root = loadPage(seeded());
    ASSERT_NE(root, nullptr);
    QObject *dialog = root->findChild<QObject *>(u"attachDialog"_s);
    ASSERT_NE(dialog, nullptr);
    // The test window is given to the page after it was made; the dialog finds its window then.
    dialog->setProperty("parentWindow", QVariant::fromValue(static_cast<QWindow *>(&window())));
    click(u"attachButton"_s);
    ASSERT_TRUE(test::waitFor([&] { return dialog->property("visible").toBool(); }));
    QMetaObject::invokeMethod(dialog, "close");
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(ChatPageTest, TheSaveDialogProposesTheNameAndAcceptsWithSave)
{
    QQuickItem *root = loadPage(seeded());
    ASSERT_NE(root, nullptr);
    QObject *dialog = root->findChild<QObject *>(u"saveDialog"_s);
    ASSERT_NE(dialog, nullptr);
    dialog->setProperty("parentWindow", QVariant::fromValue(static_cast<QWindow *>(&window())));
    DesktopAttachmentPlatform *platform = AttachmentPreviewCoordinator::instance().desktopPlatform();
    ASSERT_NE(platform, nullptr);
    auto chosen = platform->chooseSaveFile(u"Save attachment"_s, u"report.pdf"_s);
    ASSERT_TRUE(test::waitFor([&] { return dialog->property("visible").toBool(); }));
    EXPECT_EQ(dialog->property("acceptLabel").toString(), u"Save"_s);
    EXPECT_EQ(dialog->property("selectedFile").toUrl().fileName(), u"report.pdf"_s);
    // The dialog's own accept button shows the label.
    QStringList labels;
    ASSERT_TRUE(test::waitFor([&] {
        labels.clear();
        for (QQuickItem *item : everyItem(window().contentItem()))
            if (item->inherits("QQuickAbstractButton") && item->isVisible())
                labels << item->property("text").toString();
        return labels.contains(u"Save"_s);
    })) << labels.join(u", "_s).toStdString();
    EXPECT_FALSE(labels.contains(u"Open"_s)) << labels.join(u", "_s).toStdString();
    QMetaObject::invokeMethod(dialog, "reject");
    ASSERT_TRUE(test::waitFor([&] { return chosen.isFinished(); }));
    EXPECT_EQ(chosen.result(), std::nullopt);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

} // namespace
