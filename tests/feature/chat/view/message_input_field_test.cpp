// The composer's view over the real composer controller on fakes: what it shows in each state
// (the hint and the speak button, send, stop and "Stopping…", the reply banner, the chips of each
// upload stage, the drop line, a recording's clock, the dictation's error lines with their
// action), that the field keeps the keyboard after a send, without a QML warning, with a picture
// of each for a person to look at.
#include "fake_composer_ports.h"
#include "fake_scheduler.h"
#include "feature/chat/controller/composer/chat_composer_controller.h"
#include "feature/chat/controller/scheduled_reply_context_provider.h"
#include "feature/chat/controller/workspace_slots.h"
#include "feature/chat/view/glowing_border.h"
#include "qml_test.h"
#include "wait.h"

#include <QDir>
#include <QFile>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QTest>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

// Every item at or below `from` in the visual tree.
QList<QQuickItem *> everyFieldItem(QQuickItem *from)
{
    // Items come out parent first, then each child's subtree in childItems() order. A null start
    // gives an empty list, so callers can pass contentItem() without a check.
    QList<QQuickItem *> out;
    if (!from)
        return out;
    out << from;
    for (QQuickItem *child : from->childItems())
        out << everyFieldItem(child);
    return out;
}

// Each test gets a real ChatComposerController wired to the fakes below, and most then call
// loadField() to put the view over it. Tests drive the controller or the fakes and read the result
// back from the QML items, so a failure can lie in either the controller or the view.
class MessageInputFieldTest : public osvara::test::QmlTest {
protected:
    void SetUp() override
    {
        QmlTest::SetUp();
        ChatComposerController::Services s;
        s.chat = &chat;
        s.uploader = &uploads;
        s.clipboard = &clipboard;
        s.workspace = &workspace;
        s.replyContext = &replyContext;
        s.scheduler = &clock;
        s.haptics = &haptics;
        s.recorder = &recorder;
        s.permission = &permission;
        // Whatever it is asked to transcribe, the call gets the future of the one promise held by
        // the fixture, so a transcription stays pending until the test resolves it.
        s.transcribe = [this](const QString &, const QString &) { return transcription.future(); };
        s.showError = [this](const QString &m) { errors << m; };
        // The notice counts as already seen, so the dictation tests need no step for it.
        s.privacyNoticeSeen = [] { return true; };
        s.temporaryDirectory = [this] { return dir.path(); };
        composer = std::make_unique<ChatComposerController>(s);
    }
    void TearDown() override
    {
        // The loaded scene was handed a raw pointer to the composer, so the base teardown runs
        // first and the controller is destroyed only afterwards. Swapping the two could leave live
        // bindings reading a deleted object.
        QmlTest::TearDown();
        composer.reset();
    }

