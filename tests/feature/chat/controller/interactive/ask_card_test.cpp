// The ask card on a fake clock: its first step, moving and the automatic advance, validation on
// Continue, sending and declining, a failed send, and the uploads of attachment fields.
#include "fake_composer_ports.h"
#include "fake_scheduler.h"
#include "feature/chat/controller/interactive_input/ask_card_controller.h"
#include "interactive_requests.h"

#include <QSignalSpy>

namespace osvara::chat::test {
namespace {

using osvara::test::FakeComposerChat;
using osvara::test::FakeComposerUploader;
using osvara::test::RecordingHaptics;

// Fixture that runs a real card and session against fake ports. The fakes are declared before the
// session and the card, so C++ destroys them last and the raw pointers handed over in open() stay
// valid for as long as the card lives.
class AskCard : public ::testing::Test {
protected:
    // The card refuses to send when no conversation is open, so each test starts with one. The
    // test for inactive requests clears it to get that refusal.
    AskCard() { chat.open = u"conv-1"_qs; }

    // Puts a new card on the current session and creates a session from r only when there is none.
    // While a session lives, r is ignored and the new card shows the answers already given. A test
    // that wants another request must therefore call session.reset() first.
    AskCardController &open(const InteractiveRequestData &r, bool reducedMotion = false)
    {
        if (!session)
            session = std::make_shared<InteractiveSurfaceSession>(r);
        // The streamed message is evaluated only when the expectation fails, so the dereference
        // never happens while there is no error.
        EXPECT_FALSE(session->initError()) << session->initError()->toStdString();
        InteractiveInputServices s;
        s.chat = &chat;
        s.uploader = &uploads;
        s.scheduler = &clock;
        s.haptics = &haptics;
        s.showError = [this](const QString &m) { errors << m; };
        s.reducedMotion = reducedMotion;
        // The new card is constructed before the assignment destroys the old one, so both exist
        // for a moment. Tests that need the old card gone first call card.reset() themselves.
        card = std::make_unique<AskCardController>(session, s);
        return *card;
    }
    // Reads the answers from the session and not from the card, so it needs a live session: call
    // it after open() and not after session.reset().
    osvara::core::JsonObject values() const { return session->currentValues(); }

