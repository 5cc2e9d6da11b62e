// The chat page around a turn over a stand-in controller on a fixed clock: the working indicator,
// approval banners counting down and expiring, scheduled-result cards (blocked, failed,
// unreadable), the user's bubbles (folded text, a mention, failure notes, "Not sent") and the
// message actions with their delete confirmation. Each case loads without QML warnings and saves
// a picture.
#include "core/json/json_text.h"
#include "fake_chat_controller.h"
#include "fake_chat_page_services.h"
#include "fake_scheduler.h"
#include "feature/chat/controller/timeline/typing_indicator_text.h"
#include "qml_test.h"
#include "wait.h"

#include <QDir>
#include <QTest>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

// Row times are offsets from this base. The fixture's clock starts a little over 15 seconds after
// it, so rows placed at seconds 1 to 4 lie in the past.
constexpr qint64 kTurnBase = 1'760'000'000; // seconds
// The run's JSON follows this marker in the message text. The fixtures put it both after a line of
// prose and at the very start.
const QString marker = u"OSVARA_TASK_RESULT_JSON:"_s;

// ChatDateTime counts microseconds, so the second is scaled by a million: turnAt(1) holds
// 1'760'000'001'000'000.
ChatDateTime turnAt(qint64 second)
{
    return ChatDateTime{(kTurnBase + second) * 1'000'000, true};
}

// Builds a plain text row in conversation "c1", the id that state() and approval() also use. Both
// timestamps are equal, so the row reads as never edited.
ChatMessage turnRow(const QString &id, qint64 second, const QString &text,
                    MessageSender sender = MessageSender::agent)
{
    ChatMessage m;
    m.id = id;
    m.conversationId = u"c1"_s;
    m.sender = sender;
    m.type = MessageType::text;
    m.createdAt = turnAt(second);
    m.updatedAt = turnAt(second);
    m.content.text = text;
    return m;
}

ChatMessage turnUser(const QString &id, qint64 second, const QString &text)
{
    return turnRow(id, second, text, MessageSender::user);
}

// Text that fails to parse, or parses to something other than a map, gives an empty object. A typo
// in a fixture's literal therefore shows up as missing metadata in a later check, not as an error
// here.
osvara::core::JsonObject jsonObject(const QString &json)
{
    const auto value = osvara::core::JsonText::parse(json.toUtf8());
    return value && value.value().isMap() ? value.value().toMap() : osvara::core::JsonObject();
}

// Holds the fake clock, the fake controller and the lists that record what the page asked for. A
// test builds a state, loads the page with it, drives it by clicks and clock steps, then reads
// items back by object name.
class ChatTurnViewTest : public osvara::test::QmlTest {
protected:
    void SetUp() override
    {
        osvara::test::QmlTest::SetUp();
        // 47 ms past the second puts the clock's microseconds at 4 modulo 69: the verbs start at
        // "Brewing".
        clock = std::make_unique<osvara::test::FakeScheduler>((kTurnBase + 15) * 1000 + 47);
        // The clock must exist by now, because pageServices() hands out its raw pointer.
        controller.page()->setServices(pageServices());
    }
    // The services point into this fixture and the callbacks capture it, so they are valid only
    // while the fixture lives. Success and error messages both land in toasts, so tests tell them
    // apart by their wording.
    ChatPageServices pageServices()
    {
        ChatPageServices services;
        services.scheduler = clock.get();
        services.reducedMotion = true;
        services.replyContext = &controller.replyContext;
        services.openRunReport = [this](const ScheduledTaskRun &run) { viewed << run.runId; };
        services.copyText = [this](const QString &t) { copied << t; };
        services.showSuccess = [this](const QString &t) { toasts << t; };
        services.showError = [this](const QString &t) { toasts << t; };
        return services;
    }

