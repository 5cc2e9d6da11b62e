// The composer's field: the action button's table, the hint, the 1,200 ms typing emphasis on the
// injected clock, the key table, focus requests and the first-work draft of the workspace slots,
// and the light tick of every press.
#include "composer_harness.h"

using namespace Qt::StringLiterals;

namespace osvara::chat::test {
namespace {

// The five flags describe the situation the test sets up; the last three fields are what the
// button must then show.
struct ActionCase {
    const char *name;
    bool text;
    bool processing;
    bool stopping;
    bool uploading;
    bool failedAttachment;
    ComposerAction::Value action;
    const char *label;
    bool enabled;
};

class ComposerActionTest : public ComposerHarness, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(ComposerActionTest, TheFirstMatchingRowDecidesTheButton)
{
    const ActionCase &c = GetParam();
    chat.open = u"conv-1"_s;
    // The upload is never answered, so the attachment stays in the uploading state until the end
    // of the test.
    if (c.uploading)
        composer->attachPaths({writeFile(u"a.txt"_s)});
    if (c.failedAttachment) {
        composer->attachPaths({writeFile(u"b.txt"_s)});
        // The index of the upload just started, which also holds if the uploading flag has put
        // another one before it.
        uploads.fail(int(uploads.uploads.size()) - 1, ChatUploadException{u"Upload failed"_s, true, {}});
        settle();
    }
    if (c.text)
        type(u"hello"_s);
    chat.processing = c.processing;
    // Setting the field on the chat tells the composer nothing by itself; this call makes it look
    // again. It must come before stop(), which needs a running response to stop.
    composer->chatChanged();
    if (c.stopping)
        composer->stop();
    EXPECT_EQ(state().action, c.action);
    EXPECT_EQ(state().actionLabel, QString::fromUtf8(c.label));
    EXPECT_EQ(state().actionEnabled, c.enabled);
}

// The rows show which condition wins when several hold: a running response shows Stop even with
// text in the field, and an unfinished upload disables Send even though there is text. A disabled
// Send keeps the label "Send message"; only its enabled flag changes.
INSTANTIATE_TEST_SUITE_P(Rows, ComposerActionTest,
                         ::testing::Values(ActionCase{"empty", false, false, false, false, false,
                                                      ComposerAction::Speak, "Speak message", true},
                                           ActionCase{"text", true, false, false, false, false,
                                                      ComposerAction::Send, "Send message", true},
                                           ActionCase{"processingEmpty", false, true, false, false, false,
                                                      ComposerAction::Stop, "Stop response", true},
                                           ActionCase{"processingWithText", true, true, false, false, false,
                                                      ComposerAction::Stop, "Stop response", true},
                                           ActionCase{"stopping", false, true, true, false, false,
                                                      ComposerAction::Stopping, "Stopping…", false},
                                           ActionCase{"uploading", true, false, false, true, false,
                                                      ComposerAction::SendDisabled, "Send message", false},
                                           ActionCase{"onlyFailed", false, false, false, false, true,
                                                      ComposerAction::SendDisabled, "Send message", false}),
                         [](const auto &p) { return std::string(p.param.name); });

// The first four flags set the scene, and face is checked before the press. The stops and ticks
// are those of the press alone, without what the setup caused.
struct PressCase {
    const char *name;
    bool text;
    bool processing;
    bool stopping;
    bool uploading;
    ComposerAction::Value face;
    qsizetype sends;
    qsizetype stops;
    ComposerDictation::Value dictationPhase;
    qsizetype ticks;
};

class ComposerPressTest : public ComposerHarness, public ::testing::WithParamInterface<PressCase> {};

// A press ticks, then does what the face names; a disabled face does nothing else.
TEST_P(ComposerPressTest, ThePressDoesWhatTheFaceNames)
{
    const PressCase &c = GetParam();
    chat.open = u"conv-1"_s;
    if (c.uploading)
        composer->attachPaths({writeFile(u"a.txt"_s)});
    if (c.text)
        type(u"hello"_s);
    chat.processing = c.processing;
    composer->chatChanged();
    if (c.stopping)
        composer->stop();
    ASSERT_EQ(state().action, c.face);
    // The stopping row has already called stop() during the setup, so the counts are taken here
    // and subtracted afterwards. Without that, its expected 0 stops would not hold.
    const qsizetype stopsBefore = chat.stops.size();
    const qsizetype ticksBefore = haptics.asked.size();
    composer->primaryAction();
    settle();
    EXPECT_EQ(chat.sends.size(), c.sends);
    EXPECT_EQ(chat.stops.size() - stopsBefore, c.stops);
    EXPECT_EQ(state().dictationPhase, c.dictationPhase);
    EXPECT_EQ(haptics.asked.size() - ticksBefore, c.ticks);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// Speak is the one row with two ticks: one for the press, and one from starting the dictation,
// which ticks by itself. Both disabled faces still tick once.
INSTANTIATE_TEST_SUITE_P(
    Faces, ComposerPressTest,
    ::testing::Values(
        PressCase{"speak", false, false, false, false, ComposerAction::Speak, 0, 0,
                  ComposerDictation::Recording, 2},
        PressCase{"send", true, false, false, false, ComposerAction::Send, 1, 0, ComposerDictation::Idle, 1},
        PressCase{"stop", false, true, false, false, ComposerAction::Stop, 0, 1, ComposerDictation::Idle, 1},
        PressCase{"stopping", false, true, true, false, ComposerAction::Stopping, 0, 0,
                  ComposerDictation::Idle, 1},
        PressCase{"sendDisabled", true, false, false, true, ComposerAction::SendDisabled, 0, 0,
                  ComposerDictation::Idle, 1}),
    [](const auto &p) { return std::string(p.param.name); });

TEST_F(ComposerHarness, TheHintNamesTheFirstSelectedAgent)
{
    EXPECT_EQ(state().hintText, u"Ask anything, or type @ for an agent"_s);
    // Two agents are chosen and the hint names only the first of the list, Planner.
    composer->setSelectedMiniApps(
        {SelectedMiniApp{u"p1"_s, u"Planner"_s, {}}, SelectedMiniApp{u"p2"_s, u"Mail"_s, {}}});
    EXPECT_EQ(state().hintText, u"Ask Planner..."_s);
}

TEST_F(ComposerHarness, TypingEmphasisLastsTwelveHundredMillisecondsAfterTheLastChange)
{
    // A change made without focus does not start the emphasis, nor does gaining focus afterwards;
    // it takes a change while focused.
    type(u"a"_s);
    EXPECT_FALSE(state().typing); // without focus nothing glows
    composer->setFocused(true);
    EXPECT_TRUE(state().focused);
    type(u"ab"_s);
    EXPECT_TRUE(state().typing);
    // The caret move at 1,000 ms starts the 1,200 ms anew. After 1,199 ms more the emphasis still
    // holds, although 2,199 ms have passed since the typing; the next millisecond ends it.
    clock.advance(1000);
    composer->edit(u"ab"_s, 1, 1); // a caret move counts as a change
    clock.advance(1199);
    EXPECT_TRUE(state().typing);
    clock.advance(1);
    EXPECT_FALSE(state().typing);

    type(u"abc"_s);
    EXPECT_TRUE(state().typing);
    composer->setFocused(false); // losing focus ends it at once and cancels the timer
    EXPECT_FALSE(state().typing);
    // No timer is left that could fire later and change the state of a field without focus.
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

// handled is what handleKey returns: true means that the composer has used the key up, false
// leaves it to the text field.
struct KeyCase {
    const char *name;
    int key;
    int modifiers;
    bool autoRepeat;
    bool processing;
    bool handled;
    bool sends;
};

class ComposerKeyTest : public ComposerHarness, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ComposerKeyTest, TheKeyTableDecides)
{
    const KeyCase &c = GetParam();
    chat.open = u"conv-1"_s;
    chat.processing = c.processing;
    composer->chatChanged();
    // The field always holds text, so whether a message goes out depends only on the key and on
    // the running response.
    type(u"hello"_s);
    EXPECT_EQ(composer->handleKey(c.key, c.modifiers, c.autoRepeat), c.handled);
    EXPECT_EQ(chat.sends.size(), c.sends ? 1 : 0);
}

// Handled and sending are separate answers. Enter during a response is used up without sending, so
// it adds no line break either; a repeated Enter and Shift+Enter are left to the field. The keypad
// modifier does not count as a held key, so the keypad's Enter sends too.
INSTANTIATE_TEST_SUITE_P(
    Keys, ComposerKeyTest,
    ::testing::Values(
        KeyCase{"enterSends", Qt::Key_Return, 0, false, false, true, true},
        KeyCase{"keypadEnterSends", Qt::Key_Enter, Qt::KeypadModifier, false, false, true, true},
        KeyCase{"shiftEnterBreaksTheLine", Qt::Key_Return, Qt::ShiftModifier, false, false, false, false},
        KeyCase{"enterWhileTheAssistantWorks", Qt::Key_Return, 0, false, true, true, false},
        KeyCase{"heldEnterSendsOnce", Qt::Key_Return, 0, true, false, false, false},
        KeyCase{"tabIsTheFields", Qt::Key_Tab, 0, false, false, false, false},
        KeyCase{"plainVIsTyping", Qt::Key_V, 0, false, false, false, false},
        KeyCase{"ctrlVPastes", Qt::Key_V, Qt::ControlModifier, false, false, true, false}),
    [](const auto &p) { return std::string(p.param.name); });

TEST_F(ComposerHarness, EnterWhileASendRunsIsSwallowed)
{
    // The first send is never completed, so it is still running at the second Enter. That key is
    // taken but starts nothing, and the button stays disabled although there is new text.
    chat.open = u"conv-1"_s;
    type(u"one"_s);
    EXPECT_TRUE(composer->handleKey(Qt::Key_Return, 0, false));
    type(u"two"_s);
    EXPECT_TRUE(composer->handleKey(Qt::Key_Return, 0, false));
    EXPECT_EQ(chat.sends.size(), 1);
    EXPECT_EQ(state().action, ComposerAction::SendDisabled);
}

TEST_F(ComposerHarness, FocusRequestsArriveAfterTheFrame)
{
    QList<bool> focus;
    QObject::connect(composer.get(), &ChatComposerController::focusRequested, [&](bool f) { focus << f; });
    // The request is put off through the clock: nothing arrives until advance(0) runs the timers
    // that are already due.
    workspace.requestWorkComposerFocus();
    EXPECT_TRUE(focus.isEmpty());
    clock.advance(0);
    EXPECT_EQ(focus, QList<bool>{true});
    replyContext.set(ScheduledReplyContext{u"t"_s, u"r"_s, u"Weekly report"_s, u"input_required"_s});
    // Setting an equal context again must not ask for focus a second time. The list ends with two
    // entries: one from the workspace's request and one from the reply context.
    replyContext.set(ScheduledReplyContext{u"t"_s, u"r"_s, u"Weekly report"_s, u"input_required"_s});
    clock.advance(0);
    EXPECT_EQ(focus, (QList<bool>{true, true})); // the same context asks once
    // Dismissing clears the shared context itself, not only what the composer shows.
    composer->dismissReply();
    EXPECT_FALSE(replyContext.context().has_value());
}

TEST_F(ComposerHarness, TheFirstWorkDraftFillsAnEmptyFieldOnceAndIsDroppedOtherwise)
{
    workspace.setDesktopFirstWorkDraft(u"Plan my launch"_s);
    // build() makes a new composer, so the signal is connected after it. The draft is filled in
    // only at advance(0), which leaves time to connect before textReplaced is sent.
    build(); // a draft already there when the composer is made
    QList<std::pair<QString, int>> replaced;
    QObject::connect(composer.get(), &ChatComposerController::textReplaced, [&](const QString &t, int caret) {
        replaced.append({t, caret});
    });
    clock.advance(0);
    EXPECT_EQ(state().text, u"Plan my launch"_s);
    // The caret goes to the end of the draft: "Plan my launch" has 14 characters.
    EXPECT_EQ(replaced, (QList<std::pair<QString, int>>{{u"Plan my launch"_s, 14}}));
    // Taking the draft empties its slot, so it cannot fill the field a second time.
    EXPECT_FALSE(workspace.desktopFirstWorkDraft().has_value());

    // The second draft meets a field with text. It is removed from the slot all the same, so it
    // cannot turn up later when the field is empty again.
    workspace.setDesktopFirstWorkDraft(u"Another"_s);
    clock.advance(0);
    EXPECT_EQ(state().text, u"Plan my launch"_s); // the field holds text: dropped
    EXPECT_FALSE(workspace.desktopFirstWorkDraft().has_value());
}

TEST_F(ComposerHarness, EveryPressTicksLightlyAndTheHapticsOfTheDesktopDoNothing)
{
    // One tick for each of the two calls, which shows that startDictation ticks on its own without
    // a tap() before it.
    composer->tap();
    composer->startDictation();
    EXPECT_EQ(haptics.asked, (QStringList{u"light"_s, u"light"_s}));
    core::QentHapticsFeedback desktop; // no actuator: each call returns and changes nothing
    desktop.light();
    desktop.medium();
    desktop.selection();
}

} // namespace
} // namespace osvara::chat::test
