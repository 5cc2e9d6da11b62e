// The chat page's timeline over a stand-in controller on a fixed clock: the loading and empty
// states, a finished and a running turn under their work summaries, a context summary with "Show
// more", the jump button, a scheduled task's conversation, and a thinking row opened. Each case
// loads without QML warnings and saves a picture.
#include "fake_chat_controller.h"
#include "fake_chat_page_services.h"
#include "fake_scheduler.h"
#include "feature/chat/view/message_markdown_controller.h"
#include "qml_test.h"
#include "wait.h"

#include <QAnimationDriver>
#include <QDir>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kBase = 1'760'000'000; // seconds

ChatDateTime at(qint64 second)
{
    return ChatDateTime{(kBase + second) * 1'000'000, true};
}

ChatMessage row(const QString &id, qint64 second, const QString &text)
{
    ChatMessage m;
    m.id = id;
    m.conversationId = u"c1"_s;
    m.sender = MessageSender::agent;
    m.type = MessageType::text;
    m.createdAt = at(second);
    m.updatedAt = at(second);
    m.content.text = text;
    return m;
}

ChatMessage user(const QString &id, qint64 second, const QString &text)
{
    ChatMessage m = row(id, second, text);
    m.sender = MessageSender::user;
    return m;
}

ChatMessage tool(const QString &id, qint64 second, const QString &text, const QString &event)
{
    ChatMessage m = row(id, second, text);
    m.type = MessageType::notify;
    m.rowKind = u"activity.tool"_s;
    m.toolCallId = id;
    m.content.metadata.insert(u"eventType"_s, event);
    return m;
}

ChatMessage finalAnswer(const QString &id, qint64 second, const QString &text)
{
    ChatMessage m = row(id, second, text);
    m.phase = u"final_answer"_s;
    return m;
}

// Eight answered turns, then the running turn's question.
QList<ChatMessage> answeredTurnsThenAQuestion()
{
    QList<ChatMessage> rows;
    for (int i = 0; i < 8; ++i) {
        rows.append(user(u"u"_s + QString::number(i), i * 10, u"Question "_s + QString::number(i)));
        rows.append(
            finalAnswer(u"a"_s + QString::number(i), i * 10 + 1, u"An answer\n\nwith two paragraphs."_s));
    }
    rows.append(user(u"u-run"_s, 200, u"Write up the build changes"_s));
    return rows;
}

// How far the list's end, its bottom margin included, lies below the view.
qreal distanceFromEnd(const QQuickItem *list)
{
    const auto real = [list](const char *name) { return list->property(name).toReal(); };
    return real("originY") + real("contentHeight") + real("bottomMargin") - real("contentY") - real("height");
}

class ChatTimelineViewTest : public osvara::test::QmlTest {
protected:
    void SetUp() override
    {
        osvara::test::QmlTest::SetUp();
        clock = std::make_unique<osvara::test::FakeScheduler>((kBase + 15) * 1000);
        profile->name = u"Dana  Reyes"_s;
        useMotion(false);
    }

    // Whether the page animates (most cases here do not, so their pictures are settled).
    void useMotion(bool animated)
    {
        ChatPageServices services;
        services.scheduler = clock.get();
        services.profile = profile;
        services.reducedMotion = !animated;
        controller.page()->setServices(services);
    }

    static ChatUiState state(const QString &conversationId, const QList<ChatMessage> &rows,
                             bool turnActive = false)
    {
        ChatUiState ui;
        ui.active = true;
        ui.connected = true;
        ui.conversationId = conversationId;
        ui.messages = rows;
        ui.hasMessages = !rows.isEmpty();
        ui.turnActive = turnActive;
        ui.busy = turnActive;
        return ui;
    }

    QQuickItem *loadPage(const ChatUiState &ui)
    {
        controller.publish(ui);
        QQuickItem *root =
            load("import QtQuick\nimport Osvara.Chat\nChatPage {}",
                 {{u"controller"_s, QVariant::fromValue(static_cast<ChatControllerBase *>(&controller))}},
                 {1280, 800});
        settle();
        return root;
    }

    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            clock->advance(0);
        }
    }

    // Visible items of the window with that objectName.
    QList<QQuickItem *> shown(const QString &objectName)
    {
        QList<QQuickItem *> out;
        for (QQuickItem *item : all(objectName))
            if (item->isVisible())
                out << item;
        return out;
    }
    QString textOf(const QString &objectName)
    {
        const QList<QQuickItem *> items = shown(objectName);
        return items.isEmpty() ? QString() : items.first()->property("text").toString();
    }
    void click(QQuickItem *item)
    {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window(), Qt::LeftButton, {}, centre.toPoint());
    }
    void save(const QString &name)
    {
        QDir().mkpath(u"chat_fixtures"_s);
        EXPECT_TRUE(screenshot(u"chat_fixtures/"_s + name));
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    }

    std::unique_ptr<osvara::test::FakeScheduler> clock;
    std::shared_ptr<osvara::test::FakeProfileCredits> profile =
        std::make_shared<osvara::test::FakeProfileCredits>();
    osvara::test::FakeChatController controller;
};