    // Derives the flags from the arguments: hasMessages follows the rows, and turnActive and busy
    // rise and fall together. A state made here has no activity label and no approvals until the
    // test adds them.
    static ChatUiState state(const QList<ChatMessage> &rows, bool turnActive = false)
    {
        ChatUiState ui;
        ui.active = true;
        ui.connected = true;
        ui.conversationId = u"c1"_s;
        ui.messages = rows;
        ui.hasMessages = !rows.isEmpty();
        ui.turnActive = turnActive;
        ui.busy = turnActive;
        return ui;
    }
    // The expiry is relative to the fake clock, in milliseconds, then scaled to microseconds.
    // 42'000 expires 42 seconds from now, and -1'000 makes an approval that ran out one second
    // ago.
    PendingApproval approval(const QString &id, qint64 inMs, const QString &summary) const
    {
        return PendingApproval{id,
                               summary,
                               u"c1"_s,
                               ChatDateTime{clock->nowMicroseconds(), true},
                               ChatDateTime{(clock->nowMilliseconds() + inMs) * 1000, true},
                               false};
    }

    // The state is published before the page is created, so the page starts out with it rather
    // than receiving it as a change. The cast makes the QVariant carry the base class pointer
    // instead of the fake's own type.
    QQuickItem *loadPage(const ChatUiState &ui, QSize size = {1280, 800})
    {
        controller.publish(ui);
        QQuickItem *root = load(
            "import QtQuick\nimport Osvara.Chat\nChatPage {}",
            {{u"controller"_s, QVariant::fromValue(static_cast<ChatControllerBase *>(&controller))}}, size);
        settle();
        return root;
    }
    // Alternates Qt's event loop with the fake scheduler, so that work one of them queues for the
    // other gets its turn within a few rounds. Advancing by 0 leaves the time where it was, which
    // keeps countdowns at exact values.
    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            clock->advance(0);
        }
    }
    // isVisible() is also false when a parent is hidden, so items inside a closed section are left
    // out. Zero opacity or zero height does not exclude an item.
    QList<QQuickItem *> shown(const QString &objectName)
    {
        QList<QQuickItem *> out;
        for (QQuickItem *item : all(objectName))
            if (item->isVisible())
                out << item;
        return out;
    }
    QStringList textsOf(const QString &objectName)
    {
        QStringList out;
        for (QQuickItem *item : shown(objectName))
            out << item->property("text").toString();
        return out;
    }
    // An empty result can mean that no such item is shown or that its text is empty. Tests that
    // must tell these apart check the size of shown() as well.
    QString textOf(const QString &objectName)
    {
        const QStringList texts = textsOf(objectName);
        return texts.isEmpty() ? QString() : texts.first();
    }
    // Clicks the item's centre in the window, so whatever lies on top at that point receives the
    // event. The assertion leaves only this helper when the item is null; the calling test carries
    // on.
    void click(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton)
    {
        ASSERT_NE(item, nullptr);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window(), button, {}, centre.toPoint());
    }
    // Besides writing the picture, this fails the test if any QML warning has been gathered so
    // far. The folder is relative to the working directory.
    void save(const QString &name)
    {
        QDir().mkpath(u"chat_fixtures"_s);
        EXPECT_TRUE(screenshot(u"chat_fixtures/"_s + name));
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    }

    // Declared before the controller and so destroyed after it, since the services given to the
    // controller's page keep a raw pointer to this clock.
    std::unique_ptr<osvara::test::FakeScheduler> clock;
    osvara::test::FakeChatController controller;
    // Run ids whose report was opened, texts copied, and toast messages, each in the order the
    // page asked for them.
    QStringList viewed, copied, toasts;
};

