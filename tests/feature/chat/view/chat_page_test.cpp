// The chat page over a stand-in controller: it loads without QML warnings and shows the open
// conversation's rows, its approval and the status line; its buttons
// reach the controller; a streamed revision updates the answer's delegate in place; the save
// dialog it lends to the attachment flow proposes a name and accepts with "Save"; and Escape from
// the composer closes the lesson or tip on screen.
#include "fake_chat_controller.h"
#include "fake_product_education.h"
#include "feature/chat/controller/attachment_platform.h"
#include "feature/chat/controller/attachment_preview_coordinator.h"
#include "feature/chat/controller/page/education_journey_lessons.h"
#include "feature/chat/controller/work_entries_model.h"
#include "qml_test.h"
#include "wait.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QSignalSpy>
#include <atomic>
#include <cmath>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

ChatMessage message(const QString &id, MessageSender sender, const QString &text, qint64 second = 0)
{
    ChatMessage m;
    if (second > 0)
        m.createdAt = ChatDateTime{(1'760'000'000 + second) * 1'000'000, true};
    m.id = id;
    m.conversationId = u"conv-1"_s;
    m.sender = sender;
    m.content.text = text;
    return m;
}

ChatMessage streamed(const QString &text)
{
    ChatMessage m = message(u"a2"_s, MessageSender::agent, text, 3);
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

class ChatPageTest : public osvara::test::QmlTest {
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
            message(u"u1"_s, MessageSender::user, u"compare fares"_s, 1),
            message(u"a1"_s, MessageSender::agent,
                    u"| Option | Price |\n|---|---|\n| Train | 40 |\n\n```python\nprint(1)\n```"_s, 2)};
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

    QQuickItem *rowDelegate(const QString &itemId)
    {
        for (QQuickItem *item : everyItem(find<QQuickItem>(u"rowList"_s)))
            if (item->objectName() == u"item-"_s + itemId)
                return item;
        return nullptr;
    }

    // The lessons outlive the page that reads them.
    osvara::test::FakeEducation education;
    osvara::test::FakeChatController controller;
};

TEST_F(ChatPageTest, ShowsTheSeededChatWithoutWarnings)
{
    QQuickItem *root = loadPage(seeded());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(controller.viewsOpened, 1); // the list loads when the page appears
    ASSERT_TRUE(osvara::test::waitFor(
        [&] { return find<QQuickItem>(u"rowList"_s)->property("count").toInt() == 2; }));
    EXPECT_NE(findVisual(root, u"approval-ap-1"_s), nullptr);
    EXPECT_EQ(find<QQuickItem>(u"statusLine"_s)->property("text").toString(), u"Offline, trying again"_s);
    EXPECT_NE(find<QQuickItem>(u"composer-speak-action"_s), nullptr); // nothing typed, nothing running
    screenshot(u"chat_page.png"_s);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// The credit chip wears the turning ring: always active, rounded by 22, one turn in 4.2 s; under
// reduced motion it stands still.
TEST_F(ChatPageTest, TheCreditChipWearsTheTurningRing)
{
    QQuickItem *root = loadPage(seeded());
    ASSERT_NE(root, nullptr);
    QQuickItem *ring = find<QQuickItem>(u"creditGlow"_s);
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->property("active").toBool());
    EXPECT_EQ(ring->property("borderRadius").toReal(), 22);
    EXPECT_EQ(ring->property("strokeWidth").toReal(), 1);
    const qreal first = ring->property("progress").toReal();
    ASSERT_TRUE(osvara::test::waitFor([&] { return ring->property("progress").toReal() != first; }));
    QDir().mkpath(u"chat_fixtures"_s);
    EXPECT_TRUE(screenshot(u"chat_fixtures/chat_credit_chip_ring.png"_s));
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(ChatPageTest, TheButtonsReachTheController)
{
    ChatState::Changes busy;
    busy.isConnected = true;
    busy.isAgentProcessing = true;
    ASSERT_NE(loadPage(seeded().copyWith(busy)), nullptr);
    EXPECT_EQ(find<QQuickItem>(u"statusLine"_s)->property("text").toString(), u"Osvara is working..."_s);
    QQuickItem *input = find<QQuickItem>(u"messageInput"_s);
    input->setProperty("text", u"hello"_s);
    click(u"composer-stop-action"_s); // the assistant works: the button stops it
    click(u"newWorkButton"_s);
    EXPECT_EQ(controller.actions, QStringList{u"new"_s});
    ASSERT_EQ(controller.composerChat.calls, QStringList{u"stop"_s});
    controller.composerChat.stops[0].resolve(true);
    ChatState::Changes idle;
    idle.isConnected = true;
    controller.publish(ChatUiState::of(seeded().copyWith(idle), false, {}));
    ASSERT_TRUE(
        osvara::test::waitFor([&] { return controller.composer()->state().action == ComposerAction::Send; }));
    click(u"composer-send-action"_s);
    EXPECT_EQ(controller.composerChat.calls.last(), u"send:hello"_s);
    EXPECT_EQ(input->property("text").toString(), QString()); // emptied before the request

    // a send refused later hands its text back
    controller.composerChat.sends[0].reply.resolve(SendMessageResult{});
    EXPECT_TRUE(osvara::test::waitFor([&] { return input->property("text").toString() == u"hello"_s; }));
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(ChatPageTest, EscapeFromTheComposerClosesTheGuidanceOnScreen)
{
    ChatPageServices services;
    services.lessons = std::make_shared<EducationJourneyLessons>(education);
    controller.page()->setServices(services);
    ASSERT_NE(loadPage(seeded()), nullptr);
    QQuickItem *input = find<QQuickItem>(u"messageInput"_s);
    input->forceActiveFocus();
    ASSERT_TRUE(osvara::test::waitFor([&] { return input->hasActiveFocus(); }));
    const auto escape = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&window(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&window(), &release);
        return press.isAccepted();
    };
    EXPECT_FALSE(escape()); // nothing on screen: the key passes
    EXPECT_TRUE(education.calls.isEmpty());

    core::ProductEducationState tip;
    tip.discoveryTipActive = true;
    education.set(tip);
    EXPECT_TRUE(escape());
    EXPECT_EQ(education.calls, QStringList{u"dismissTip"_s});

    core::ProductEducationState lesson;
    lesson.phase = core::EducationPhase::running;
    lesson.activeLesson = core::EducationLesson::conversationHistory;
    education.set(lesson);
    EXPECT_TRUE(escape());
    EXPECT_EQ(education.calls, (QStringList{u"dismissTip"_s, u"close"_s}));
    EXPECT_TRUE(input->hasActiveFocus()); // the page takes no focus
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(ChatPageTest, AnEndedComposerTakesNoMessage)
{
    ASSERT_NE(loadPage(seeded()), nullptr);
    find<QQuickItem>(u"messageInput"_s)->setProperty("text", u"hello"_s);
    ASSERT_NE(find<QQuickItem>(u"composer-send-action"_s), nullptr);
    controller.publish(ChatUiState{}); // the user scope ended
    controller.composer()->dispose();
    click(u"composer-send-action"_s);
    EXPECT_TRUE(controller.composerChat.sends.isEmpty());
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
    ASSERT_TRUE(osvara::test::waitFor(
        [&] { return find<QQuickItem>(u"rowList"_s)->property("count").toInt() == 2; }));
    // While the turn runs, the answer grows inside the turn's live work summary.
    ASSERT_TRUE(osvara::test::waitFor([&] { return rowDelegate(u"work-group-u1"_s) != nullptr; }));
    QPointer<QQuickItem> group = rowDelegate(u"work-group-u1"_s);
    EXPECT_TRUE(group->property("workActive").toBool());
    auto entryText = [&] {
        const auto *entries = qvariant_cast<WorkEntriesModel *>(group->property("workEntries"));
        return entries && !entries->entries().isEmpty() ? entries->entries().constLast().text : QString();
    };
    EXPECT_EQ(entryText(), u"Option"_s);
    ChatState::Changes grown;
    grown.activityMessages = QList<ChatMessage>{streamed(u"Option A costs 40"_s)};
    controller.publish(ChatUiState::of(first.copyWith(grown), false, {}));
    ASSERT_FALSE(group.isNull());
    EXPECT_EQ(rowDelegate(u"work-group-u1"_s), group.data()); // the same delegate
    EXPECT_EQ(entryText(), u"Option A costs 40"_s);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(ChatPageTest, ThePageKeepsTheStatesFlagsWithoutItsRows)
{
    // A copy of the state the page holds lives until the script engine collects it: with the rows
    // in it, every replaced transcript and streamed revision would stay alive until then.
    ChatState::Changes s;
    s.isConnected = true;
    s.isTyping = true;
    s.activityMessages = QList<ChatMessage>{streamed(u"Option"_s)};
    QQuickItem *page = loadPage(seeded().copyWith(s));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(osvara::test::waitFor([&] { return rowDelegate(u"work-group-u1"_s) != nullptr; }));
    const auto held = page->property("ui").value<ChatUiState>();
    EXPECT_TRUE(held.busy);
    EXPECT_EQ(held.conversationId, u"conv-1"_s);
    EXPECT_TRUE(held.hasMessages);
    EXPECT_TRUE(held.messages.isEmpty());
    EXPECT_TRUE(held.activityMessages.isEmpty());
    EXPECT_TRUE(held.conversations.isEmpty());
    EXPECT_TRUE(held.approvals.isEmpty());
    EXPECT_NE(findVisual(page, u"approval-ap-1"_s), nullptr); // the lists reach the page through its models

    // A revision that changes only the rows leaves the page's copy and its bindings alone.
    QSignalSpy viewChanges(&controller, &ChatControllerBase::viewStateChanged);
    ChatState::Changes grown = s;
    grown.activityMessages = QList<ChatMessage>{streamed(u"Option A"_s)};
    controller.publish(ChatUiState::of(seeded().copyWith(grown), false, {}));
    EXPECT_EQ(viewChanges.count(), 0);
    ChatState::Changes idle = grown;
    idle.isTyping = false;
    controller.publish(ChatUiState::of(seeded().copyWith(idle), false, {}));
    EXPECT_EQ(viewChanges.count(), 1);
    EXPECT_FALSE(page->property("ui").value<ChatUiState>().busy);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(ChatPageTest, ThePageLoadsWithoutTheEffectsModule)
{
    // The effects' module brings a shader compiler with about 7 MB of its own; only a blur needs it.
    ASSERT_NE(loadPage(seeded()), nullptr);
    QQuickItem *slot = find<QQuickItem>(u"messageActionsBlur"_s);
    ASSERT_NE(slot, nullptr);
    QFile maps(u"/proc/self/maps"_s);
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_FALSE(mapped.contains("graphicaleffects"));
    EXPECT_FALSE(mapped.contains("libQt6ShaderTools"));
    // What the blur's slot loads where the scene graph has shaders.
    QQmlComponent blur(&engine(), qmlContext(slot)->resolvedUrl(slot->property("source").toUrl()));
    EXPECT_TRUE(blur.isReady()) << blur.errorString().toStdString();
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(ChatPageTest, ApprovalsReachTheController)
{
    QQuickItem *root = loadPage(seeded());
    ASSERT_NE(root, nullptr);
    QQuickItem *approval = findVisual(root, u"approval-ap-1"_s);
    ASSERT_NE(approval, nullptr);
    QList<QQuickItem *> buttons;
    for (QQuickItem *item : everyItem(approval))
        if (item->inherits("QQuickAbstractButton") &&
            (item->property("text").toString() == u"Allow"_s ||
             item->property("text").toString() == u"Always allow"_s ||
             item->property("text").toString() == u"Decline"_s))
            buttons << item;
    ASSERT_EQ(buttons.size(), 3);
    for (QQuickItem *b : buttons)
        QMetaObject::invokeMethod(b, "clicked");
    EXPECT_EQ(controller.actions, (QStringList{u"resolve:ap-1|allow-once"_s, u"resolve:ap-1|allow-always"_s,
                                               u"resolve:ap-1|deny"_s}));
}

// A conversation long enough to scroll, with `approvals` waiting approvals.
ChatState longConversation(int approvals)
{
    ChatState::Changes s;
    s.conversationId = u"conv-1"_s;
    s.isConnected = true;
    QList<ChatMessage> rows;
    for (int i = 0; i < 12; ++i) {
        rows << message(u"u"_s + QString::number(i), MessageSender::user, u"Question "_s + QString::number(i),
                        2 * i + 1);
        rows << message(u"a"_s + QString::number(i), MessageSender::agent,
                        u"An answer in two paragraphs.\n\nThe second one says a little more."_s, 2 * i + 2);
    }
    s.messages = rows;
    QList<PendingApproval> waiting;
    for (int i = 1; i <= approvals; ++i)
        waiting << PendingApproval{
            u"ap-"_s + QString::number(i), u"Run the fare calculator"_s, u"conv-1"_s, {}, {}, false};
    s.pendingApprovals = waiting;
    return ChatState::initial(false, false).copyWith(s);
}

qreal pageDistanceFromEnd(const QQuickItem *list)
{
    const auto real = [list](const char *name) { return list->property(name).toReal(); };
    return real("originY") + real("contentHeight") + real("bottomMargin") - real("contentY") - real("height");
}

// The footer floats over the list's end: the list runs under it to the page's bottom, keeps its
// last row clear of it, fades out beneath it, keeps the jump button above it, and stays at its end
// while the footer grows.
TEST_F(ChatPageTest, TheFooterFloatsOverTheListsEnd)
{
    ASSERT_NE(loadPage(longConversation(1)), nullptr);
    QQuickItem *body = find<QQuickItem>(u"conversationBody"_s);
    QQuickItem *footer = find<QQuickItem>(u"chatFooter"_s);
    QQuickItem *list = find<QQuickItem>(u"rowList"_s);
    QQuickItem *fade = find<QQuickItem>(u"timelineFade"_s);
    ASSERT_TRUE(body && footer && list && fade);
    ASSERT_TRUE(osvara::test::waitFor([&] { return list->property("count").toInt() == 24; }));
    const auto bottomOf = [body](QQuickItem *item) {
        return item->mapToItem(body, QPointF(0, item->height())).y();
    };

    EXPECT_EQ(list->height(), body->height());
    EXPECT_EQ(bottomOf(footer), body->height());
    EXPECT_GT(footer->height(), 100); // an approval and the composer
    EXPECT_EQ(list->property("bottomMargin").toReal(), footer->height() + 44);
    EXPECT_TRUE(fade->isVisible());
    EXPECT_EQ(fade->height(), footer->height() + 32);
    EXPECT_EQ(bottomOf(fade), body->height());
    ASSERT_TRUE(osvara::test::waitFor([&] { return std::abs(pageDistanceFromEnd(list)) < 1; }));
    // The newest row ends above the footer.
    QQuickItem *last = nullptr;
    for (QQuickItem *item : everyItem(list))
        if (item->objectName().startsWith(u"item-"_s) && item->property("index").toInt() == 23)
            last = item;
    ASSERT_NE(last, nullptr);
    EXPECT_LE(bottomOf(last), body->height() - footer->height());
    QDir().mkpath(u"chat_fixtures"_s);
    EXPECT_TRUE(screenshot(u"chat_fixtures/chat_floating_footer.png"_s));

    // A second approval grows the footer: the list's end follows it and the view stays at the end.
    const qreal before = footer->height();
    controller.publish(ChatUiState::of(longConversation(2), false, {}));
    ASSERT_TRUE(osvara::test::waitFor([&] { return footer->height() > before + 40; }));
    EXPECT_EQ(list->property("bottomMargin").toReal(), footer->height() + 44);
    EXPECT_EQ(fade->height(), footer->height() + 32);
    ASSERT_TRUE(osvara::test::waitFor([&] { return std::abs(pageDistanceFromEnd(list)) < 1; }));

    // Scrolled away, the jump button stands 10 px above the footer.
    list->setProperty("contentY", list->property("contentY").toReal() - 600);
    controller.page()->list()->scrolled(list->property("contentY").toReal() -
                                            list->property("originY").toReal(),
                                        pageDistanceFromEnd(list), true, true);
    QQuickItem *jump = find<QQuickItem>(u"jumpToLatest"_s);
    ASSERT_NE(jump, nullptr);
    ASSERT_TRUE(osvara::test::waitFor([&] { return jump->isVisible(); }));
    EXPECT_EQ(bottomOf(jump), body->height() - footer->height() - 10);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// The composer's card lies on a frosted copy of the list behind it: the copy is taken from the
// list at the very place the card covers, inside its rounded corners.
TEST_F(ChatPageTest, TheComposerLiesOnAFrostedCopyOfTheListBehindIt)
{
    ASSERT_NE(loadPage(longConversation(0)), nullptr);
    QQuickItem *blur = find<QQuickItem>(u"backdropBlur"_s);
    QQuickItem *card = find<QQuickItem>(u"composerCard"_s);
    QQuickItem *list = find<QQuickItem>(u"rowList"_s);
    ASSERT_TRUE(blur && card && list);
    ASSERT_TRUE(osvara::test::waitFor([&] { return list->property("count").toInt() == 24; }));
    auto *backdrop = blur->property("backdrop").value<QQuickItem *>();
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(list->parentItem(), backdrop); // the timeline, fade included
    EXPECT_TRUE(blur->isVisible());
    ASSERT_TRUE(osvara::test::waitFor([&] {
        return blur->property("origin").toPointF() == blur->mapToItem(backdrop, QPointF(0, 0));
    })) << blur->property("origin").toPointF().y()
        << " " << blur->mapToItem(backdrop, QPointF(0, 0)).y();
    // Inside the 18 px corners: the corner of the copy lies on the card's rounded edge or within.
    const qreal inset = blur->mapToItem(card, QPointF(0, 0)).x();
    EXPECT_GE(inset, 18 * (1 - M_SQRT1_2));
    EXPECT_LT(inset, 8);
    EXPECT_EQ(blur->width(), card->width() - 2 * inset);
    // The same place once the footer has grown.
    controller.publish(ChatUiState::of(longConversation(1), false, {}));
    ASSERT_TRUE(osvara::test::waitFor([&] {
        return blur->property("origin").toPointF() == blur->mapToItem(backdrop, QPointF(0, 0)) &&
               findVisual(window().contentItem(), u"approval-ap-1"_s) != nullptr;
    }));
    find<QQuickItem>(u"messageInput"_s)->forceActiveFocus();
    QDir().mkpath(u"chat_fixtures"_s);
    EXPECT_TRUE(screenshot(u"chat_fixtures/chat_composer_frosted.png"_s));
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// The header ends with the credit chip when no conversation is open, and with "New work" beside the
// chip when one is: nothing empty follows the chip in either.
TEST_F(ChatPageTest, TheHeaderEndsWithItsLastShownButton)
{
    struct Case {
        const char *name;
        bool withRows;
    };
    const Case cases[] = {{"no conversation", false}, {"a conversation", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChatState state = c.withRows ? longConversation(0) : ChatState::initial(false, false);
        ASSERT_NE(loadPage(state), nullptr);
        QQuickItem *header = find<QQuickItem>(u"chatHeader"_s);
        QQuickItem *chip = find<QQuickItem>(u"creditChip"_s);
        QQuickItem *newWork = find<QQuickItem>(u"newWorkButton"_s);
        ASSERT_TRUE(header && chip && newWork);
        const auto rightOf = [header](QQuickItem *item) {
            return item->mapToItem(header, QPointF(item->width(), 0)).x();
        };
        EXPECT_EQ(newWork->isVisible(), c.withRows);
        if (c.withRows) {
            EXPECT_EQ(rightOf(newWork), header->width());
            EXPECT_EQ(rightOf(chip), newWork->mapToItem(header, QPointF(0, 0)).x() - 10);
        } else {
            EXPECT_EQ(rightOf(chip), header->width());
            QDir().mkpath(u"chat_fixtures"_s);
            EXPECT_TRUE(screenshot(u"chat_fixtures/chat_header_without_conversation.png"_s));
        }
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    }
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
    // The add button opens the quick actions; "Files and folders" opens the dialog.
    click(u"attachButton"_s);
    ASSERT_TRUE(osvara::test::waitFor([&] { return !all(u"quickActionFiles"_s).isEmpty(); }));
    QMetaObject::invokeMethod(all(u"quickActionFiles"_s).first(), "clicked");
    ASSERT_TRUE(osvara::test::waitFor([&] { return dialog->property("visible").toBool(); }));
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
    ASSERT_TRUE(osvara::test::waitFor([&] { return dialog->property("visible").toBool(); }));
    EXPECT_EQ(dialog->property("acceptLabel").toString(), u"Save"_s);
    EXPECT_EQ(dialog->property("selectedFile").toUrl().fileName(), u"report.pdf"_s);
    // The dialog's own accept button shows the label.
    QStringList labels;
    ASSERT_TRUE(osvara::test::waitFor([&] {
        labels.clear();
        for (QQuickItem *item : everyItem(window().contentItem()))
            if (item->inherits("QQuickAbstractButton") && item->isVisible())
                labels << item->property("text").toString();
        return labels.contains(u"Save"_s);
    })) << labels.join(u", "_s).toStdString();
    EXPECT_FALSE(labels.contains(u"Open"_s)) << labels.join(u", "_s).toStdString();
    QMetaObject::invokeMethod(dialog, "reject");
    ASSERT_TRUE(osvara::test::waitFor([&] { return chosen.isFinished(); }));
    EXPECT_EQ(chosen.result(), std::nullopt);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// A page made ahead (hidden, drawn once outside the window), then given a conversation with rows
// and shown, draws its header placed in the very first frame: "New work" stands right of "Work
// history", never over it.
TEST_F(ChatPageTest, TheFirstFrameOfAPageMadeAheadShowsTheHeaderPlaced)
{
    struct Case {
        const char *name;
        // Whether the hidden page is drawn once outside the window before it is shown.
        bool drawAhead;
        // Whether a frame is drawn between the rows' arrival and the page's showing.
        bool frameBetween;
    };
    const Case cases[] = {{"drawn ahead, rows and showing in one turn", true, false},
                          {"drawn ahead, a frame between rows and showing", true, true},
                          {"made ahead only", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller.publish(ChatUiState::of(ChatState::initial(false, false), false, {}));
        QQuickItem *root =
            load("import QtQuick\nimport QtQuick.Controls.Basic\nimport QtQuick.Layouts\nimport Osvara.Chat\n"
                 "import Osvara.Shared\n"
                 "Item {\n"
                 "    id: root\n"
                 "    property var chat\n"
                 "    property bool drawAhead: false\n"
                 "    property bool shown: false\n"
                 "    readonly property bool ready: slot.item !== null && (!drawAhead || slot.drawnAhead)\n"
                 "    Action { id: toggle; text: \"Work history\" }\n"
                 // As in the shell: the page's slot stands in a stack, which sizes only its shown item.
                 "    StackLayout {\n"
                 "        anchors.fill: parent\n"
                 "        currentIndex: root.shown ? 1 : 0\n"
                 "        Item {}\n"
                 "        ComponentSlot {\n"
                 "            id: slot\n"
                 "            active: root.shown\n"
                 "            ahead: true\n"
                 "            drawAhead: root.drawAhead\n"
                 "            sourceComponent: ChatPage {\n"
                 "                anchors.fill: parent\n"
                 "                controller: root.chat\n"
                 "                held: !root.shown\n"
                 "                drawnAhead: slot.drawnAhead\n"
                 "                historyToggleAction: toggle\n"
                 "            }\n"
                 "        }\n"
                 "    }\n"
                 "}",
                 {{u"chat"_s, QVariant::fromValue(static_cast<ChatControllerBase *>(&controller))},
                  {u"drawAhead"_s, c.drawAhead}});
        ASSERT_NE(root, nullptr);
        ASSERT_TRUE(osvara::test::waitFor([root] { return root->property("ready").toBool(); }));
        QQuickItem *toggle = findVisual(window().contentItem(), u"historyToggle"_s);
        QQuickItem *newWork = findVisual(window().contentItem(), u"newWorkButton"_s);
        ASSERT_TRUE(toggle && newWork);

        // The scene as synced for the first frame after the showing: that is what is drawn.
        std::atomic<bool> armed = false;
        std::atomic<bool> synced = false;
        QRectF toggleAtSync;
        QRectF newWorkAtSync;
        bool bothShownAtSync = false;
        QMetaObject::Connection sync = QObject::connect(
            &window(), &QQuickWindow::afterSynchronizing, &window(),
            [&] {
                if (!armed || synced)
                    return;
                toggleAtSync = toggle->mapRectToScene(QRectF(0, 0, toggle->width(), toggle->height()));
                newWorkAtSync = newWork->mapRectToScene(QRectF(0, 0, newWork->width(), newWork->height()));
                bothShownAtSync = toggle->isVisible() && newWork->isVisible();
                synced = true;
            },
            Qt::DirectConnection);

        controller.publish(ChatUiState::of(longConversation(0), false, {}));
        if (c.frameBetween) {
            int swaps = 0;
            QMetaObject::Connection counted =
                QObject::connect(&window(), &QQuickWindow::frameSwapped, &window(), [&swaps] { ++swaps; });
            window().update();
            ASSERT_TRUE(osvara::test::waitFor([&swaps] { return swaps > 0; }));
            QObject::disconnect(counted);
        }
        armed = true;
        root->setProperty("shown", true);
        window().update();
        ASSERT_TRUE(osvara::test::waitFor([&synced] { return synced.load(); }));
        QObject::disconnect(sync);

        EXPECT_TRUE(bothShownAtSync);
        EXPECT_FALSE(toggleAtSync.intersects(newWorkAtSync))
            << "Work history at x " << toggleAtSync.x() << ", New work at x " << newWorkAtSync.x();
        EXPECT_GT(newWorkAtSync.left(), toggleAtSync.right());
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    }
}

} // namespace