TEST_F(ChatTimelineViewTest, AConversationStillLoadingShowsOnlyItsIndicator)
{
    ChatUiState ui = state(u"c1"_s, {});
    ui.loadingMessages = true;
    ASSERT_NE(loadPage(ui), nullptr);
    ASSERT_EQ(shown(u"loadingConversation"_s).size(), 1);
    EXPECT_EQ(shown(u"loadingConversation"_s).first()->property("label").toString(),
              u"Loading conversation..."_s);
    EXPECT_TRUE(shown(u"emptyChat"_s).isEmpty());
    save(u"loading_conversation.png"_s);
    // loaded and empty: the greeting takes the indicator's place
    ui.loadingMessages = false;
    controller.publish(ui);
    settle();
    EXPECT_TRUE(shown(u"loadingConversation"_s).isEmpty());
    EXPECT_EQ(shown(u"emptyChat"_s).size(), 1);
}

TEST_F(ChatTimelineViewTest, AnEmptyConversationGreetsTheUserByFirstName)
{
    ASSERT_NE(loadPage(state(QString(), {})), nullptr);
    EXPECT_EQ(textOf(u"greeting"_s), u"What should we work on, Dana?"_s);
    EXPECT_TRUE(shown(u"newWorkButton"_s).isEmpty());
    save(u"empty_greeting.png"_s);
    // a conversation with rows offers new work and greets no more
    controller.publish(state(u"c1"_s, {user(u"u1"_s, 0, u"Fix the build"_s)}));
    settle();
    EXPECT_EQ(shown(u"newWorkButton"_s).size(), 1);
    EXPECT_TRUE(shown(u"emptyChat"_s).isEmpty());
}

TEST_F(ChatTimelineViewTest, AFinishedTurnShowsItsClosedSummaryAndItsAnswer)
{
    const QList<ChatMessage> rows = {
        user(u"u1"_s, 0, u"Fix the build"_s),
        tool(u"t1"_s, 1, u"Finished reading config.yaml."_s, u"tool.read.completed"_s),
        tool(u"t2"_s, 13, u"Checked the build"_s, u"tool.test.completed"_s),
        finalAnswer(u"a1"_s, 14, u"The build **passes** again."_s)};
    ASSERT_NE(loadPage(state(u"c1"_s, rows)), nullptr);
    EXPECT_EQ(textOf(u"workHeaderText"_s), u"Worked for 12s"_s);
    EXPECT_TRUE(shown(u"workTimeline"_s).isEmpty()); // closed
    EXPECT_EQ(shown(u"answerText"_s).size(), 1);
    save(u"completed_turn.png"_s);
    click(shown(u"workDurationHeader"_s).first());
    ASSERT_TRUE(osvara::test::waitFor([&] { return !shown(u"workTimeline"_s).isEmpty(); }));
    EXPECT_EQ(textOf(u"sectionTitle"_s), u"Read files, ran checks"_s);
    save(u"completed_turn_open.png"_s);
}

TEST_F(ChatTimelineViewTest, ARunningTurnShowsItsLiveClockAndToolSection)
{
    const QList<ChatMessage> rows = {
        user(u"u1"_s, 11, u"Fix the build"_s),
        tool(u"t1"_s, 12, u"Finished reading config.yaml."_s, u"tool.read.completed"_s),
        tool(u"t2"_s, 13, u"Running the checks"_s, u"tool.test.started"_s)};
    ASSERT_NE(loadPage(state(u"c1"_s, rows, true)), nullptr);
    EXPECT_EQ(textOf(u"workHeaderText"_s), u"Working for 3s"_s);
    EXPECT_FALSE(shown(u"workTimeline"_s).isEmpty()); // open while it runs
    EXPECT_EQ(textOf(u"sectionTitle"_s), u"Running the checks…"_s);
    clock->advance(1000);
    settle();
    EXPECT_EQ(textOf(u"workHeaderText"_s), u"Working for 4s"_s);
    save(u"running_turn.png"_s);
    // The turn ends: the group closes and says how long it worked.
    QList<ChatMessage> ended = rows;
    ended.append(finalAnswer(u"a1"_s, 16, u"Done."_s));
    controller.publish(state(u"c1"_s, ended, false));
    settle();
    EXPECT_EQ(textOf(u"workHeaderText"_s), u"Worked for 1s"_s); // its rows span 12 s to 13 s
    EXPECT_TRUE(shown(u"workTimeline"_s).isEmpty());
}

TEST_F(ChatTimelineViewTest, ALongContextSummaryOffersShowMore)
{
    ChatMessage summary = row(u"s1"_s, 2, u"The user asked to fix the build.\nThe checks were run twice."_s);
    summary.type = MessageType::compaction;
    ASSERT_NE(loadPage(state(u"c1"_s, {user(u"u1"_s, 0, u"Fix the build"_s), summary})), nullptr);
    EXPECT_EQ(textOf(u"summaryToggle"_s), u"Show more"_s);
    EXPECT_EQ(textOf(u"summaryText"_s), u"The user asked to fix the build...."_s);
    save(u"summary_show_more.png"_s);
    click(shown(u"summaryCard"_s).first());
    ASSERT_TRUE(osvara::test::waitFor([&] { return textOf(u"summaryToggle"_s) == u"Show less"_s; }));
}

