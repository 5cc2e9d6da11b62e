// The composer's send and stop: the length limit, a new conversation's "chat-" id removed after a
// refused send and moved onto the server's id after an accepted one, the agent to rate, the keys
// of a scheduled reply, a stop pressed twice, and the two restores: an accepted send keeps what
// was typed while it ran, a refused one puts its text before it.
#include "composer_harness.h"

using namespace Qt::StringLiterals;

namespace osvara::chat::test {
namespace {

using ComposerSendTest = ComposerHarness;

// Drives send and stop through the harness's fakes. A test types or attaches, calls send(), and
// reads what reached the chat from chat.sends and from the ordered log chat.calls. It then
// resolves that send's promise itself and calls settle(), because the outcome arrives through the
// event queue; what is checked before that is the state while the send runs. A default
// SendMessageResult is a refusal, ok() an acceptance. Tests that set chat.open act in an existing
// conversation, the others start a new one.
TEST_F(ComposerSendTest, EightThousandCharactersAreSentAndOneMoreIsRefused)
{
    chat.open = u"conv-1"_s;
    type(u"  "_s + QString(8000, u'a') + u"\n"_s); // the limit counts the trimmed text
    composer->send();
    ASSERT_EQ(chat.sends.size(), 1);
    // The raw text had 2 + 8000 + 1 = 8003 characters, so this also shows that the trimmed text is
    // what goes out.
    EXPECT_EQ(chat.sends.at(0).text.size(), 8000);
    EXPECT_TRUE(errors.isEmpty());
    chat.sends[0].reply.resolve(ok());
    settle();

    type(QString(8001, u'a'));
    composer->send();
    // Still the one send from above: the length is checked before the chat is called.
    EXPECT_EQ(chat.sends.size(), 1);
    EXPECT_EQ(errors, QStringList{u"Message is too long. Keep it under 8000 characters."_s});
    EXPECT_EQ(state().text.size(), 8001); // the field keeps it
}

TEST_F(ComposerSendTest, BlankTextWithoutAttachmentsSendsNothingAndSaysNothing)
{
    type(u"  \n "_s);
    composer->send();
    // No conversation is open here, so an empty log also proves that no local one was created for
    // the blank text.
    EXPECT_TRUE(chat.calls.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ComposerSendTest, ARefusedSendFromANewChatRemovesItsLocalConversation)
{
    type(u"hello"_s);
    composer->send();
    ASSERT_EQ(chat.sends.size(), 1);
    // The composer makes this id up, so the test reads it back from the send.
    const QString local = chat.sends.at(0).conversationId;
    EXPECT_TRUE(local.startsWith(u"chat-"_s));
    // The conversation is created and listed before the send goes out. The entry therefore exists
    // before the answer is known, which is why a refusal has to take it away again.
    EXPECT_EQ(chat.calls.mid(0, 3),
              (QStringList{u"create:"_s + local, u"upsert:"_s + local + u"|hello"_s, u"send:hello"_s}));
    chat.sends[0].reply.resolve(SendMessageResult{});
    settle();
    EXPECT_EQ(chat.calls.last(), u"remove:"_s + local);
    EXPECT_EQ(state().text, u"hello"_s);
}

TEST_F(ComposerSendTest, AnAcceptedSendFromANewChatMovesItsListEntryOntoTheServersId)
{
    type(u"hello"_s);
    composer->send();
    const QString local = chat.sends.at(0).conversationId;
    chat.sends[0].reply.resolve(ok(u"conv-9"_s));
    settle();
    // mid(3) skips the create, upsert and send already logged and leaves what the acceptance
    // added: the remap first, then one load.
    EXPECT_EQ(chat.calls.mid(3), (QStringList{u"remap:"_s + local + u"->conv-9"_s, u"load"_s}));
}

TEST_F(ComposerSendTest, AnAcceptedSendToAnOpenConversationRemapsNothing)
{
    chat.open = u"conv-1"_s;
    type(u"hello"_s);
    composer->send();
    chat.sends[0].reply.resolve(ok(u"conv-1"_s));
    settle();
    // The whole log is compared, so a create or a remap would fail the test. The reply names the
    // id that is already open, and there is nothing to move.
    EXPECT_EQ(chat.calls, (QStringList{u"upsert:conv-1|hello"_s, u"send:hello"_s, u"load"_s}));
}

// One row of the rating test; expected is the pending pack after an accepted send, with nullopt
// for none.
struct RatingCase {
    const char *name;
    int agents;
    std::optional<QString> expected;
};

class ComposerRatingTest : public ComposerHarness, public ::testing::WithParamInterface<RatingCase> {};

TEST_P(ComposerRatingTest, OneSelectedAgentIsTheOneToRate)
{
    chat.open = u"conv-1"_s;
    // A leftover value, so that the cases with no agent and with two prove a clearing and not just
    // a value that was never set.
    workspace.setPendingAgentRatingPack(u"stale"_s);
    QList<SelectedMiniApp> agents;
    for (int i = 0; i < GetParam().agents; ++i)
        agents << SelectedMiniApp{u"pack-%1"_s.arg(i + 1), u"Agent %1"_s.arg(i + 1), {}};
    composer->setSelectedMiniApps(agents);
    type(u"plan my week"_s);
    composer->send();
    ASSERT_EQ(chat.sends.size(), 1);
    const osvara::core::JsonObject meta = chat.sends.at(0).metadata;
    EXPECT_EQ(meta.value(u"selectedMiniapps"_s).toArray().size(), GetParam().agents);
    EXPECT_TRUE(composer->selectedMiniApps().isEmpty()); // cleared with the field
    chat.sends[0].reply.resolve(ok());
    settle();
    EXPECT_EQ(workspace.pendingAgentRatingPack(), GetParam().expected);
}

// The lambda makes each row's name part of the test's name, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Agents, ComposerRatingTest,
                         ::testing::Values(RatingCase{"none", 0, std::nullopt},
                                           RatingCase{"one", 1, u"pack-1"_s},
                                           RatingCase{"two", 2, std::nullopt}),
                         [](const auto &p) { return std::string(p.param.name); });

TEST_F(ComposerSendTest, AScheduledReplyCarriesItsKeysAndEndsOnlyWhenTheSendIsAccepted)
{
    chat.open = u"conv-1"_s;
    replyContext.set(ScheduledReplyContext{u"task-1"_s, u"run-7"_s, u"Weekly report"_s, u"input_required"_s});
    EXPECT_TRUE(state().replying);
    EXPECT_EQ(state().replyTaskName, u"Weekly report"_s);
    type(u"use last week's numbers"_s);
    composer->send();
    const osvara::core::JsonObject meta = chat.sends.at(0).metadata;
    EXPECT_EQ(meta.value(u"scheduledTaskId"_s).toString(), u"task-1"_s);
    EXPECT_EQ(meta.value(u"scheduledRunId"_s).toString(), u"run-7"_s);
    EXPECT_EQ(meta.value(u"scheduledBlockerKind"_s).toString(), u"input_required"_s);
    // With no agent selected the key is left out altogether.
    EXPECT_FALSE(meta.contains(u"selectedMiniapps"_s));
    chat.sends[0].reply.resolve(SendMessageResult{});
    settle();
    EXPECT_TRUE(replyContext.context().has_value()); // a refused send keeps it

    // Nothing is typed again: the refusal put the text back into the field, and this second send
    // uses it.
    composer->send();
    chat.sends[1].reply.resolve(ok());
    settle();
    EXPECT_FALSE(replyContext.context().has_value());
    EXPECT_FALSE(state().replying);
}

TEST_F(ComposerSendTest, AnAcceptedSendKeepsWhatWasTypedWhileItRan)
{
    chat.open = u"conv-1"_s;
    type(u"first"_s);
    composer->send();
    // The field empties when the send starts, not when it is answered, so the next text begins in
    // an empty field.
    EXPECT_EQ(state().text, QString());
    type(u"second thought"_s);
    const QString later = writeFile(u"later.txt"_s);
    attachReady({later});
    chat.sends[0].reply.resolve(ok());
    settle();
    EXPECT_EQ(state().text, u"second thought"_s);
    ASSERT_EQ(composer->pending().size(), 1);
    EXPECT_EQ(composer->pending().at(0).file.path, later);
}

TEST_F(ComposerSendTest, ARefusedSendPutsItsTextBeforeWhatWasTypedMeanwhile)
{
    chat.open = u"conv-1"_s;
    const QString sent = writeFile(u"sent.txt"_s);
    attachReady({sent});
    type(u"first"_s);
    composer->send();
    ASSERT_EQ(chat.sends.at(0).paths, QStringList{sent});
    EXPECT_TRUE(composer->pending().isEmpty());
    type(u"second"_s);
    const QString later = writeFile(u"later.txt"_s);
    attachReady({later});
    // Connected only now, so that the list catches the replacements made by the refusal and not
    // those of the typing above.
    QList<std::pair<QString, int>> replaced;
    QObject::connect(composer.get(), &ChatComposerController::textReplaced, [&](const QString &t, int caret) {
        replaced.append({t, caret});
    });
    chat.sends[0].reply.resolve(SendMessageResult{});
    settle();
    EXPECT_EQ(state().text, u"first second"_s);
    ASSERT_FALSE(replaced.isEmpty());
    // One blank joins the two parts, and the caret goes to the end: 5 + 1 + 6 = 12.
    EXPECT_EQ(replaced.last(), std::make_pair(u"first second"_s, 12));
    ASSERT_EQ(composer->pending().size(), 2); // the kept files after those attached meanwhile
    EXPECT_EQ(composer->pending().at(0).file.path, later);
    EXPECT_EQ(composer->pending().at(1).file.path, sent);
}

TEST_F(ComposerSendTest, AttachmentsThatAreNotReadyHoldTheSend)
{
    chat.open = u"conv-1"_s;
    // Unlike attachReady(), this leaves the upload unanswered, so the file stays pending.
    composer->attachPaths({writeFile(u"a.txt"_s)});
    type(u"with a file"_s);
    EXPECT_EQ(state().action, ComposerAction::SendDisabled);
    EXPECT_TRUE(state().actionBusy); // the spinner while it uploads
    // The key counts as handled although nothing is sent.
    EXPECT_TRUE(composer->handleKey(Qt::Key_Return, Qt::NoModifier, false));
    composer->send();
    EXPECT_TRUE(chat.sends.isEmpty());
    // Two messages, one from the Return key and one from send(): both meet the same check.
    EXPECT_EQ(errors, QStringList(2, u"Please wait for attachments to finish uploading"_s));
}

TEST_F(ComposerSendTest, AttachmentsAloneAreSentWithAnEmptyText)
{
    chat.open = u"conv-1"_s;
    const QString path = writeFile(u"a.txt"_s);
    attachReady({path});
    EXPECT_EQ(state().action, ComposerAction::Send);
    composer->send();
    ASSERT_EQ(chat.sends.size(), 1);
    EXPECT_EQ(chat.sends.at(0).text, QString());
    EXPECT_EQ(chat.sends.at(0).paths, QStringList{path});
    ASSERT_EQ(chat.sends.at(0).inbound.size(), 1);
    EXPECT_EQ(chat.sends.at(0).inbound.at(0).attachmentId, u"att-a.txt"_s);
    EXPECT_EQ(chat.calls.first(), u"send:"_s); // no list preview for an empty text
}

TEST_F(ComposerSendTest, StopPressedTwiceSendsOneRequestAndAFailedStopSaysSo)
{
    chat.open = u"conv-1"_s;
    chat.processing = true;
    // The fake's flag alone changes nothing in the composer; this call makes it look at the chat
    // again.
    composer->chatChanged();
    EXPECT_EQ(state().action, ComposerAction::Stop);
    EXPECT_EQ(state().actionLabel, u"Stop response"_s);
    composer->stop();
    composer->stop();
    // The second press falls while the first request is still unanswered, and is dropped.
    EXPECT_EQ(chat.stops.size(), 1);
    EXPECT_EQ(state().action, ComposerAction::Stopping);
    EXPECT_EQ(state().actionLabel, u"Stopping…"_s);
    EXPECT_FALSE(state().actionEnabled);
    EXPECT_TRUE(state().actionBusy);
    QList<bool> focus;
    QObject::connect(composer.get(), &ChatComposerController::focusRequested, [&](bool f) { focus << f; });
    // The chat is still processing when the stop fails, so the action goes back to Stop and can be
    // pressed again.
    chat.stops[0].resolve(false);
    settle();
    EXPECT_EQ(errors, QStringList{u"Could not stop the response. Tap Stop to retry."_s});
    EXPECT_EQ(state().action, ComposerAction::Stop);
    EXPECT_EQ(focus, QList<bool>{true});
}

TEST_F(ComposerSendTest, ADictatedSendLeavesTheComposerAsItWas)
{
    chat.open = u"conv-1"_s;
    replyContext.set(ScheduledReplyContext{u"task-1"_s, u"run-7"_s, u"Weekly report"_s, u"input_required"_s});
    composer->setSelectedMiniApps({SelectedMiniApp{u"pack-1"_s, u"Planner"_s, {}}});
    workspace.setPendingAgentRatingPack(u"pack-0"_s);
    type(u"typed"_s);
    composer->startDictation();
    settle();
    ASSERT_EQ(state().dictationPhase, ComposerDictation::Recording);
    // The first settle() lets the recording end and reach transcription; the second, after the
    // reply, lets the transcript go out as a message.
    composer->sendDictation();
    settle();
    ASSERT_EQ(transcriptions.size(), 1);
    transcriptions[0].reply.resolve(reply(200, {{u"data"_s, QJsonObject{{u"text"_s, u" spoken words "_s}}}}));
    settle();
    ASSERT_EQ(chat.sends.size(), 1);
    EXPECT_EQ(chat.sends.at(0).text, u"spoken words"_s);
    EXPECT_TRUE(chat.sends.at(0).metadata.isEmpty()); // neither agents nor the reply's keys
    chat.sends[0].reply.resolve(ok());
    settle();
    // The typed text, the agent and the reply context all remain for the next ordinary send.
    EXPECT_EQ(state().text, u"typed"_s);
    EXPECT_EQ(composer->selectedMiniApps().size(), 1);
    EXPECT_TRUE(replyContext.context().has_value());
    EXPECT_EQ(workspace.pendingAgentRatingPack(), u"pack-0"_s); // a dictated send rates nothing
}

} // namespace
} // namespace osvara::chat::test