TEST_F(ChatTurnViewTest, TheWorkingIndicatorJoinsVerbAndHint)
{
    ChatUiState ui = state({turnUser(u"u1"_s, 1, u"Find the cheapest flight to Lisbon"_s)}, true);
    ui.activityLabel = u"Searching the web..."_s;
    ASSERT_NE(loadPage(ui), nullptr);
    // The hint's own trailing dots are dropped: "Searching the web..." follows the verb as
    // "Searching the web".
    EXPECT_EQ(textOf(u"typingLabel"_s), u"Brewing... Searching the web"_s);
    // Above the composer, in the reading column.
    ASSERT_EQ(shown(u"typingLabel"_s).size(), 1);
    QQuickItem *indicator = shown(u"typingLabel"_s).first();
    const QPointF place = indicator->mapToScene(QPointF(0, 0));
    // 400 is half the height of the default 1280 by 800 window, so the indicator has to sit in the
    // lower half.
    EXPECT_GT(place.y(), 400) << place.x() << "," << place.y();
    EXPECT_GE(place.x(), 160);
    save(u"typing_indicator.png"_s);
    // Four seconds on the fake clock bring the next verb, while the hint stays as it was.
    clock->advance(4000);
    settle();
    EXPECT_EQ(textOf(u"typingLabel"_s), u"Calculating... Searching the web"_s);
    // The same rows with the turn over. The fresh state also carries no activity label.
    controller.publish(state(ui.messages.toList(), false));
    settle();
    EXPECT_TRUE(shown(u"typingLabel"_s).isEmpty());
    // The outer item stays visible after the turn ends and only its label goes. Its height has to
    // fall to zero so that it leaves no gap.
    QQuickItem *hidden = shown(u"typingIndicator"_s).first();
    EXPECT_TRUE(osvara::test::waitFor([&] { return hidden->height() == 0; })); // after the next layout pass
}