    osvara::test::FakeScheduler clock;
    FakeComposerChat chat;
    FakeComposerUploader uploads;
    RecordingHaptics haptics;
    QStringList errors;
    std::shared_ptr<InteractiveSurfaceSession> session;
    std::unique_ptr<AskCardController> card;
};

TEST_F(AskCard, OpensOnTheFirstUnansweredStepOrTheLastWhenAllAreAnswered)
{
    open(request(u"r"_qs, threeFields(), osvara::core::JsonObject{{u"city"_qs, u"Oslo"_qs}}));
    // stepIndex counts from 0 and the question text from 1, so index 1 reads "Question 2 of 3".
    EXPECT_EQ(card->state().stepIndex, 1);
    EXPECT_EQ(card->state().questionText, u"Question 2 of 3"_qs);
    EXPECT_EQ(card->state().progressLine, u"1 of 3 answered · Required"_qs);
    EXPECT_EQ(card->state().cardLabel, u"Trip details. 1 of 3 answered. Question 2 of 3."_qs);
    EXPECT_EQ(card->state().nextText, u"Next question"_qs);

    // Without this reset the next open() would keep the session in which only the city is
    // answered.
    session.reset();
    // The false for "pets" counts as an answer. With all three fields answered there is no open
    // step to find, so the card falls back to the last one, index 2.
    open(request(
        u"r"_qs, threeFields(),
        osvara::core::JsonObject{{u"city"_qs, u"Oslo"_qs}, {u"mode"_qs, u"car"_qs}, {u"pets"_qs, false}}));
    EXPECT_EQ(card->state().stepIndex, 2);
    EXPECT_TRUE(card->state().isLast);
    EXPECT_EQ(card->state().nextText, u"Send answers"_qs);
}

TEST_F(AskCard, ContinueOnAnEmptyRequiredFieldShowsItsErrorAndStays)
{
    open(request(u"r"_qs, threeFields()));
    EXPECT_EQ(card->state().questionText, u"Question 1 of 3"_qs);
    EXPECT_EQ(card->state().progressLine, u"0 of 3 answered · Required"_qs);
    card->continueStep();
    EXPECT_EQ(card->state().stepIndex, 0);
    EXPECT_EQ(card->state().errorText, u"Add an answer to continue."_qs);
    // Editing removes the error at once; spaces pass validation but do not count as answered.
    card->setText(u"  "_qs);
    EXPECT_EQ(card->state().errorText, QString());
    // submitText() moves on under the same validation as continueStep(). Two spaces are enough to
    // leave the required step, yet the count stays at 0 of 3.
    card->submitText();
    EXPECT_EQ(card->state().stepIndex, 1);
    EXPECT_EQ(card->state().progressLine, u"0 of 3 answered · Required"_qs);
    // The sign gives the direction of the last move: 1 for forward, -1 for back.
    EXPECT_EQ(card->state().stepDirection, 1);
    card->previousStep();
    EXPECT_EQ(card->state().stepIndex, 0);
    EXPECT_EQ(card->state().stepDirection, -1);
    EXPECT_EQ(card->state().text, u"  "_qs);
    // The list is compared whole. The four calls above leave two haptics, so one more from any of
    // them fails the test.
    EXPECT_EQ(haptics.asked, (QStringList{u"selection"_qs, u"selection"_qs}));
}

// On the fake clock, train is chosen at 0 ms and car at 200 ms. At 400 ms only 200 ms have passed
// since the second choice, so the step still stands; at 440 ms the full 240 ms are over and it
// moves. A first timer left running would have fired at 240 ms and failed the check at 400 ms.
TEST_F(AskCard, AChoiceAdvancesAfter240MsAndASecondChoiceRestartsTheWait)
{
    open(request(u"r"_qs, threeFields(), osvara::core::JsonObject{{u"city"_qs, u"Oslo"_qs}}));
    card->chooseOption(u"train"_qs);
    clock.advance(200);
    card->chooseOption(u"car"_qs);
    clock.advance(200);
    EXPECT_EQ(card->state().stepIndex, 1);
    EXPECT_EQ(values().value(u"mode"_qs).toString(), u"car"_qs);
    clock.advance(40);
    EXPECT_EQ(card->state().stepIndex, 2);
    // Shows that neither the replaced wait nor a repeating timer is left behind.
    EXPECT_EQ(clock.pendingTimers(), 0u);
    // On the last step a choice neither advances nor sends.
    card->chooseBoolean(false);
    clock.advance(1000);
    EXPECT_EQ(card->state().stepIndex, 2);
    // A false answer appears as "no", which keeps it apart from a boolean that has not been
    // answered.
    EXPECT_EQ(card->state().booleanChoice, u"no"_qs);
    EXPECT_TRUE(chat.sends.isEmpty());
}

TEST_F(AskCard, AStepChangeCancelsThePendingAdvanceAndReducedMotionAdvancesAtOnce)
{
    open(request(u"r"_qs, threeFields(), osvara::core::JsonObject{{u"city"_qs, u"Oslo"_qs}}));
    card->chooseOption(u"train"_qs);
    // Leaves the choice step while its 240 ms wait is running. The 500 ms that follow run past
    // that wait, so a surviving timer would push the card from step 0 back to step 1.
    card->previousStep();
    clock.advance(500);
    EXPECT_EQ(card->state().stepIndex, 0);

    // Only the card is dropped. The session stays with the city and the train, so the request
    // passed below is ignored and the call changes nothing but the reduced motion setting.
    card.reset();
    open(request(u"r"_qs, threeFields()), true);
    // With city and mode already answered, the new card opens on "pets", so the test has to go
    // back to the choice itself.
    card->goToStep(1);
    card->chooseOption(u"car"_qs);
    // Even with reduced motion the advance goes through the scheduler. The step is unchanged right
    // after the choice and moves once the clock runs, with no time added.
    EXPECT_EQ(card->state().stepIndex, 1);
    clock.advance(0);
    EXPECT_EQ(card->state().stepIndex, 2);
}

// A step change takes the keyboard away at once; a text step asks for it back after the frame,
// a choice step does not, and a request left behind by a quicker second step is dropped.
TEST_F(AskCard, AStepToATextFieldAsksForTheKeyboardAfterTheFrame)
{
    // The card opens on the choice at index 1, so no keyboard request is waiting when the listener
    // connects.
    open(request(u"r"_qs, threeFields(), osvara::core::JsonObject{{u"city"_qs, u"Oslo"_qs}}));
    QList<bool> focus;
    QObject::connect(card.get(), &AskCardController::focusRequested, [&](bool f) { focus << f; });
    card->previousStep();
    // The false arrives inside the call itself; the true needs a run of the scheduler.
    EXPECT_EQ(focus, QList<bool>{false});
    clock.advance(0);
    EXPECT_EQ(focus, (QList<bool>{false, true}));

    focus.clear();
    card->goToStep(1);
    clock.advance(0);
    EXPECT_EQ(focus, QList<bool>{false});

    focus.clear();
    // Two moves happen before the clock runs. Each sends its false at once, and the request that
    // belongs to the city step finds "pets" showing, so no true follows.
    card->goToStep(0);
    card->goToStep(2);
    clock.advance(0);
    EXPECT_EQ(focus, (QList<bool>{false, false}));
}

// A card opened on a text question asks for the keyboard once its view is drawn; one opened on a
// choice does not.
TEST_F(AskCard, ACardOpenedOnATextQuestionAsksForTheKeyboardAfterTheFrame)
{
    open(request(u"r"_qs, threeFields()));
    QList<bool> focus;
    QObject::connect(card.get(), &AskCardController::focusRequested, [&](bool f) { focus << f; });
    // The request is not sent during construction, which gives a listener connected after open()
    // the chance to receive it.
    EXPECT_TRUE(focus.isEmpty());
    clock.advance(0);
    EXPECT_EQ(focus, QList<bool>{true});

    // Both are reset: in the old session the city is still unanswered, so a new card on it would
    // open on the text question again.
    card.reset();
    session.reset();
    open(request(u"r"_qs, threeFields(), osvara::core::JsonObject{{u"city"_qs, u"Oslo"_qs}}));
    ASSERT_EQ(card->state().fieldType, AskFieldType::SingleChoice);
    focus.clear();
    QObject::connect(card.get(), &AskCardController::focusRequested, [&](bool f) { focus << f; });
    clock.advance(0);
    EXPECT_TRUE(focus.isEmpty());
}

TEST_F(AskCard, SubmitSendsTheAnswersWithTheUploadedAttachmentsOnce)
{
    osvara::core::JsonArray fields = threeFields();
    // An optional fourth field with room for two files. The other three come with answers, so the
    // card opens here, on the last step, where Continue sends.
    fields.append(field(u"docs"_qs, u"attachment"_qs, false, osvara::core::JsonObject{{u"maxFiles"_qs, 2}}));
    open(request(
        u"r7"_qs, fields,
        osvara::core::JsonObject{{u"city"_qs, u"Oslo"_qs}, {u"mode"_qs, u"car"_qs}, {u"pets"_qs, true}}));
    EXPECT_EQ(card->state().fieldType, AskFieldType::Attachment);
    card->attachPaths({u"/tmp/a.pdf"_qs});
    uploads.succeed(0);
    // Runs the Qt event loop so that the finished upload has reached the card before its row is
    // read.
    QCoreApplication::processEvents();
    ASSERT_EQ(card->state().uploads.size(), 1);
    EXPECT_EQ(card->state().uploads.at(0).toMap().value(u"status"_qs).toString(), u"Ready"_qs);

    QSignalSpy closed(card.get(), &AskCardController::closeRequested);
    card->continueStep();
    card->continueStep(); // while the first send runs: nothing
    ASSERT_EQ(chat.sends.size(), 1);
    const auto &send = chat.sends.first();
    EXPECT_EQ(send.text, u"Provided requested details"_qs);
    EXPECT_EQ(send.conversationId, u"conv-1"_qs);
    // The metadata is compared as text, so the order of the keys is checked along with their
    // values. The attachment appears under the id from the upload, "att-a.pdf", and not under its
    // local path "/tmp/a.pdf".
    EXPECT_EQ(
        QString::fromUtf8(osvara::core::JsonText::serialize(send.metadata)),
        uR"({"interactiveResponse":{"version":1,"requestId":"r7","status":"submitted","values":{"city":"Oslo","mode":"car","pets":true,"docs":["att-a.pdf"]}}})"_qs);
    // The same attachment id must also travel with the message itself, next to its mention in the
    // metadata.
    ASSERT_EQ(send.inbound.size(), 1);
    EXPECT_EQ(send.inbound.first().attachmentId, u"att-a.pdf"_qs);
    EXPECT_TRUE(card->state().submitting);
    EXPECT_EQ(haptics.asked.last(), u"light"_qs);

    // A successful reply asks for the card to be closed, exactly once, although Continue was
    // called twice.
    chat.sends[0].reply.resolve(SendMessageResult{true, u"conv-1"_qs, std::nullopt});
    QCoreApplication::processEvents();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(session->isSubmitting()); // stays set until the request is no longer active
}

TEST_F(AskCard, DeclineSendsNoValuesAndNoAttachmentsWithoutValidating)
{
    // The city is answered and the required mode is not. Declining must drop the first and must
    // not complain about the second.
    open(request(u"r7"_qs, threeFields(), osvara::core::JsonObject{{u"city"_qs, u"Oslo"_qs}}));
    card->confirmStopRequested();
    card->decline();
    ASSERT_EQ(chat.sends.size(), 1);
    EXPECT_EQ(chat.sends.first().text, u"Stopped answering this request"_qs);
    EXPECT_EQ(
        QString::fromUtf8(osvara::core::JsonText::serialize(chat.sends.first().metadata)),
        uR"({"interactiveResponse":{"version":1,"requestId":"r7","status":"declined","values":{}}})"_qs);
    EXPECT_TRUE(chat.sends.first().inbound.isEmpty());
    // Both haptics are compared in order: "medium" comes first, when stopping is asked about, then
    // "selection" for the decline.
    EXPECT_EQ(haptics.asked, (QStringList{u"medium"_qs, u"selection"_qs}));
    EXPECT_TRUE(session->fieldErrors().isEmpty());
}

TEST_F(AskCard, AFailedSendKeepsEveryAnswerAndAllowsAnotherTry)
{
    open(request(
        u"r"_qs, threeFields(),
        osvara::core::JsonObject{{u"city"_qs, u"Oslo"_qs}, {u"mode"_qs, u"car"_qs}, {u"pets"_qs, false}}));
    card->continueStep();
    ASSERT_EQ(chat.sends.size(), 1);
    // A default-constructed result counts as a failed send.
    chat.sends[0].reply.resolve(SendMessageResult{});
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, QStringList{u"Could not send your response. Try again."_qs});
    EXPECT_FALSE(card->state().submitting);
    EXPECT_EQ(values().value(u"city"_qs).toString(), u"Oslo"_qs);
    // The false must survive as a real false; a missing or null value would turn the question back
    // into an unanswered one.
    EXPECT_TRUE(values().value(u"pets"_qs).isFalse());
    // A second send is possible because the failure cleared the submitting state. After a
    // successful send that state stays set and blocks another.
    card->continueStep();
    EXPECT_EQ(chat.sends.size(), 2);
}

TEST_F(AskCard, SubmitGoesBackToTheFirstFailingStep)
{
    open(request(u"r"_qs, threeFields(),
                 osvara::core::JsonObject{{u"mode"_qs, u"car"_qs}, {u"pets"_qs, true}}));
    // goToStep() passes over the unanswered city without validating it. Continue on the last step
    // then checks the whole form: "pets" is valid, so the error can only come from the earlier
    // field.
    card->goToStep(2);
    card->continueStep();
    EXPECT_TRUE(chat.sends.isEmpty());
    EXPECT_EQ(card->state().stepIndex, 0);
    EXPECT_EQ(card->state().errorText, u"Add an answer to continue."_qs);
}

TEST_F(AskCard, ARequestThatIsNoLongerActiveSendsNothing)
{
    chat.open = std::nullopt;
    open(request(u"r"_qs, threeFields()));
    card->decline();
    EXPECT_EQ(errors, QStringList{u"This request is no longer active."_qs});
    // A refused send must not leave the session marked as submitting.
    EXPECT_FALSE(session->isSubmitting());

    // The old session still holds the pending request, so it has to go before one with another
    // status can be opened. This time the conversation is open and the status alone causes the
    // refusal.
    session.reset();
    chat.open = u"conv-1"_qs;
    open(request(u"r"_qs, threeFields(), {}, u"submitted"_qs));
    card->decline();
    // The fixture collects errors over the whole test, so the second refusal makes two.
    EXPECT_EQ(errors.size(), 2);
    EXPECT_EQ(errors.last(), u"This request is no longer active."_qs);
    EXPECT_TRUE(chat.sends.isEmpty());
}

TEST_F(AskCard, NumberFieldsKeepTheirTextAndWriteNumbers)
{
    // The number field is optional, which shows that optional text is still validated once
    // something is typed. The date field after it gives a valid number a step to move to.
    osvara::core::JsonArray fields{
        field(u"n"_qs, u"number"_qs, false, osvara::core::JsonObject{{u"min"_qs, 5}}),
        field(u"d"_qs, u"date"_qs, true)};
    open(request(u"r"_qs, fields));
    card->setText(u"12abc"_qs);
    // Text that is not a number writes null to the answers, while the card keeps "12abc" on show
    // for correction.
    EXPECT_TRUE(values().value(u"n"_qs).isNull());
    card->continueStep();
    EXPECT_EQ(card->state().errorText, u"Enter a valid number."_qs);
    EXPECT_EQ(card->state().text, u"12abc"_qs);
    // Surrounding spaces are ignored when the number is read. The 3 is stored at once, and the
    // minimum of 5 is checked only on Continue.
    card->setText(u" 3 "_qs);
    EXPECT_EQ(values().value(u"n"_qs).toInteger(), 3);
    card->continueStep();
    EXPECT_EQ(card->state().errorText, u"Enter 5 or more."_qs);
    // Fractions are accepted, and 7.5 is above the minimum, so the card moves on.
    card->setText(u"7.5"_qs);
    card->continueStep();
    EXPECT_EQ(card->state().stepIndex, 1);
    EXPECT_EQ(card->state().dateText, u"Choose a date"_qs);
    // With no date chosen, the picker starts on the day of the injected clock in local time, and
    // later on the chosen date.
    EXPECT_EQ(card->initialDate(), QDateTime::fromMSecsSinceEpoch(clock.nowMilliseconds()).date());
    card->pickDate(QDate(2026, 3, 9));
    EXPECT_EQ(values().value(u"d"_qs).toString(), u"2026-03-09"_qs);
    EXPECT_EQ(card->state().dateText, u"2026-03-09"_qs);
    EXPECT_EQ(card->initialDate(), QDate(2026, 3, 9));
}

TEST_F(AskCard, MultiChoiceTogglesInTheOrderChosenAndNeverAdvances)
{
    osvara::core::JsonObject opts{
        {u"options"_qs, jsonOf(R"([{"label":"A","value":"a"},{"label":"B","value":"b"}])")}};
    // The second field is needed for the test to mean something: on a last step a choice would not
    // advance anyway.
    open(request(u"r"_qs, osvara::core::JsonArray{field(u"m"_qs, u"multi_choice"_qs, true, opts),
                                                  field(u"x"_qs, u"short_text"_qs, false)}));
    card->chooseOption(u"b"_qs);
    card->chooseOption(u"a"_qs);
    // The answers keep the order of choosing, b before a, while the rows shown keep the order of
    // the options, so row 0 is still "a".
    EXPECT_EQ(values().value(u"m"_qs), osvara::core::JsonValue(osvara::core::JsonArray{u"b"_qs, u"a"_qs}));
    EXPECT_TRUE(card->state().choices.at(0).toMap().value(u"selected"_qs).toBool());
    // Choosing a selected option again removes it. Both are now gone, and the required field
    // treats the empty list as no answer.
    card->chooseOption(u"b"_qs);
    card->chooseOption(u"a"_qs);
    clock.advance(1000);
    EXPECT_EQ(card->state().stepIndex, 0);
    card->continueStep();
    EXPECT_EQ(card->state().errorText, u"Add an answer to continue."_qs);
}

// One row of the table for the capture test. The name becomes part of the test's name, so it must
// be unique and made of letters, digits or underscores.
struct CaptureCase {
    const char *name;
    const char *option; // the field's "capture"; null: none given
    AskCapture::Value capture;
};

class AskCardCapture : public AskCard, public ::testing::WithParamInterface<CaptureCase> {};

// An attachment field's "capture" option, trimmed and in any case, names where its files come from.
TEST_P(AskCardCapture, NamesWhereTheFilesComeFrom)
{
    osvara::core::JsonObject extra{{u"maxFiles"_qs, 1}};
    // For a null option the key is left out altogether, which is a different input from an empty
    // string.
    if (GetParam().option)
        extra.insert(u"capture"_qs, QString::fromLatin1(GetParam().option));
    open(request(u"r"_qs, osvara::core::JsonArray{field(u"docs"_qs, u"attachment"_qs, true, extra)}));
    EXPECT_EQ(card->state().capture, GetParam().capture);
}

// " Camera " and "FILES" cover trimming and letter case. "user" and a missing option both end at
// Any, the same as a plain "any".
INSTANTIATE_TEST_SUITE_P(Options, AskCardCapture,
                         ::testing::Values(CaptureCase{"camera", " Camera ", AskCapture::Camera},
                                           CaptureCase{"gallery", "gallery", AskCapture::Gallery},
                                           CaptureCase{"files", "FILES", AskCapture::Files},
                                           CaptureCase{"any", "any", AskCapture::Any},
                                           CaptureCase{"user", "user", AskCapture::Any},
                                           CaptureCase{"none", nullptr, AskCapture::Any}),
                         [](const auto &p) { return std::string(p.param.name); });

// One row of the table for the field type test; shown is the control expected for that type.
struct FieldTypeCase {
    const char *name;
    const char *type; // the field's "type" as the server sent it
    AskFieldType::Value shown;
};

class AskCardFieldType : public AskCard, public ::testing::WithParamInterface<FieldTypeCase> {};

// The field's type names the control the step shows; a type the card does not know shows none.
TEST_P(AskCardFieldType, NamesTheControlTheStepShows)
{
    open(request(u"r"_qs,
                 osvara::core::JsonArray{field(u"f"_qs, QString::fromLatin1(GetParam().type), false)}));
    // The step must still be built and carry its field when the type is unknown.
    EXPECT_EQ(card->state().fieldId, u"f"_qs);
    EXPECT_EQ(card->state().fieldType, GetParam().shown);
}

// Types are trimmed but, unlike capture, matched by exact case: " date " is a date, while
// "Short_Text" gives Other.
INSTANTIATE_TEST_SUITE_P(
    Types, AskCardFieldType,
    ::testing::Values(FieldTypeCase{"shortText", "short_text", AskFieldType::ShortText},
                      FieldTypeCase{"longText", "long_text", AskFieldType::LongText},
                      FieldTypeCase{"number", "number", AskFieldType::Number},
                      FieldTypeCase{"singleChoice", "single_choice", AskFieldType::SingleChoice},
                      FieldTypeCase{"multiChoice", "multi_choice", AskFieldType::MultiChoice},
                      FieldTypeCase{"date", "date", AskFieldType::Date},
                      FieldTypeCase{"boolean", "boolean", AskFieldType::Boolean},
                      FieldTypeCase{"attachment", "attachment", AskFieldType::Attachment},
                      FieldTypeCase{"padded", " date ", AskFieldType::Date},
                      FieldTypeCase{"unknown", "rating", AskFieldType::Other},
                      FieldTypeCase{"otherCase", "Short_Text", AskFieldType::Other},
                      FieldTypeCase{"empty", "", AskFieldType::Other}),
    [](const auto &p) { return std::string(p.param.name); });

// Adds two attachment steps to the fixture. The first needs one file and takes two; the second
// gives a valid Continue somewhere to go.
class AskCardUploads : public AskCard {
protected:
    void SetUp() override
    {
        osvara::core::JsonArray fields{
            field(u"docs"_qs, u"attachment"_qs, true,
                  osvara::core::JsonObject{{u"minFiles"_qs, 1}, {u"maxFiles"_qs, 2}}),
            field(u"other"_qs, u"attachment"_qs, false)};
        open(request(u"r"_qs, fields));
    }
    // Fetches the state anew on each call, so it shows the latest upload status. The row must
    // exist.
    QVariantMap row(int i) const { return card->state().uploads.at(i).toMap(); }
};

TEST_F(AskCardUploads, ProgressReadyAndFailureShowInTheRows)
{
    card->beginPick();
    card->attachPaths({u"/tmp/PHOTO.PNG"_qs, u"/tmp/b.pdf"_qs, u"/tmp/c.pdf"_qs});
    // Three files were picked for two places: the first two start uploading and the third is left
    // out.
    ASSERT_EQ(uploads.uploads.size(), 2); // room for two
    EXPECT_FALSE(card->state().canAddAttachment);
    EXPECT_EQ(card->state().addAttachmentText, u"Add another"_qs);
    uploads.uploads[0].progress(u"/tmp/PHOTO.PNG"_qs, 0.456);
    // The share is rounded, not cut off: 0.456 is 45.6 percent and reads 46%.
    EXPECT_EQ(row(0).value(u"status"_qs).toString(), u"Uploading 46%"_qs);
    // The file extension decides on the preview whatever its case, so ".PNG" has one and ".pdf"
    // does not.
    EXPECT_TRUE(row(0).value(u"previewable"_qs).toBool());
    EXPECT_FALSE(row(1).value(u"previewable"_qs).toBool());
    // Both files are still uploading and none is ready, so the minimum of one file is what fails.
    // The message about waiting appears only further down, where one file is ready.
    card->continueStep();
    EXPECT_EQ(card->state().errorText, u"Add an answer to continue."_qs);

    uploads.succeed(0);
    uploads.fail(1, ChatUploadException{u"too large"_qs, false, std::nullopt});
    QCoreApplication::processEvents();
    EXPECT_EQ(row(0).value(u"status"_qs).toString(), u"Ready"_qs);
    EXPECT_EQ(row(1).value(u"status"_qs).toString(), u"Upload failed"_qs);
    // The row has a short status and the session a longer text with advice. The uploader's own
    // "too large" appears in neither.
    EXPECT_EQ(session->uploads().at(1).error.value_or(QString()), u"Upload failed. Retry or remove it."_qs);
    card->continueStep();
    EXPECT_EQ(card->state().errorText, u"Retry or remove the failed upload."_qs);

    // A retry starts the file again from 0 in its place.
    card->retryUpload(u"/tmp/b.pdf"_qs);
    // The retry is a new transfer, number 2 in the fake, but its item stays in row 1.
    ASSERT_EQ(uploads.uploads.size(), 3);
    EXPECT_EQ(row(1).value(u"status"_qs).toString(), u"Uploading 0%"_qs);
    card->continueStep();
    EXPECT_EQ(card->state().errorText, u"Wait for the upload to finish."_qs);
    card->removeUpload(u"/tmp/b.pdf"_qs);
    EXPECT_TRUE(uploads.uploads[2].token->isCancelled());
    EXPECT_EQ(uploads.uploads[2].token->reason(), u"Attachment removed"_qs);
    EXPECT_TRUE(card->state().canAddAttachment);
    // The cancelled transfer still ends with a failure. That late result must not bring the
    // removed item back or count as a failed upload, which would block Continue.
    uploads.fail(2, ChatUploadException{u"cancelled"_qs, false, std::nullopt});
    QCoreApplication::processEvents();
    EXPECT_EQ(card->state().uploads.size(), 1);
    EXPECT_FALSE(session->hasUploadFailures());
    card->continueStep();
    EXPECT_EQ(card->state().stepIndex, 1);
}

TEST_F(AskCardUploads, APickedAgainFileReplacesItsItemAndTheFirstTransfersLateResultChangesNothing)
{
    card->attachPaths({u"/tmp/a.pdf"_qs});
    card->removeUpload(u"/tmp/zzz"_qs); // unknown: nothing
    uploads.uploads[0].progress(u"/tmp/a.pdf"_qs, 0.3);
    // The same file again (the field has room for two): its item is replaced in place.
    card->attachPaths({u"/tmp/a.pdf"_qs});
    ASSERT_EQ(uploads.uploads.size(), 2);
    EXPECT_TRUE(uploads.uploads[0].token->isCancelled());
    EXPECT_EQ(uploads.uploads[0].token->reason(), u"Attachment upload replaced"_qs);
    ASSERT_EQ(card->state().uploads.size(), 1);
    // Late progress and success of the replaced transfer. The row stays at 0% and the answer stays
    // an empty list, because only the transfer now behind the item may change them.
    uploads.uploads[0].progress(u"/tmp/a.pdf"_qs, 0.9);
    uploads.succeed(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(row(0).value(u"status"_qs).toString(), u"Uploading 0%"_qs);
    EXPECT_EQ(values().value(u"docs"_qs), osvara::core::JsonValue(osvara::core::JsonArray()));
    uploads.succeed(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(values().value(u"docs"_qs), osvara::core::JsonValue(osvara::core::JsonArray{u"att-a.pdf"_qs}));
}

TEST_F(AskCardUploads, AnUploadGoesOnAfterTheCardClosesAndANewCardShowsIt)
{
    card->attachPaths({u"/tmp/a.pdf"_qs});
    // Only the card goes. The session lives on, receives the progress below and shows it to the
    // next card.
    card.reset();
    uploads.uploads[0].progress(u"/tmp/a.pdf"_qs, 0.5);
    // The empty field list has no effect, because the session still exists and keeps its own
    // request.
    open(request(u"r"_qs, {}));
    EXPECT_EQ(row(0).value(u"status"_qs).toString(), u"Uploading 50%"_qs);
    uploads.succeed(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(row(0).value(u"status"_qs).toString(), u"Ready"_qs);

    // The session's end cancels what still runs, and late results land nowhere.
    card->attachPaths({u"/tmp/b.pdf"_qs});
    const auto token = uploads.uploads[1].token;
    // Closing the card alone leaves a transfer running, as shown above; it is the end of the
    // session that cancels it.
    card.reset();
    session.reset();
    EXPECT_TRUE(token->isCancelled());
    EXPECT_EQ(token->reason(), u"Interactive request closed"_qs);
    // Nothing is left to compare here. The test passes if these callbacks return without touching
    // the destroyed session.
    uploads.uploads[1].progress(u"/tmp/b.pdf"_qs, 0.7);
    uploads.succeed(1);
    QCoreApplication::processEvents();
}

} // namespace
} // namespace osvara::chat::test