// An assistant bubble makes the parts of its own variant only: a final answer that arrives at a
// turn's end is made in that frame, without the thinking row, context summary, tool row, scheduled
// card and request surface it does not show.
TEST_F(ChatTimelineViewTest, ABubbleMakesOnlyItsVariantsParts)
{
    ChatMessage summary = row(u"s1"_s, 3, u"The user asked to fix the build."_s);
    summary.type = MessageType::compaction;
    ASSERT_NE(
        loadPage(state(u"c1"_s, {user(u"u1"_s, 0, u"Fix the build"_s), finalAnswer(u"a1"_s, 1, u"Done."_s),
                                 user(u"u2"_s, 2, u"Thanks"_s), summary})),
        nullptr);
    EXPECT_EQ(shown(u"answerText"_s).size(), 1);
    EXPECT_EQ(shown(u"summaryCard"_s).size(), 1);
    EXPECT_EQ(all(u"summaryCard"_s).size(), 1); // the answer's bubble has none
    EXPECT_TRUE(all(u"thinkingRow"_s).isEmpty());
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(ChatTimelineViewTest, ScrollingAwayShowsTheJumpButton)
{
    QList<ChatMessage> rows;
    for (int i = 0; i < 20; ++i) {
        rows.append(user(u"u"_s + QString::number(i), i * 10, u"Question "_s + QString::number(i)));
        rows.append(
            finalAnswer(u"a"_s + QString::number(i), i * 10 + 1, u"An answer\n\nwith two paragraphs."_s));
    }
    ASSERT_NE(loadPage(state(u"c1"_s, rows)), nullptr);
    EXPECT_TRUE(shown(u"jumpToLatest"_s).isEmpty());
    auto *list = find<QQuickItem>(u"rowList"_s);
    ASSERT_NE(list, nullptr);
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    settle();
    // The user drags towards older rows: the list moves 600 px up and reports where it is, so the
    // list's later reports (its content growing as blocks are made) say the same.
    list->setProperty("contentY", list->property("contentY").toReal() - 600);
    controller.page()->list()->scrolled(list->property("contentY").toReal() -
                                            list->property("originY").toReal(),
                                        distanceFromEnd(list), true, true);
    ASSERT_TRUE(osvara::test::waitFor([&] { return !shown(u"jumpToLatest"_s).isEmpty(); }));
    save(u"jump_button.png"_s);
    QQuickItem *jump = nullptr;
    ASSERT_TRUE(osvara::test::waitFor([&] { return (jump = shown(u"jumpToLatest"_s).value(0)) != nullptr; }))
        << "the jump button went away by itself";
    click(jump);
    ASSERT_TRUE(osvara::test::waitFor([&] { return shown(u"jumpToLatest"_s).isEmpty(); }));
}

// A running turn's commentary streams above its tool step, so no tail changes: the list keeps the
// end in view as the content grows, with the newest row above the footer's margin.
TEST_F(ChatTimelineViewTest, CommentaryGrowingAboveARunningStepKeepsTheEndInView)
{
    QList<ChatMessage> rows = answeredTurnsThenAQuestion();
    ChatMessage note = row(u"c-run"_s, 201, u"Looking at the build."_s);
    note.phase = u"commentary"_s;
    note.isStreaming = true;
    rows.append(note);
    rows.append(tool(u"t-run"_s, 202, u"Reading build.log"_s, u"tool.read_file.started"_s));
    ASSERT_NE(loadPage(state(u"c1"_s, rows, true)), nullptr);
    auto *list = find<QQuickItem>(u"rowList"_s);
    ASSERT_NE(list, nullptr);
    const auto real = [list](const char *name) { return list->property(name).toReal(); };
    const auto fromEnd = [list] { return distanceFromEnd(list); };
    ASSERT_GE(real("bottomMargin"), 44);
    ASSERT_TRUE(osvara::test::waitFor([&] {
        settle();
        return std::abs(fromEnd()) < 1;
    })) << fromEnd();
    const qreal before = real("contentHeight");

    QString grown = note.content.text;
    for (int i = 0; i < 40; ++i)
        grown += u"\n\nStep "_s + QString::number(i) + u" of the write-up."_s;
    rows[rows.size() - 2].content.text = grown;
    controller.publish(state(u"c1"_s, rows, true));
    ASSERT_TRUE(osvara::test::waitFor([&] {
        settle();
        return real("contentHeight") > before + 600 && std::abs(fromEnd()) < 1;
    })) << fromEnd();
    EXPECT_TRUE(shown(u"jumpToLatest"_s).isEmpty());
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// An answer growing at the end of a following list moves the list once per growth, onto a whole
// pixel, in the frame that lays the growth out: a fractional end is moved onto a whole pixel by the
// list's next layout, which moved (and repainted) the whole view a second time, and a pass run after
// the frame drew the view once unmoved, with the newest line below the end.
TEST_F(ChatTimelineViewTest, AGrowingAnswerMovesAFollowingListOncePerGrowth)
{
    QList<ChatMessage> rows = answeredTurnsThenAQuestion();
    ChatMessage answer = finalAnswer(u"a-run"_s, 201, u"The build changed in three places."_s);
    answer.isStreaming = true;
    rows.append(answer);
    ASSERT_NE(loadPage(state(u"c1"_s, rows, true)), nullptr);
    auto *list = find<QQuickItem>(u"rowList"_s);
    ASSERT_NE(list, nullptr);
    const auto real = [list](const char *name) { return list->property(name).toReal(); };
    const auto fromEnd = [list] { return distanceFromEnd(list); };
    ASSERT_TRUE(osvara::test::waitFor([&] {
        settle();
        return std::abs(fromEnd()) < 1;
    })) << fromEnd();

    QString text = rows.last().content.text;
    for (int growth = 0; growth < 6; ++growth) {
        const qreal before = real("contentHeight");
        QSignalSpy moves(list, SIGNAL(contentYChanged()));
        // The paragraph grows by a line or two, as a streamed chunk makes it.
        text += u" Step "_s + QString::number(growth) +
                u" rebuilds the tree from a clean checkout, runs every test suite that links the changed"
                u" libraries and checks the figures of the benchmarks once more."_s;
        rows.last().content.text = text;
        controller.publish(state(u"c1"_s, rows, true));
        // The frame that lays out the growth moves the view: no timer of the list's runs first.
        ASSERT_TRUE(osvara::test::waitFor([&] {
            QCoreApplication::processEvents();
            return real("contentHeight") > before && std::abs(fromEnd()) < 1;
        })) << fromEnd()
            << " growth " << growth;
        settle();
        EXPECT_EQ(moves.count(), 1) << "growth " << growth;
        EXPECT_EQ(real("contentY"), std::round(real("contentY"))) << "growth " << growth;
        EXPECT_LT(std::abs(fromEnd()), 1) << "growth " << growth;
    }
    EXPECT_TRUE(controller.page()->list()->following());
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// A running step's sweep paints only while its list shows the step; out of view its text stands
// still in its place, so a running step scrolled away repaints nothing each frame.
TEST_F(ChatTimelineViewTest, ARunningStepSweepsOnlyWhileTheListShowsIt)
{
    const struct {
        const char *qml;
        QString sweep;
        QString text;
    } steps[] = {
        {"WorkSummaryRow { line: \"Reading build.log\"; tool: true; active: true }", u"workRowSweep"_s,
         u"workRowText"_s},
        {"ToolActivitySection { title: \"Running the tests\"; active: true }", u"sectionSweep"_s,
         u"sectionTitle"_s},
    };
    for (const auto &step : steps) {
        QQuickItem *root =
            load(QByteArray("import QtQuick\nimport Osvara.Chat\n") + step.qml,
                 {{u"width"_s, 400}, {u"visibleTop"_s, -100}, {u"visibleBottom"_s, 500}}, {400, 120});
        ASSERT_NE(root, nullptr) << step.qml;
        auto *sweep = find<QQuickItem>(step.sweep);
        auto *text = find<QQuickItem>(step.text);
        ASSERT_TRUE(sweep && text) << step.qml;
        EXPECT_TRUE(sweep->isVisible()) << step.qml;
        EXPECT_EQ(text->opacity(), 0) << step.qml;
        // The list shows a part below the step, then one above it.
        for (const auto &[top, bottom] : {std::pair{300, 900}, std::pair{-900, -20}}) {
            root->setProperty("visibleTop", top);
            root->setProperty("visibleBottom", bottom);
            EXPECT_FALSE(sweep->isVisible()) << step.qml << " " << top;
            EXPECT_EQ(text->opacity(), 1) << step.qml << " " << top;
        }
        // Its lower edge in view again.
        root->setProperty("visibleTop", -900);
        root->setProperty("visibleBottom", 10);
        EXPECT_TRUE(sweep->isVisible()) << step.qml;
        EXPECT_EQ(text->opacity(), 0) << step.qml;
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    }
}

// Opening another conversation from the sidebar: the list is hidden while it loads, then its rows
// arrive and settle their heights as their tables and code build; the list ends at its newest rows.
TEST_F(ChatTimelineViewTest, ReopeningAConversationShowsItsNewestRows)
{
    const auto conversation = [](const QString &id, int turns) {
        QList<ChatMessage> rows;
        for (int i = 0; i < turns; ++i) {
            const QString n = QString::number(i);
            ChatMessage question = user(id + u"-u"_s + n, i * 10, u"Question "_s + n);
            ChatMessage answer =
                finalAnswer(id + u"-a"_s + n, i * 10 + 1,
                            u"Answer "_s + n +
                                u" looks at the build and what changed in it since the last run.\n\n"
                                u"| Step | Result |\n|---|---|\n| build | passed |\n| tests | passed |\n\n"
                                u"```\ncmake --build build\nctest --test-dir build\n```\n\nThat is all."_s);
            question.conversationId = answer.conversationId = id;
            rows << question << answer;
        }
        return rows;
    };
    ASSERT_NE(loadPage(state(u"B"_s, conversation(u"B"_s, 2))), nullptr);
    auto *list = find<QQuickItem>(u"rowList"_s);
    ASSERT_NE(list, nullptr);
    const auto real = [list](const char *name) { return list->property(name).toReal(); };
    const auto fromEnd = [list] { return distanceFromEnd(list); };

    ChatUiState loading = state(u"A"_s, {});
    loading.loadingMessages = true;
    controller.publish(loading);
    settle();
    ASSERT_FALSE(list->isVisible());
    const QList<ChatMessage> rows = conversation(u"A"_s, 11);
    controller.publish(state(u"A"_s, rows));
    QQuickItem *last = nullptr;
    ASSERT_TRUE(osvara::test::waitFor([&] {
        settle();
        last = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, last),
                                  Q_ARG(int, list->property("count").toInt() - 1));
        return last && last->isVisible() && std::abs(fromEnd()) < 2;
    })) << fromEnd();
    // Settled: the newest answer's bottom stands at the end of the view, above the footer's margin.
    settle();
    EXPECT_LT(std::abs(fromEnd()), 2) << fromEnd();
    const qreal lastBottom = last->y() + last->height() - real("contentY");
    EXPECT_NEAR(lastBottom, real("height") - real("bottomMargin"), 2);
    EXPECT_TRUE(controller.page()->list()->following());
    EXPECT_TRUE(shown(u"jumpToLatest"_s).isEmpty());
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// A long answer followed to its end makes and draws the blocks near the view; those far above it
// are empty boxes without views.
TEST_F(ChatTimelineViewTest, ALongAnswerMakesOnlyTheBlocksNearTheView)
{
    QString text;
    for (int i = 0; i < 150; ++i)
        text += u"Paragraph "_s + QString::number(i) + u" of a long answer.\n\n"_s;
    const QList<ChatMessage> rows = {user(u"u1"_s, 1, u"Write it all"_s), finalAnswer(u"a1"_s, 2, text)};
    ASSERT_NE(loadPage(state(u"c1"_s, rows)), nullptr);
    QQuickItem *answer = nullptr;
    ASSERT_TRUE(osvara::test::waitFor([&] {
        settle();
        const QList<QQuickItem *> views = shown(u"markdownStatic"_s);
        answer = views.isEmpty() ? nullptr : views.last();
        return answer && answer->childItems().size() > 150;
    }));
    QList<QQuickItem *> blocks;
    for (QQuickItem *child : answer->childItems())
        if (child->objectName() == u"blockSlot"_s)
            blocks << child;
    ASSERT_EQ(blocks.size(), 150);
    const auto made = [](QQuickItem *slot) {
        return !visualDescendants(slot, u"block-paragraph"_s).isEmpty();
    };
    ASSERT_TRUE(osvara::test::waitFor([&] {
        settle();
        return made(blocks.last()) && blocks.last()->opacity() == 1 && !made(blocks.first());
    })) << made(blocks.first())
        << " " << made(blocks.last());
    qsizetype count = 0;
    for (QQuickItem *slot : blocks)
        count += made(slot) ? 1 : 0;
    EXPECT_LT(count, 100) << "blocks far above the view were made";
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// The answer streams inside the running turn's summary (a tool step follows it); when the turn ends it
// leaves for a bubble of its own, which takes the summary's view over as it is: its parse and the very
// block views it made, none made again. No frame drawn on the way shows a block in view unmade.
TEST_F(ChatTimelineViewTest, AnAnswerLeavingTheWorkSummaryTakesItsStreamedBlocksAlong)
{
    QString text;
    for (int i = 0; i < 40; ++i)
        text += u"Paragraph "_s + QString::number(i) + u" of the answer.\n\n"_s;
    text = text.trimmed();
    ChatMessage answer = finalAnswer(u"a1"_s, 12, text);
    answer.isStreaming = true;
    QList<ChatMessage> rows = {user(u"u1"_s, 11, u"Write it up"_s), answer,
                               tool(u"t1"_s, 13, u"Reading build.log"_s, u"tool.read_file.started"_s)};
    ASSERT_NE(loadPage(state(u"c1"_s, rows, true)), nullptr);
    const auto slotsIn = [](QQuickItem *view) {
        QList<QQuickItem *> out;
        for (QQuickItem *child : view->childItems())
            if (child->objectName() == u"blockSlot"_s)
                out << child;
        return out;
    };
    QQuickItem *note = nullptr;
    QQuickItem *stream = nullptr;
    ASSERT_TRUE(osvara::test::waitFor([&] {
        settle();
        const QList<QQuickItem *> notes = shown(u"workRowNote"_s);
        note = notes.isEmpty() ? nullptr : notes.first();
        const QList<QQuickItem *> views = shown(u"markdownStream"_s);
        stream = views.isEmpty() ? nullptr : views.first();
        return note && stream && slotsIn(stream).size() == 40;
    }));
    auto *streamed =
        qobject_cast<MessageMarkdownController *>(note->property("controller").value<QObject *>());
    ASSERT_NE(streamed, nullptr);
    // The block views the summary made, by slot (made over the next frames, so waited for).
    QList<QPointer<QQuickItem>> madeBefore;
    ASSERT_TRUE(osvara::test::waitFor([&] {
        settle();
        madeBefore.clear();
        for (QQuickItem *slot : slotsIn(stream))
            madeBefore << QPointer<QQuickItem>(slot->property("blockView").value<QQuickItem *>());
        return std::any_of(madeBefore.begin(), madeBefore.end(),
                           [](const QPointer<QQuickItem> &v) { return !v.isNull(); });
    }));

    // Every frame from here shows made blocks wherever the list shows the answer.
    QQuickItem *list = all(u"rowList"_s).value(0);
    ASSERT_NE(list, nullptr);
    int frames = 0;
    QStringList emptyInView;
    // Watched until the test ends: the frames drawn while the page is torn down would reach this
    // test's finished locals.
    const QMetaObject::Connection watch =
        QObject::connect(&window(), &QQuickWindow::afterAnimating, list, [&] {
            ++frames;
            const QRectF shownRect = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
            for (QQuickItem *view : shown(u"markdownStream"_s))
                for (QQuickItem *slot : slotsIn(view)) {
                    const QRectF place = slot->mapRectToScene(QRectF(0, 0, slot->width(), slot->height()));
                    if (place.height() > 0 && place.intersects(shownRect) && !slot->property("made").toBool())
                        emptyInView << u"frame %1, block %2"_s.arg(frames).arg(
                            slot->property("index").toInt());
                }
        });
    const auto unwatch = qScopeGuard([watch] { QObject::disconnect(watch); });

    rows[1].isStreaming = false;
    rows[2] = tool(u"t1"_s, 13, u"Finished reading build.log."_s, u"tool.read_file.completed"_s);
    controller.publish(state(u"c1"_s, rows, false));
    QQuickItem *bubble = nullptr;
    ASSERT_TRUE(osvara::test::waitFor([&] {
        settle();
        const QList<QQuickItem *> answers = shown(u"answerText"_s);
        bubble = answers.isEmpty() ? nullptr : answers.first();
        return bubble && shown(u"workRowNote"_s).isEmpty();
    }));
    auto *markdown =
        qobject_cast<MessageMarkdownController *>(bubble->property("controller").value<QObject *>());
    ASSERT_NE(markdown, nullptr);
    EXPECT_EQ(bubble, note) << "the bubble made a view of its own";
    EXPECT_EQ(markdown, streamed);
    EXPECT_FALSE(markdown->document()->streaming());
    EXPECT_EQ(markdown->document()->text(), text);
    QList<QQuickItem *> views;
    ASSERT_TRUE(osvara::test::waitFor([&] {
        settle();
        views = shown(u"markdownStream"_s);
        return views.size() == 1 && slotsIn(views.first()).size() == 40;
    }));
    EXPECT_TRUE(bubble->isAncestorOf(views.first()));
    EXPECT_EQ(views.first(), stream);
    const QList<QQuickItem *> slotsAfter = slotsIn(views.first());
    for (qsizetype i = 0; i < madeBefore.size(); ++i) {
        if (!madeBefore.at(i).isNull()) {
            EXPECT_EQ(slotsAfter.at(i)->property("blockView").value<QQuickItem *>(), madeBefore.at(i).data())
                << "block " << i << " was made again";
        }
    }
    EXPECT_GT(frames, 0);
    EXPECT_TRUE(emptyInView.isEmpty()) << emptyInView.join(u", "_s).toStdString();
    EXPECT_TRUE(shown(u"markdownStatic"_s).isEmpty());
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// An answer streaming in its own bubble reaches its Markdown view from the list's model: the
// bubble's QML properties never hold the text.
TEST_F(ChatTimelineViewTest, AnAnswerStreamingInItsBubbleIsReadFromTheModel)
{
    ChatMessage answer = finalAnswer(u"a1"_s, 12, u"The first paragraph."_s);
    answer.isStreaming = true;
    QList<ChatMessage> rows = {user(u"u1"_s, 11, u"Write it up"_s), answer};
    ASSERT_NE(loadPage(state(u"c1"_s, rows)), nullptr);
    QQuickItem *view = nullptr;
    ASSERT_TRUE(osvara::test::waitFor([&] {
        settle();
        const QList<QQuickItem *> answers = shown(u"answerText"_s);
        view = answers.isEmpty() ? nullptr : answers.first();
        return view != nullptr;
    }));
    auto *markdown =
        qobject_cast<MessageMarkdownController *>(view->property("controller").value<QObject *>());
    ASSERT_NE(markdown, nullptr);
    QQuickItem *bubble = view->parentItem();
    while (bubble && !(bubble->property("variant").isValid() && bubble->property("hasText").isValid()))
        bubble = bubble->parentItem();
    ASSERT_NE(bubble, nullptr);
    ASSERT_TRUE(osvara::test::waitFor([&] {
        settle();
        return markdown->document()->text() == u"The first paragraph."_s;
    }));

    const int generation = markdown->streamGeneration();
    rows[1].content.text = u"The first paragraph.\n\nAnd a second one, streamed."_s;
    controller.publish(state(u"c1"_s, rows));
    ASSERT_TRUE(osvara::test::waitFor([&] {
        settle();
        return markdown->document()->text() == rows[1].content.text;
    })) << markdown->document()->text().toStdString();
    EXPECT_EQ(markdown->streamGeneration(), generation); // fed as an increment
    EXPECT_EQ(shown(u"answerText"_s).size(), 1);
    EXPECT_EQ(bubble->property("text").toString(), QString());
    EXPECT_EQ(view->property("text").toString(), rows[1].content.text);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(ChatTimelineViewTest, AScheduledTaskConversationHasNoComposerAndNoNewWork)
{
    const QList<ChatMessage> rows = {finalAnswer(u"a1"_s, 1, u"The nightly report is ready."_s)};
    ASSERT_NE(loadPage(state(u" CRON:nightly "_s.trimmed(), rows)), nullptr);
    EXPECT_TRUE(shown(u"messageInput"_s).isEmpty());
    EXPECT_TRUE(shown(u"newWorkButton"_s).isEmpty());
    save(u"cron_conversation.png"_s);
    // the same answer in an ordinary conversation has both
    controller.publish(state(u"c1"_s, rows));
    settle();
    EXPECT_EQ(shown(u"messageInput"_s).size(), 1);
    EXPECT_EQ(shown(u"newWorkButton"_s).size(), 1);
}

// The animations' clock, moved by the test alone. A looping animation of its own keeps it running
// from the start, so the animation timer never falls back on the wall clock between steps.
class SteppedAnimations : public QAnimationDriver {
public:
    SteppedAnimations()
    {
        install();
        _keeper.setStartValue(0.0);
        _keeper.setEndValue(1.0);
        _keeper.setDuration(1000);
        _keeper.setLoopCount(-1);
        _keeper.start();
        // The timer starts this clock with the event loop's next turn; the first step then lines
        // its last tick up with this clock.
        EXPECT_TRUE(osvara::test::waitFor([this] { return isRunning(); }));
        advance();
    }
    ~SteppedAnimations() override
    {
        _keeper.stop();
        uninstall();
    }
    qint64 elapsed() const override { return _ms; }
    // Animations started since the last step start with the event loop's next turn.
    void step(qint64 ms)
    {
        QCoreApplication::processEvents();
        _ms += ms;
        advance();
    }

private:
    qint64 _ms = 0;
    QVariantAnimation _keeper;
};

// A work group opens and closes over 220 ms: half-way it is part open with its timeline drawn,
// at 220 ms done; under reduced motion it is done at once.
TEST_F(ChatTimelineViewTest, AWorkGroupOpensAndClosesOverTimeUnlessMotionIsReduced)
{
    struct Case {
        const char *name;
        bool animated;
    };
    const Case cases[] = {{"animated", true}, {"reduced motion", false}};
    const QList<ChatMessage> rows = {
        user(u"u1"_s, 0, u"Fix the build"_s),
        tool(u"t1"_s, 1, u"Finished reading config.yaml."_s, u"tool.read.completed"_s),
        tool(u"t2"_s, 13, u"Checked the build"_s, u"tool.test.completed"_s),
        finalAnswer(u"a1"_s, 14, u"The build **passes** again."_s)};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        useMotion(c.animated);
        SteppedAnimations animations;
        ASSERT_NE(loadPage(state(u"c1"_s, rows)), nullptr);
        ASSERT_EQ(shown(u"workSummaryGroup"_s).size(), 1);
        QQuickItem *group = shown(u"workSummaryGroup"_s).first();
        const qreal closed = group->height();
        const auto openness = [group] { return group->property("openness").toReal(); };
        for (const bool opening : {true, false}) {
            SCOPED_TRACE(opening ? "opening" : "closing");
            click(shown(u"workDurationHeader"_s).first());
            if (c.animated) {
                EXPECT_EQ(openness(), opening ? 0 : 1);
                animations.step(110);
                EXPECT_GT(openness(), 0);
                EXPECT_LT(openness(), 1);
                EXPECT_FALSE(shown(u"workTimeline"_s).isEmpty());
                animations.step(111);
            }
            EXPECT_EQ(openness(), opening ? 1 : 0);
            if (opening) // the timeline's rows are laid out in the next frame
                EXPECT_TRUE(osvara::test::waitFor([&] { return group->height() > closed + 12; }));
            else
                EXPECT_EQ(group->height(), closed);
            EXPECT_EQ(shown(u"workTimeline"_s).isEmpty(), !opening);
        }
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    }
}

// A context summary comes in once it has settled: at once when it arrives settled, when its
// streaming ends otherwise, never under reduced motion. It fades in over 180 ms and rises from
// 3.5 % of its height over 220 ms.
TEST_F(ChatTimelineViewTest, AContextSummaryComesInOnceSettled)
{
    struct Case {
        const char *name;
        bool reduced;
        bool streaming;
    };
    const Case cases[] = {
        {"settled", false, false},
        {"streaming", false, true},
        {"settled, reduced motion", true, false},
        {"streaming, reduced motion", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SteppedAnimations animations;
        QQuickItem *bubble =
            load("import QtQuick\nimport Osvara.Chat\nAIMessageBubble { width: 700 }",
                 {{u"controller"_s, QVariant::fromValue(static_cast<ChatControllerBase *>(&controller))},
                  {u"variant"_s, int(RenderItemVariant::Summary)},
                  {u"reducedMotion"_s, c.reduced},
                  {u"isStreaming"_s, c.streaming},
                  {u"text"_s, u"The user asked to fix the build."_s}},
                 {760, 240});
        ASSERT_NE(bubble, nullptr);
        ASSERT_EQ(shown(u"summaryCard"_s).size(), 1);
        QQuickItem *card = shown(u"summaryCard"_s).first();
        // How far the card stands below where the layout put it.
        const auto lift = [card, bubble] {
            return card->mapToItem(bubble, QPointF(0, 0)).y() -
                   card->parentItem()->mapToItem(bubble, card->position()).y();
        };
        if (c.streaming) {
            EXPECT_EQ(card->opacity(), 1); // drawn as it streams
            EXPECT_EQ(lift(), 0);
            bubble->setProperty("isStreaming", false);
        }
        if (!c.reduced) {
            animations.step(0); // the entry's first frame
            EXPECT_EQ(card->opacity(), 0);
            EXPECT_NEAR(lift(), 0.035 * card->height(), 0.01);
            animations.step(90);
            EXPECT_GT(card->opacity(), 0);
            EXPECT_LT(card->opacity(), 1);
            EXPECT_GT(lift(), 0);
            animations.step(100);
            EXPECT_EQ(card->opacity(), 1); // the fade ends at 180 ms
            EXPECT_GT(lift(), 0);          // the rise at 220 ms
            animations.step(40);
        }
        EXPECT_EQ(card->opacity(), 1);
        EXPECT_EQ(lift(), 0);
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    }
}

// The entry plays once per message: a bubble rebuilt for the same message (scrolled out of the
// list's cache and back) shows its card at rest, another message's card comes in again.
TEST_F(ChatTimelineViewTest, AContextSummaryComesInOncePerMessage)
{
    struct Case {
        const char *name;
        const char *messageId;
        bool plays;
    };
    const Case cases[] = {{"first showing", "s1", true},
                          {"rebuilt", "s1", false},
                          {"rebuilt again", "s1", false},
                          {"another message", "s2", true},
                          {"that one rebuilt", "s2", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SteppedAnimations animations;
        QQuickItem *bubble =
            load("import QtQuick\nimport Osvara.Chat\nAIMessageBubble { width: 700 }",
                 {{u"controller"_s, QVariant::fromValue(static_cast<ChatControllerBase *>(&controller))},
                  {u"variant"_s, int(RenderItemVariant::Summary)},
                  {u"messageId"_s, QString::fromUtf8(c.messageId)},
                  {u"text"_s, u"The user asked to fix the build."_s}},
                 {760, 240});
        ASSERT_NE(bubble, nullptr);
        ASSERT_EQ(shown(u"summaryCard"_s).size(), 1);
        QQuickItem *card = shown(u"summaryCard"_s).first();
        animations.step(0); // the entry's first frame
        EXPECT_EQ(card->opacity(), c.plays ? 0 : 1);
        animations.step(240);
        EXPECT_EQ(card->opacity(), 1);
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    }
}

TEST_F(ChatTimelineViewTest, AThinkingRowOpensToItsText)
{
    QQuickItem *bubble =
        load("import QtQuick\nimport Osvara.Chat\nAIMessageBubble { width: 700 }",
             {{u"controller"_s, QVariant::fromValue(static_cast<ChatControllerBase *>(&controller))},
              {u"variant"_s, int(RenderItemVariant::Thinking)},
              {u"title"_s, u"Comparing the two fares"_s},
              {u"text"_s, u"Comparing the two fares.\n\n- train: 40\n- bus: 25"_s}},
             {760, 240});
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(shown(u"thinkingText"_s).isEmpty());
    click(shown(u"thinkingRow"_s).first());
    ASSERT_TRUE(osvara::test::waitFor([&] { return !shown(u"thinkingText"_s).isEmpty(); }));
    EXPECT_EQ(textOf(u"thinkingText"_s), u"Comparing the two fares.\n\n- train: 40\n- bus: 25"_s);
    save(u"thinking_open.png"_s);
}

} // namespace