TEST_F(ChatTurnViewTest, ApprovalBannersCountDownAndExpire)
{
    ChatUiState ui = state({turnUser(u"u1"_s, 1, u"Run the tests"_s)}, true);
    // Two live approvals and one that has already run out. The "exec:" prefix marks a command and
    // selects a different sentence.
    ui.approvals = {approval(u"a1"_s, 42'000, u"exec: npm test"_s),
                    approval(u"a2"_s, 42'000, u"Send the weekly report to the team"_s),
                    approval(u"a3"_s, -1'000, u"exec: rm -rf build"_s)};
    ASSERT_NE(loadPage(ui, {1280, 900}), nullptr);
    // For "exec: npm test" the prefix is cut and the command sentence is used; other summaries
    // follow "Approval needed:". The expired a3 has no sentence at all, which is why two entries
    // are expected.
    EXPECT_EQ(textsOf(u"approvalSentence"_s),
              (QStringList{u"I need your approval to run this command: npm test"_s,
                           u"Approval needed: Send the weekly report to the team"_s}));
    EXPECT_EQ(textsOf(u"approvalCountdown"_s), (QStringList{u"Expires in 42s"_s, u"Expires in 42s"_s}));
    EXPECT_EQ(shown(u"approvalAllow"_s).size(), 2);
    EXPECT_EQ(textOf(u"approvalAlwaysAllow"_s), u"Always allow"_s);
    EXPECT_EQ(textOf(u"approvalDecline"_s), u"Decline"_s);
    EXPECT_EQ(textsOf(u"approvalExpired"_s), QStringList{u"Approval expired"_s});
    // Two banners in a row at their normal height: a sentence, the countdown and the buttons.
    const QList<QQuickItem *> banners = {shown(u"approval-a1"_s).value(0), shown(u"approval-a2"_s).value(0)};
    // value(0) gives a null pointer for an empty list, so a missing banner stops the test here,
    // before the loop reads its height.
    ASSERT_TRUE(banners[0] && banners[1]);
    for (QQuickItem *banner : banners) {
        EXPECT_GT(banner->height(), 90);
        EXPECT_LT(banner->height(), 140) << banner->objectName().toStdString();
    }
    EXPECT_DOUBLE_EQ(banners[1]->height(), banners[0]->height());
    save(u"approval_banners.png"_s);
    click(shown(u"approvalAlwaysAllow"_s).first());
    // Comparing the whole list also proves that a3 has not been dismissed yet. The fake records
    // the decision without removing a1, so both countdowns still run below.
    EXPECT_EQ(controller.actions, QStringList{u"resolve:a1|allow-always"_s});
    clock->advance(1000);
    settle();
    // 42'000 ms less the 1'000 ms just advanced leaves 41 seconds on both banners.
    EXPECT_EQ(textsOf(u"approvalCountdown"_s), (QStringList{u"Expires in 41s"_s, u"Expires in 41s"_s}));
    clock->advance(200);
    settle();
    // By 1'200 ms after loading, the page has dismissed the expired approval by itself, naming the
    // approval and its conversation.
    EXPECT_EQ(controller.actions.last(), u"dismiss:a3|c1"_s);
}

TEST_F(ChatTurnViewTest, ABlockedResultAsksForOneDetail)
{
    // Adjacent raw literals join into one string, so the comma ending the first piece belongs to
    // the JSON. The third row breaks off after "status" and cannot be parsed.
    const QList<ChatMessage> rows = {
        turnRow(
            u"s1"_s, 1,
            u"Weather check finished\n"_s + marker +
                uR"({"status":"blocked","blockerKind":"input_required","question":"Which city should I check?",)"
                uR"("summary":"## Needs a city","taskId":"t1","runId":"r1","title":"Morning weather"})"_s),
        turnRow(
            u"s2"_s, 2,
            marker +
                uR"({"status":"failed","title":"Invoice sync","summary":"The accounting service refused the token.",)"
                uR"("runId":"r2","reportMarkdown":"# Invoice sync\n\nThe token **expired**."})"_s),
        turnRow(u"s3"_s, 3, marker + u"{\"status\":"_s)};
    ASSERT_NE(loadPage(state(rows), {1280, 900}), nullptr);
    // The blocked card has a fixed heading in place of its title "Morning weather"; the failed
    // card shows its own title.
    EXPECT_EQ(textsOf(u"scheduledTitle"_s), (QStringList{u"Osvara needs one detail"_s, u"Invoice sync"_s}));
    // A blocked run shows its question rather than its summary, and a failed one shows its summary
    // rather than the report's markdown.
    EXPECT_EQ(textsOf(u"scheduledBody"_s),
              (QStringList{u"Which city should I check?"_s, u"The accounting service refused the token."_s}));
    // Only the run waiting for input can be answered. Both cards offer a report, though only the
    // failed run carries reportMarkdown.
    EXPECT_EQ(shown(u"scheduledReply"_s).size(), 1);
    EXPECT_EQ(shown(u"scheduledReadReport"_s).size(), 2);
    // A blocked run and a failed one wear their own colours.
    const QList<QQuickItem *> cards = shown(u"scheduledResultCard"_s);
    ASSERT_EQ(cards.size(), 2);
    const QColor blocked = cards.at(0)->property("statusColor").value<QColor>();
    const QColor failed = cards.at(1)->property("statusColor").value<QColor>();
    // A missing property would read as an invalid colour, which differs from a valid one and would
    // let the next check pass for the wrong reason.
    EXPECT_TRUE(blocked.isValid() && failed.isValid());
    EXPECT_NE(blocked, failed);
    // The third row's JSON is broken: the fallback sentence.
    EXPECT_EQ(textOf(u"answerText"_s),
              u"The scheduled task finished. Open Scheduled Tasks to view its result."_s);
    save(u"scheduled_results.png"_s);

    click(shown(u"scheduledReply"_s).first());
    // Reply opens no report; it fills the shared reply context with the run id and the title that
    // the card's heading left out.
    ASSERT_TRUE(controller.replyContext.context());
    EXPECT_EQ(controller.replyContext.context()->scheduledRunId, u"r1"_s);
    EXPECT_EQ(controller.replyContext.context()->taskName, u"Morning weather"_s);

    // This clicks the middle of the failed card, not its report button. The exact list below also
    // shows that Reply opened no report.
    click(shown(u"scheduledResultCard"_s).at(1));
    ASSERT_TRUE(osvara::test::waitFor([&] { return !viewed.isEmpty(); }));
    EXPECT_EQ(viewed, QStringList{u"r2"_s}); // the run report opens on that run
}

TEST_F(ChatTurnViewTest, AnUnreadableResultShowsTheFallbackSentence)
{
    // The broken result is the only row here, so the sentence cannot come from another message.
    ASSERT_NE(loadPage(state({turnRow(u"s3"_s, 3, marker + u"{\"status\":"_s)})), nullptr);
    ASSERT_EQ(shown(u"answerText"_s).size(), 1);
    EXPECT_EQ(shown(u"answerText"_s).first()->property("text").toString(),
              u"The scheduled task finished. Open Scheduled Tasks to view its result."_s);
    save(u"scheduled_unreadable.png"_s);
}

TEST_F(ChatTurnViewTest, UserBubblesFoldMentionAndNote)
{
    QString longText;
    for (int i = 1; i <= 14; ++i)
        longText += u"Line "_s + QString::number(i) + u" of the release notes for the team\n"_s;
    // The mention is written with the packId, "web-search", which the metadata ties to the display
    // name "Web Search".
    ChatMessage mention = turnUser(u"u2"_s, 2, u"Ask @web-search for the cheapest flight"_s);
    mention.content.metadata =
        jsonObject(uR"({"selectedMiniapps":[{"packId":"web-search","name":"Web Search"}]})"_s);
    ChatMessage failedFile = turnUser(u"u3"_s, 3, u"Here is the report"_s);
    failedFile.content.metadata = jsonObject(
        uR"({"attachmentProcessing":[{"status":"failed","fileName":"report.pdf","reason":"virus_scan_failed"}]})"_s);
    ChatMessage notSent = turnUser(u"u4"_s, 4, u"Are you there?"_s);
    // A failed send is separate from a failed attachment: u3 keeps its normal status and gets only
    // the file note, so exactly one "Not sent" is expected.
    notSent.status = MessageStatus::failed;
    // Trimming drops the last newline, leaving exactly 14 lines. It is the only text long enough
    // to fold, hence a single expansion control.
    ASSERT_NE(loadPage(state({turnUser(u"u1"_s, 1, longText.trimmed()), mention, failedFile, notSent}),
                       {1280, 1000}),
              nullptr);
    EXPECT_EQ(textsOf(u"userExpansion"_s).size(), 1);
    ASSERT_EQ(shown(u"userExpansion"_s).size(), 1);
    ASSERT_EQ(shown(u"userMentionText"_s).size(), 1);
    EXPECT_EQ(textOf(u"userFailureNotes"_s), u"report.pdf could not be processed (virus_scan_failed)."_s);
    EXPECT_EQ(shown(u"notSent"_s).size(), 1);
    save(u"user_bubbles.png"_s);
    // The same item is kept across the click, so the two heights compare one bubble before and
    // after unfolding.
    QQuickItem *folded = shown(u"userPlainText"_s).first();
    const qreal foldedHeight = folded->height();
    click(shown(u"userExpansion"_s).first());
    settle();
    EXPECT_GT(folded->height(), foldedHeight);
}

TEST_F(ChatTurnViewTest, TheBubbleShowsTheChipOfEachMentionedAgentAndATapOpensIt)
{
    QStringList opened;
    ChatPageServices services = pageServices();
    // Records the route and the packId from the argument map as one string. The lambda refers to
    // the local list, which must outlive the clicks made in this test.
    services.navigate = [&](const QString &route, const QVariant &argument) {
        opened << route + u" "_s + argument.toMap().value(u"packId"_s).toString();
    };
    controller.page()->setServices(services);
    // "@Research_Assistant" differs from the packId in case and in its underscore, yet must match
    // it. One selected agent therefore yields two chips.
    ChatMessage mention =
        turnUser(u"u1"_s, 1, u"Ask @research-assistant and @nobody, then @Research_Assistant again"_s);
    mention.content.metadata = jsonObject(
        uR"({"selectedMiniapps":[{"packId":"research-assistant","name":"Research Assistant"}]})"_s);
    ASSERT_NE(loadPage(state({mention})), nullptr);
    const QList<QQuickItem *> text = shown(u"userMentionText"_s);
    ASSERT_EQ(text.size(), 1);
    // Chips with the same object name may stand elsewhere on the page, so only those inside this
    // bubble's text are kept.
    QList<QQuickItem *> chips;
    for (QQuickItem *chip : shown(u"miniAppInlineMention"_s))
        if (text.first()->isAncestorOf(chip))
            chips << chip;
    // Both mentions of the agent are chips; "@nobody" names no selected agent and stays text.
    ASSERT_EQ(chips.size(), 2);
    for (QQuickItem *chip : chips) {
        EXPECT_EQ(chip->property("name").toString(), u"Research Assistant"_s);
        EXPECT_GT(chip->width(), 60);
        EXPECT_LE(chip->width(), 180);
    }
    // The chips stand in the text's flow, one after the other, inside the bubble.
    EXPECT_TRUE(chips.at(1)->y() > chips.at(0)->y() ||
                chips.at(1)->x() > chips.at(0)->x() + chips.at(0)->width());
    // Both rectangles are mapped to the scene before comparing, because a chip's own position is
    // relative to its parent.
    const QRectF bounds =
        text.first()->mapRectToScene(QRectF(0, 0, text.first()->width(), text.first()->height()));
    for (QQuickItem *chip : chips)
        EXPECT_TRUE(bounds.contains(chip->mapRectToScene(QRectF(0, 0, chip->width(), chip->height()))));
    save(u"user_mention_chips.png"_s);
    click(chips.first());
    ASSERT_TRUE(osvara::test::waitFor([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringList{u"/service-detail research-assistant"_s});
}

TEST_F(ChatTurnViewTest, TheActionsOpenOverTheBubbleAndDeleteAsksFirst)
{
    ASSERT_NE(
        loadPage(state({turnUser(u"u1"_s, 1, u"Please summarise the quarterly numbers for the board"_s)})),
        nullptr);
    // A right click on the bubble opens the actions.
    click(shown(u"userBubble"_s).first(), Qt::RightButton);
    ASSERT_TRUE(osvara::test::waitFor([&] { return !shown(u"messageActions"_s).isEmpty(); }));
    EXPECT_EQ(textOf(u"messagePreviewText"_s), u"Please summarise the quarterly numbers for the board"_s);
    EXPECT_FALSE(textOf(u"messagePreviewTime"_s).isEmpty());
    EXPECT_EQ(shown(u"messageActionsScrim"_s).first()->opacity(), 0.58);
    save(u"message_actions.png"_s);
    click(shown(u"actionDelete"_s).first());
    ASSERT_TRUE(osvara::test::waitFor([&] { return !shown(u"deleteTitle"_s).isEmpty(); }));
    EXPECT_EQ(textOf(u"deleteTitle"_s), u"Delete message?"_s);
    save(u"delete_confirm.png"_s);
    click(shown(u"deleteConfirm"_s).first());
    // The fake leaves the delete request pending. Waiting for the recorded action ensures there is
    // a request to resolve on the next line.
    ASSERT_TRUE(osvara::test::waitFor([&] { return controller.actions.contains(u"delete:u1"_s); }));
    // The request completes with the value false, not with an exception. The page must treat that
    // as a failure too: the actions close and the error toast appears.
    controller.deletes.first().resolve(core::Expected<bool, core::QentAppException>(false));
    ASSERT_TRUE(osvara::test::waitFor([&] { return shown(u"messageActions"_s).isEmpty(); }));
    EXPECT_EQ(toasts, QStringList{u"Unable to delete message"_s});
}

TEST_F(ChatTurnViewTest, CopyPutsTheTextOnTheClipboard)
{
    ASSERT_NE(loadPage(state({turnUser(u"u1"_s, 1, u"Copy me"_s)})), nullptr);
    click(shown(u"userBubble"_s).first(), Qt::RightButton);
    ASSERT_TRUE(osvara::test::waitFor([&] { return !shown(u"actionCopy"_s).isEmpty(); }));
    click(shown(u"actionCopy"_s).first());
    // Closing the actions marks the end of the copy, so the lists are read only after that.
    // copyText is a recorder here and leaves the system clipboard alone.
    ASSERT_TRUE(osvara::test::waitFor([&] { return shown(u"messageActions"_s).isEmpty(); }));
    EXPECT_EQ(copied, QStringList{u"Copy me"_s});
    EXPECT_EQ(toasts, QStringList{u"Message copied"_s});
}

} // namespace