    QQuickItem *loadField()
    {
        // composerObject is a required property, so the scene loads only with a value for it in
        // the map. The field is anchored on three sides without a top, which leaves its height to
        // its own content and lets banners and chips grow it upwards within the 300 px window.
        return load(
            "import QtQuick\nimport Osvara.Chat\nimport Osvara.Chat.Controller\n"
            "Rectangle {\n  id: root\n  required property ChatComposerController composerObject\n"
            "  color: \"#111216\"\n"
            "  MessageInputField {\n    objectName: \"field\"\n    anchors.bottom: parent.bottom\n"
            "    anchors.left: parent.left\n    anchors.right: parent.right\n    anchors.margins: 14\n"
            "    composer: root.composerObject\n  }\n}",
            {{u"composerObject"_s, QVariant::fromValue(composer.get())}}, {760, 300});
    }
    QString file(const QString &name, qint64 size = 4)
    {
        // Writes a file of `size` bytes into the temporary directory and returns its full path;
        // the file is closed when `f` goes out of scope. If it can't be opened the path is still
        // returned, but nothing exists there.
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray(size, 'x'));
        return f.fileName();
    }
    // The texts of the visible Text items and the labels of the visible buttons.
    QStringList shownTexts()
    {
        QStringList texts;
        for (QQuickItem *item : everyFieldItem(window().contentItem())) {
            // isVisible() is the effective value, so an item under a hidden parent is skipped too.
            // Opacity and clipping are not considered.
            if (!item->isVisible())
                continue;
            if (item->inherits("QQuickText") || item->inherits("QQuickAbstractButton"))
                texts << item->property("text").toString();
            // A button adds two entries, its text and its label, because tests look up icon
            // buttons by label. A property the item lacks adds an empty string, which does no harm
            // to the exact comparison in isShown().
            if (item->inherits("QQuickAbstractButton"))
                texts << item->property("label").toString();
        }
        return texts;
    }
    bool isShown(const QString &text)
    {
        // The list is gathered afresh on each try, so text that appears only after bindings or
        // queued events have run is still found. The whole string must match, not a part of it.
        return osvara::test::waitFor([&] {
            for (const QString &t : shownTexts())
                if (t == text)
                    return true;
            return false;
        });
    }
    QQuickItem *visibleItem(const QString &name)
    {
        // Several items can carry the same object name, such as one per chip, and hidden ones stay
        // in the tree; the first visible one wins. The result is null when none is showing, so
        // assert on it before using it.
        for (QQuickItem *item : all(name))
            if (item->isVisible())
                return item;
        return nullptr;
    }
    void shoot(const QString &name)
    {
        // Lets queued events run first so the picture has the state just set. A failed grab is
        // reported by the EXPECT below, but the test goes on.
        QCoreApplication::processEvents();
        EXPECT_TRUE(screenshot(u"composer_"_s + name + u".png"_s));
    }

    QTemporaryDir dir;
    osvara::test::FakeScheduler clock;
    osvara::test::FakeComposerChat chat;
    osvara::test::FakeComposerUploader uploads;
    osvara::test::FakeComposerClipboard clipboard;
    osvara::test::FakeAudioRecorder recorder;
    osvara::test::FakeMicrophonePermission permission;
    osvara::test::RecordingHaptics haptics;
    WorkspaceSlots workspace;
    ScheduledReplyContextProvider replyContext;
    // Resolved by a test to end a dictation's transcription; left alone, the controller stays in
    // its Transcribing phase.
    core::Promise<RestResult> transcription;
    QStringList errors;
    // Declared last so that it is destroyed first: it holds pointers to the fakes, the workspace
    // and the reply context above.
    std::unique_ptr<ChatComposerController> composer;
};

TEST_F(MessageInputFieldTest, AnEmptyComposerOffersToSpeak)
{
    ASSERT_NE(loadField(), nullptr);
    QQuickItem *input = find<QQuickItem>(u"messageInput"_s);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->property("placeholderText").toString(), u"Ask anything, or type @ for an agent"_s);
    ASSERT_NE(visibleItem(u"composer-speak-action"_s), nullptr);
    EXPECT_EQ(visibleItem(u"composer-speak-action"_s)->property("label").toString(), u"Speak message"_s);
    shoot(u"idle"_s);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// Focus gives the card its accent shadow and the turning ring; without focus it has neither.
TEST_F(MessageInputFieldTest, TheFocusedComposerGlows)
{
    ASSERT_NE(loadField(), nullptr);
    // Without focus the shadow items do not exist at all, rather than being hidden, while the glow
    // item exists and is merely inactive. That is why one is checked by count and the other by
    // property.
    EXPECT_TRUE(all(u"composerShadow"_s).isEmpty());
    EXPECT_FALSE(find<QQuickItem>(u"composerGlow"_s)->property("active").toBool());
    find<QQuickItem>(u"messageInput"_s)->forceActiveFocus();
    // The shadow is made of three stacked items that share one name, and it appears some time
    // after the focus change, hence the wait.
    ASSERT_TRUE(osvara::test::waitFor([&] { return all(u"composerShadow"_s).size() == 3; }));
    EXPECT_TRUE(find<QQuickItem>(u"composerGlow"_s)->property("active").toBool());
    shoot(u"focused"_s);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(MessageInputFieldTest, TypingShowsSendAndTheAssistantsWorkShowsStop)
{
    ASSERT_NE(loadField(), nullptr);
    QQuickItem *input = find<QQuickItem>(u"messageInput"_s);
    input->forceActiveFocus();
    // Setting the property skips key handling, but the field must still pass the text on. The next
    // line checks the controller with no wait, so that hand-over has to be synchronous.
    input->setProperty("text", u"Compare train and bus fares"_s);
    EXPECT_EQ(composer->state().text, u"Compare train and bus fares"_s); // the field reports its text
    ASSERT_TRUE(osvara::test::waitFor([&] { return visibleItem(u"composer-send-action"_s) != nullptr; }));
    EXPECT_TRUE(composer->state().focused);
    shoot(u"send"_s);

    chat.open = u"conv-1"_s;
    chat.processing = true;
    // Setting the fake's fields notifies nobody; this call makes the controller read the chat
    // again. It has to come after both assignments.
    composer->chatChanged();
    ASSERT_TRUE(osvara::test::waitFor([&] { return visibleItem(u"composer-stop-action"_s) != nullptr; }));
    EXPECT_EQ(visibleItem(u"composer-stop-action"_s)->property("label").toString(), u"Stop response"_s);
    shoot(u"stop"_s);
    // Emits the signal directly, with no mouse event, so neither the button's position nor its hit
    // area is tested here.
    QMetaObject::invokeMethod(visibleItem(u"composer-stop-action"_s), "clicked");
    EXPECT_EQ(chat.calls, QStringList{u"stop"_s});
    // The fake still says it is processing, so the same action stays in place and changes only its
    // label until the chat reports an end.
    EXPECT_EQ(visibleItem(u"composer-stop-action"_s)->property("label").toString(), u"Stopping…"_s);
    shoot(u"stopping"_s);
    EXPECT_FALSE(haptics.asked.isEmpty()); // the press ticked
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// Typed keys, Enter, then more typed keys while the answer runs and after the send is answered:
// the field keeps the keyboard throughout and holds only what came after the send.
TEST_F(MessageInputFieldTest, TheFieldKeepsTheKeyboardAfterASend)
{
    ASSERT_NE(loadField(), nullptr);
    QQuickItem *input = find<QQuickItem>(u"messageInput"_s);
    ASSERT_NE(input, nullptr);
    input->forceActiveFocus();
    const auto type = [&](const char *text) {
        // Each character goes to the window as a key press and release, and reaches whichever item
        // has the focus. Had the field lost the keyboard, the letters would be missing from its
        // text.
        for (const char *c = text; *c; ++c)
            QTest::keyClick(&window(), *c);
    };
    type("first");
    ASSERT_EQ(composer->state().text, u"first"_s);
    QTest::keyClick(&window(), Qt::Key_Return);
    ASSERT_EQ(chat.sends.size(), 1);
    EXPECT_EQ(chat.sends.at(0).text, u"first"_s);
    chat.processing = true;
    composer->chatChanged();
    // Typed while the send has no reply yet. Clearing the field when the reply arrives, instead of
    // at the send, would wipe these letters and leave only "ond".
    type("sec");
    chat.sends[0].reply.resolve({true, chat.open, u"temp-1"_s});
    // Gives whatever follows the resolved reply a chance to run before the last letters are typed.
    QCoreApplication::processEvents();
    type("ond");
    EXPECT_TRUE(input->hasActiveFocus());
    // "sec" from before the reply plus "ond" from after it; the sent "first" must be gone from
    // both the field and the controller.
    EXPECT_EQ(input->property("text").toString(), u"second"_s);
    EXPECT_EQ(composer->state().text, u"second"_s);
    EXPECT_TRUE(composer->state().focused);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(MessageInputFieldTest, TheReplyBannerNamesTheTaskAndCanBeClosed)
{
    ASSERT_NE(loadField(), nullptr);
    // The banner takes its name from the third value, the title, and not from the task or run id.
    replyContext.set(ScheduledReplyContext{u"task-1"_s, u"run-1"_s, u"Weekly report"_s, u"input_required"_s});
    ASSERT_TRUE(isShown(u"Replying to Weekly report"_s));
    shoot(u"reply"_s);
    QQuickItem *close = nullptr;
    for (QQuickItem *item : everyFieldItem(window().contentItem()))
        if (item->inherits("QQuickAbstractButton") &&
            item->property("label").toString() == u"Stop replying to scheduled task"_s)
            close = item;
    ASSERT_NE(close, nullptr);
    QMetaObject::invokeMethod(close, "clicked");
    // Closing must empty the shared provider itself, not just hide the banner, or the next message
    // would still count as a reply to the task.
    EXPECT_FALSE(replyContext.context().has_value());
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(MessageInputFieldTest, ChipsShowEachStageOfTheirUpload)
{
    ASSERT_NE(loadField(), nullptr);
    // The last file's size gives its chip text: 2,516,582 / 1,048,576 is 2.4, shown as "2.4 MB".
    // The others keep the default 4 bytes.
    const QString a = file(u"notes.pdf"_s), b = file(u"deck.pptx"_s), c = file(u"clip.mp4"_s),
                  d = file(u"sheet.xlsx"_s, 2'516'582);
    composer->attachPaths({a, b, c, d});
    // Uploads are indexed in the order the paths were attached, so 1 is deck.pptx. Its 46% is
    // reported before the stage changes to uploading, and the chip must keep that figure across
    // the change. Upload 0 is left untouched and stays at "Preparing 0%".
    uploads.uploads[1].progress(b, 0.46);
    uploads.uploads[1].stage(b, ChatUploadPhase::uploading, std::nullopt, std::nullopt);
    uploads.uploads[2].stage(c, ChatUploadPhase::finalizing, std::nullopt, std::nullopt);
    uploads.succeed(3);
    ASSERT_TRUE(isShown(u"Ready - 2.4 MB"_s));
    for (const QString &t : {u"Preparing 0%"_s, u"Uploading 46%"_s, u"Finalizing video…"_s})
        EXPECT_TRUE(isShown(t)) << t.toStdString();
    // Only the finalizing upload's bar runs without a measure.
    QList<bool> measureless;
    for (QQuickItem *bar : all(u"chipProgress"_s))
        if (bar->isVisible())
            measureless << bar->property("indeterminate").toBool();
    EXPECT_EQ(measureless.count(true), 1);
    EXPECT_GE(measureless.count(false), 1);
    // The message text is still empty, so the attachments alone are enough to replace the speak
    // button with send.
    EXPECT_EQ(visibleItem(u"composer-send-action"_s)->property("label").toString(), u"Send message"_s);
    shoot(u"chips"_s);

    // Fails the upload that was still preparing; its chip then shows the exception's own message
    // along with a way to retry.
    uploads.fail(0, ChatUploadException{u"The connection was lost."_s, true, {}});
    ASSERT_TRUE(isShown(u"The connection was lost."_s));
    EXPECT_TRUE(isShown(u"Retry upload"_s));
    shoot(u"chip_failed"_s);
    errors.clear();
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(MessageInputFieldTest, DraggingFilesShowsTheDropLine)
{
    ASSERT_NE(loadField(), nullptr);
    // Sets the controller's flag directly, so this covers what the view draws for a drag and not
    // the handling of real drag events.
    composer->setDragging(true);
    ASSERT_TRUE(isShown(u"Drop files to attach to this work"_s));
    shoot(u"drop"_s);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(MessageInputFieldTest, ARecordingShowsItsClockAndWaveform)
{
    ASSERT_NE(loadField(), nullptr);
    composer->startDictation();
    // Recording starts asynchronously, so levels and clock time are fed in only once the phase is
    // reached.
    ASSERT_TRUE(osvara::test::waitFor(
        [&] { return composer->state().dictationPhase == ComposerDictation::Recording; }));
    for (double db : {-40.0, -30.0, -20.0, -12.0, -25.0, -35.0, -18.0, -10.0})
        recorder.level(db);
    // Seven seconds pass on the fake scheduler without real waiting, which makes the clock read
    // exactly 00:07.
    clock.advance(7000);
    ASSERT_TRUE(isShown(u"00:07"_s));
    EXPECT_TRUE(isShown(u"Stop recording and transcribe"_s));
    EXPECT_TRUE(isShown(u"Transcribe and send recording"_s));
    // The text field gives way to the recording view but stays in the tree, so find() still
    // returns it.
    EXPECT_FALSE(find<QQuickItem>(u"messageInput"_s)->isVisible());
    shoot(u"recording"_s);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(MessageInputFieldTest, ARefusedMicrophoneOffersSettings)
{
    ASSERT_NE(loadField(), nullptr);
    // Must be set before startDictation(), which is when the refusal has to be met.
    permission.granted = false;
    composer->startDictation();
    ASSERT_TRUE(isShown(u"Allow microphone access in Settings to dictate."_s));
    EXPECT_TRUE(isShown(u"Settings"_s));
    // Both error actions exist in the tree, and only the one that fits the error is visible:
    // settings for a refusal here, retry for a lost connection in the next test.
    EXPECT_FALSE(find<QQuickItem>(u"dictationRetry"_s)->isVisible());
    shoot(u"permission"_s);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(MessageInputFieldTest, ALostConnectionOffersRetry)
{
    ASSERT_NE(loadField(), nullptr);
    composer->startDictation();
    ASSERT_TRUE(osvara::test::waitFor(
        [&] { return composer->state().dictationPhase == ComposerDictation::Recording; }));
    composer->finishDictation();
    // The unresolved transcription promise holds the controller in this phase until the error is
    // delivered below.
    ASSERT_TRUE(osvara::test::waitFor(
        [&] { return composer->state().dictationPhase == ComposerDictation::Transcribing; }));
    // A default-built exception, carrying no details, is what the view must present as a
    // connection problem.
    transcription.resolve(RestResult(core::unexpected(core::QentAppException{})));
    ASSERT_TRUE(isShown(u"Check your connection, then retry this recording."_s));
    EXPECT_TRUE(isShown(u"Retry"_s));
    EXPECT_FALSE(find<QQuickItem>(u"dictationSettings"_s)->isVisible());
    shoot(u"retry"_s);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// The ring's gradient runs clockwise from three o'clock and turns clockwise with its progress:
// with red, green, blue, yellow and red, green sits at six o'clock, and a quarter turn later at
// nine o'clock. An inactive ring draws nothing.
TEST_F(MessageInputFieldTest, TheGlowRingTurnsClockwise)
{
    // Five colours spread evenly put their stops at 0, 1/4, 1/2, 3/4 and 1 of the turn, and the
    // repeated red closes the seam at three o'clock. "lime" is full green; the colour named
    // "green" has a channel value of only 128 and would miss the 150 threshold below.
    QQuickItem *root = load("import QtQuick\nimport Osvara.Chat\nRectangle {\n  color: \"black\"\n"
                            "  GlowingBorder {\n    objectName: \"ring\"\n    anchors.fill: parent\n"
                            "    active: true\n    borderRadius: 18\n    strokeWidth: 10\n"
                            "    colors: [\"red\", \"lime\", \"blue\", \"yellow\", \"red\"]\n  }\n}",
                            {}, {200, 200});
    ASSERT_NE(root, nullptr);
    QQuickItem *ring = find<QQuickItem>(u"ring"_s);
    auto dominant = [&](QPoint at) {
        // Grabs the window anew on each call, so it sees the latest property changes. Yellow is
        // tested before red because it also has a high red channel, and the green and blue tests
        // demand low red for the same reason.
        const QColor c = window().grabWindow().pixelColor(at);
        if (c.green() > 150 && c.red() < 120)
            return u"green"_s;
        if (c.blue() > 150 && c.red() < 120)
            return u"blue"_s;
        if (c.red() > 150 && c.green() > 150)
            return u"yellow"_s;
        if (c.red() > 150)
            return u"red"_s;
        return u"none"_s;
    };
    // Each point lies 4 px inside its edge, within the 10 px stroke, at the middle of a side and
    // so away from the rounded corners.
    const QPoint right(196, 100), bottom(100, 196), left(4, 100), top(100, 4);
    EXPECT_EQ(dominant(bottom), u"green"_s);
    EXPECT_EQ(dominant(left), u"blue"_s);
    EXPECT_EQ(dominant(top), u"yellow"_s);
    screenshot(u"glow_ring.png"_s);
    ring->setProperty("progress", 0.25);
    QCoreApplication::processEvents();
    // A quarter turn moves each colour on by one side: green from bottom to left, blue from left
    // to top, yellow from top to right.
    EXPECT_EQ(dominant(left), u"green"_s);
    EXPECT_EQ(dominant(top), u"blue"_s);
    EXPECT_EQ(dominant(right), u"yellow"_s);
    screenshot(u"glow_ring_quarter.png"_s);
    ring->setProperty("active", false);
    QCoreApplication::processEvents();
    // Only the black background is left, with every channel under the thresholds.
    EXPECT_EQ(dominant(left), u"none"_s);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// The path is the centre line of the stroke, so it is inset by half the stroke width to keep the
// drawn ring inside the item.
TEST(GlowingBorderPath, TheCornersShrinkByHalfTheStroke)
{
    // With a stroke of 1.5 the inset is 0.75 on each side: 200 - 1.5 = 198.5 wide and 100 - 1.5 =
    // 98.5 high. The radius drops by the same amount, 18 - 0.75 = 17.25, which keeps the corner's
    // centre at (18, 18).
    const QPainterPath path = GlowingBorder::ringPath({200, 100}, 18, 1.5);
    EXPECT_EQ(path.boundingRect(), QRectF(0.75, 0.75, 198.5, 98.5));
    // a 17.25 px corner: the point 17.25 px in along the diagonal's axes lies inside, the corner itself not
    EXPECT_FALSE(path.contains(QPointF(3, 3)));
    // This is (18, 2), straight above the corner's centre where the arc meets the top edge at y =
    // 0.75, so it is inside. By contrast (3, 3) is about 21.2 px from that centre, beyond the
    // 17.25 px radius.
    EXPECT_TRUE(path.contains(QPointF(0.75 + 17.25, 2)));
    // A square corner would contain this point, as it lies just past the 0.75 inset; only the
    // rounding leaves it out.
    EXPECT_FALSE(GlowingBorder::ringPath({200, 100}, 18, 1.5).contains(QPointF(0.9, 0.9)));
}

} // namespace
