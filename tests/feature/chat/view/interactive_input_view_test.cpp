// The interactive request views on the chat page over a stand-in controller: the pin, the ask
// dialog with its steps and their cross-fade, the date button, the stop sheet, the attachment
// rows, and the receipts in the timeline with their answers. Each view is pictured under
// screenshots/.
#include "fake_chat_controller.h"
#include "feature/chat/controller/interactive/interactive_requests.h"
#include "feature/chat/controller/page/chat_page_services.h"
#include "qml_test.h"
#include "wait.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

// Creates the folder relative to the working directory on each call, which is harmless when it
// already exists, and returns a relative path: "interactive-pin" gives
// "screenshots/interactive-pin.png".
QString screenshotPath(const QString &name)
{
    QDir().mkpath(u"screenshots"_s);
    return u"screenshots/"_s + name + u".png"_s;
}

class InteractiveViewTest : public osvara::test::QmlTest {
protected:
    // The rows are published before the QML is loaded, so the page's first bindings already see
    // them. Callers check the result against null before they look for items.
    QQuickItem *loadPage(const QList<ChatMessage> &rows)
    {
        publish(rows);
        return load("import QtQuick\nimport Osvara.Chat\nChatPage {}",
                    {{u"controller"_s, QVariant::fromValue(static_cast<ChatControllerBase *>(&controller))}});
    }
    // Gives all rows the same conversation and rising times, so a test only has to supply the
    // messages in timeline order. The rows are copied; the caller's list is left as it was.
    void publish(const QList<ChatMessage> &rows)
    {
        ChatState::Changes s;
        s.conversationId = u"conv-1"_s;
        s.isConnected = true;
        QList<ChatMessage> withIds;
        int second = 1;
        for (ChatMessage m : rows) {
            m.conversationId = u"conv-1"_s;
            // Each row is one second later than the one before, scaled by a million: the first
            // gets 1'760'000'001'000'000 and the second 1'760'000'002'000'000. Equal times would
            // leave the order of the rows open.
            m.createdAt = ChatDateTime{(1'760'000'000 + second++) * 1'000'000, true};
            withIds.append(m);
        }
        s.messages = withIds;
        controller.publish(ChatUiState::of(ChatState::initial(false, false).copyWith(s), false, {}));
    }
    QString textOf(const QString &objectName)
    {
        const auto items = all(objectName);
        return items.isEmpty() ? u"<none>"_s : items.first()->property("text").toString();
    }
    // Looks at the first item with the name only. isVisible() also takes the item's ancestors into
    // account but not opacity, so an item still fading in already counts as shown; settled()
    // covers that part.
    bool shown(const QString &objectName)
    {
        const auto items = all(objectName);
        return !items.isEmpty() && items.first()->isVisible();
    }
    // Emits clicked directly, so neither the item's position nor its enabled state is tested. The
    // ASSERT ends only this helper, not the test that called it.
    void press(const QString &objectName)
    {
        const auto items = all(objectName);
        ASSERT_FALSE(items.isEmpty()) << objectName.toStdString();
        QMetaObject::invokeMethod(items.first(), "clicked");
    }
    // Opens the card through the pin's signal and returns once the dialog is fully opaque, so a
    // picture can be taken right after it. The card has to be visible first, because settled()
    // looks the dialog up only once.
    void openAsk()
    {
        QQuickItem *pin = find<QQuickItem>(u"interactivePin"_s);
        ASSERT_NE(pin, nullptr);
        QMetaObject::invokeMethod(pin, "openRequested");
        ASSERT_TRUE(osvara::test::waitFor([&] { return shown(u"askCard"_s); }));
        settled(u"interactiveAskDialog"_s);
    }
    // The first item of the window's visual tree, or object (a popup) declared in one, with that
    // name: the ask card's item has no QObject parent, so the window's own children miss it.
    static QObject *named(QQuickItem *from, const QString &objectName)
    {
        if (!from)
            return nullptr;
        if (from->objectName() == objectName)
            return from;
        // A popup is not an item, so childItems() never lists it; it is found among the direct
        // QObject children of the items visited. The visual children are then searched depth
        // first.
        for (QObject *child : from->children())
            if (child->objectName() == objectName)
                return child;
        for (QQuickItem *child : from->childItems())
            if (QObject *found = named(child, objectName))
                return found;
        return nullptr;
    }
    QObject *named(const QString &objectName) { return named(window().contentItem(), objectName); }
    // Waits until the named popup or item has finished fading in, for its picture.
    void settled(const QString &objectName)
    {
        // The lookup happens once and is not retried, so the popup or item must already exist when
        // this is called. Only its opacity is waited for.
        QObject *target = named(objectName);
        ASSERT_NE(target, nullptr) << objectName.toStdString();
        ASSERT_TRUE(osvara::test::waitFor([&] { return target->property("opacity").toReal() == 1.0; }));
    }
    // Null when no request is being answered, as after a stop or for a request whose session
    // failed. Ask for it anew each time instead of keeping the pointer across such a change.
    AskCardController *card() const { return controller.interactive()->card(); }
    // Called as the last step of a test, so that it covers warnings from every view the test
    // opened.
    void expectNoWarnings() { EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString(); }

    // Its composerChat and composerUploads record what the page starts and leave it pending until
    // the test resolves, advances or fails it.
    osvara::test::FakeChatController controller;
};

TEST_F(InteractiveViewTest, ThePinSaysHowFarTheAnswersHaveComeAndOpensTheAskCard)
{
    using namespace osvara::chat::test;
    // Of the three fields city, mode and pets, only mode has a value beforehand, which makes the
    // count 1 of 3.
    ASSERT_NE(loadPage({askRow(u"m1"_s, request(u"r1"_s, threeFields(),
                                                osvara::core::JsonObject{{u"mode"_s, u"car"_s}}))}),
              nullptr);
    ASSERT_TRUE(osvara::test::waitFor([&] { return shown(u"interactivePin"_s); }));
    EXPECT_EQ(textOf(u"interactivePinStatus"_s), u"1/3 answered"_s);
    EXPECT_EQ(textOf(u"interactivePinAnswer"_s), u"Answer"_s);
    EXPECT_EQ(textOf(u"interactivePinTitle"_s), u"Trip details"_s);
    EXPECT_TRUE(shown(u"interactivePending"_s)); // the message itself shows the pending card
    settled(u"interactivePinFace"_s);
    EXPECT_TRUE(screenshot(screenshotPath(u"interactive-pin"_s)));

    openAsk();
    // The card opens at the first field without an answer. City is empty here, so that is question
    // 1, although mode further on is already answered.
    EXPECT_EQ(textOf(u"askQuestionLine"_s), u"Question 1 of 3"_s);
    EXPECT_EQ(textOf(u"askProgressLine"_s), u"1 of 3 answered · Required"_s);
    // City is required and still empty, so the step must stay and show its error instead of moving
    // on.
    press(u"askNext"_s);
    EXPECT_TRUE(
        osvara::test::waitFor([&] { return textOf(u"askFieldError"_s) == u"Add an answer to continue."_s; }));
    EXPECT_TRUE(shown(u"askFieldError"_s));
    EXPECT_TRUE(screenshot(screenshotPath(u"interactive-ask-step"_s)));

    // Typing writes the answer; the pin follows.
    QQuickItem *field = all(u"askTextField"_s).value(0);
    ASSERT_NE(field, nullptr);
    field->setProperty("text", u"Oslo"_s);
    // Setting text from code does not emit textEdited, which a text input emits for user edits
    // only. Without this line the answer would not be written and the pin would stay at 1/3.
    QMetaObject::invokeMethod(field, "textEdited");
    EXPECT_TRUE(
        osvara::test::waitFor([&] { return textOf(u"interactivePinStatus"_s) == u"2/3 answered"_s; }));
    EXPECT_FALSE(shown(u"askFieldError"_s));
    press(u"askNext"_s);
    EXPECT_TRUE(osvara::test::waitFor([&] { return textOf(u"askQuestionLine"_s) == u"Question 2 of 3"_s; }));

    // Stopping takes two steps: this only brings up the sheet that asks for confirmation, and the
    // message is sent by its discard button.
    press(u"askStop"_s);
    ASSERT_TRUE(osvara::test::waitFor([&] { return shown(u"askStopTitle"_s); }));
    EXPECT_EQ(textOf(u"askStopTitle"_s), u"Stop answering?"_s);
    EXPECT_EQ(textOf(u"askKeepAnswering"_s), u"Keep answering"_s);
    EXPECT_EQ(textOf(u"askStopAndDiscard"_s), u"Stop and discard"_s);
    settled(u"askStopSheet"_s);
    EXPECT_TRUE(screenshot(screenshotPath(u"interactive-stop-sheet"_s)));
    press(u"askStopAndDiscard"_s);
    // Checked without waiting: the send has to be started within the click itself.
    ASSERT_EQ(controller.composerChat.sends.size(), 1);
    EXPECT_EQ(controller.composerChat.sends.first().text, u"Stopped answering this request"_s);
    // The send stays pending until this reply. After it the card has to be gone from the view and
    // its controller released.
    controller.composerChat.sends[0].reply.resolve(SendMessageResult{true, u"conv-1"_s, std::nullopt});
    EXPECT_TRUE(osvara::test::waitFor([&] { return !shown(u"askCard"_s) && card() == nullptr; }));
    expectNoWarnings();
}

TEST_F(InteractiveViewTest, OptionalFormsDatesAndAttachmentRows)
{
    using namespace osvara::chat::test;
    // Neither field is required, so the pin and the progress line speak of optional details
    // instead of counting answers. The attachment field takes up to three files.
    osvara::core::JsonArray fields{
        field(u"when"_s, u"date"_s, false),
        field(u"docs"_s, u"attachment"_s, false,
              osvara::core::JsonObject{{u"maxFiles"_s, 3}, {u"capture"_s, u"files"_s}})};
    ASSERT_NE(loadPage({askRow(u"m1"_s, request(u"r1"_s, fields))}), nullptr);
    ASSERT_TRUE(osvara::test::waitFor([&] { return shown(u"interactivePin"_s); }));
    EXPECT_EQ(textOf(u"interactivePinStatus"_s), u"Optional details"_s);
    settled(u"interactivePinFace"_s);
    EXPECT_TRUE(screenshot(screenshotPath(u"interactive-pin-optional"_s)));

    openAsk();
    EXPECT_EQ(textOf(u"askDateButton"_s), u"Choose a date"_s);
    EXPECT_EQ(textOf(u"askProgressLine"_s), u"Optional questions · Optional"_s);
    EXPECT_TRUE(screenshot(screenshotPath(u"interactive-date"_s)));
    press(u"askDateButton"_s);
    ASSERT_TRUE(osvara::test::waitFor([&] { return shown(u"askMonthGrid"_s); }));
    settled(u"askDatePicker"_s);
    EXPECT_TRUE(screenshot(screenshotPath(u"interactive-date-picker"_s)));
    // A pick writes the date and closes the picker, as a tap on a day of the grid does.
    QObject *picker = named(u"askDatePicker"_s);
    ASSERT_NE(picker, nullptr);
    QMetaObject::invokeMethod(picker, "close");
    // The date goes straight to the card's controller, past the grid, which is why the picker is
    // closed by hand above. The pick also moves on to question 2 without askNext being pressed.
    card()->pickDateText(u"2026-03-09"_s);
    EXPECT_TRUE(osvara::test::waitFor([&] { return textOf(u"askQuestionLine"_s) == u"Question 2 of 2"_s; }));

    QTemporaryDir dir;
    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(QColor(u"#7B6BF8"_s));
    ASSERT_TRUE(photo.save(dir.filePath(u"PHOTO.PNG"_s), "PNG"));
    // Only the picture exists on disk; the two PDF paths name no file, yet an upload is expected
    // to start for each of the three. The picture's upper-case extension must be accepted too.
    card()->attachPaths({dir.filePath(u"a.pdf"_s), dir.filePath(u"b.pdf"_s), dir.filePath(u"PHOTO.PNG"_s)});
    auto &uploads = controller.composerUploads;
    ASSERT_EQ(uploads.uploads.size(), 3);
    // The three uploads are put into different states, addressed by the order they were attached
    // in: 0.456 is shown rounded as 46%, the second is done and the third fails.
    uploads.uploads[0].progress(dir.filePath(u"a.pdf"_s), 0.456);
    uploads.succeed(1);
    uploads.fail(2, ChatUploadException{u"too large"_s, false, std::nullopt});
    QStringList statuses;
    // The list is rebuilt on every poll, and the last one is kept for the comparison below. The
    // failure is reported last, so its text tells that the rows have caught up.
    ASSERT_TRUE(osvara::test::waitFor([&] {
        statuses.clear();
        for (QQuickItem *s : all(u"askUploadStatus"_s))
            statuses << s->property("text").toString();
        return statuses.size() == 3 && statuses.contains(u"Upload failed"_s);
    }));
    EXPECT_EQ(statuses, (QStringList{u"Uploading 46%"_s, u"Ready"_s, u"Upload failed"_s}));
    EXPECT_FALSE(shown(u"askAddAttachment"_s)); // three of three
    EXPECT_TRUE(screenshot(screenshotPath(u"interactive-attachments"_s)));
    expectNoWarnings();
}

// The desktop has no camera: a required camera field opens a picture chooser, and the picked
// picture uploads as a photo would, which answers the field.
TEST_F(InteractiveViewTest, ARequiredCameraFieldIsAnsweredWithAPictureFile)
{
    using namespace osvara::chat::test;
    osvara::core::JsonArray fields{
        field(u"shot"_s, u"attachment"_s, true,
              osvara::core::JsonObject{{u"maxFiles"_s, 1}, {u"capture"_s, u"camera"_s}})};
    ASSERT_NE(loadPage({askRow(u"m1"_s, request(u"r1"_s, fields))}), nullptr);
    ASSERT_TRUE(osvara::test::waitFor([&] { return shown(u"interactivePin"_s); }));
    openAsk();
    auto *chooser = find<QObject>(u"askCameraDialog"_s);
    ASSERT_NE(chooser, nullptr);
    // The chooser is a dialog object and not an item of the page, so it is given the test's window
    // as its parent before it opens.
    chooser->setProperty("parentWindow", QVariant::fromValue(static_cast<QWindow *>(&window())));
    press(u"askAddAttachment"_s);
    ASSERT_TRUE(osvara::test::waitFor([&] { return chooser->property("visible").toBool(); }));
    EXPECT_EQ(chooser->property("title").toString(), u"Take a photo"_s);
    const QStringList filters = chooser->property("nameFilters").toStringList();
    ASSERT_EQ(filters.size(), 1);
    EXPECT_TRUE(filters.first().contains(u"*.jpg"_s));
    EXPECT_FALSE(filters.first().contains(u"*.mp4"_s)); // pictures only

    QTemporaryDir dir;
    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(QColor(u"#7B6BF8"_s));
    const QString path = dir.filePath(u"shot.jpg"_s);
    ASSERT_TRUE(photo.save(path, "JPG"));
    chooser->setProperty("selectedFile", QUrl::fromLocalFile(path));
    // Makes sure the chooser took the file before accepted is emitted, since the upload is made
    // from the selected file.
    ASSERT_EQ(chooser->property("selectedFile").toUrl(), QUrl::fromLocalFile(path));
    QMetaObject::invokeMethod(chooser, "accepted"); // as the chooser's own accept button reports it
    // Emitting accepted by hand runs its handlers but does not hide the dialog, so it is closed
    // separately.
    QMetaObject::invokeMethod(chooser, "close");
    auto &uploads = controller.composerUploads;
    ASSERT_TRUE(osvara::test::waitFor([&] { return uploads.uploads.size() == 1; }));
    EXPECT_EQ(uploads.uploads.first().path, path);
    uploads.succeed(0);
    ASSERT_TRUE(osvara::test::waitFor([&] {
        const auto items = all(u"askUploadStatus"_s);
        return !items.isEmpty() && items.first()->property("text").toString() == u"Ready"_s;
    }));
    expectNoWarnings();
}

TEST_F(InteractiveViewTest, ReceiptsShowTheirStatusAndTheAnswersShared)
{
    using namespace osvara::chat::test;
    osvara::core::JsonArray fields = threeFields();
    osvara::core::JsonObject submitted = requestJson(u"r1"_s, fields, {}, u"submitted"_s);
    // City has no value, and false for pets counts as an answer, so this receipt reads "2
    // answers". The request r4 below holds a single value and checks the singular.
    submitted.insert(u"response"_s, jsonOf(R"({"values":{"mode":"car","pets":false}})"));
    osvara::core::JsonObject yes = requestJson(u"r4"_s, fields, {}, u"submitted"_s);
    yes.insert(u"response"_s, jsonOf(R"({"values":{"pets":true}})"));
    ASSERT_NE(loadPage({askRow(u"m1"_s, InteractiveRequestData::fromJson(submitted)),
                        askRow(u"m2"_s, request(u"r2"_s, fields, {}, u"declined"_s)),
                        askRow(u"m3"_s, request(u"r3"_s, fields, {}, u"superseded"_s)),
                        askRow(u"m4"_s, InteractiveRequestData::fromJson(yes))}),
              nullptr);
    QStringList statuses;
    ASSERT_TRUE(osvara::test::waitFor([&] {
        statuses.clear();
        // Hidden status items are left out, so the count reaches four only when each of the four
        // receipts is really on show. Their order follows the rows.
        for (QQuickItem *s : all(u"interactiveReceiptStatus"_s))
            if (s->isVisible())
                statuses << s->property("text").toString();
        return statuses.size() == 4;
    }));
    EXPECT_EQ(statuses, (QStringList{u"2 answers"_s, u"Declined"_s, u"Replaced"_s, u"1 answer"_s}));
    EXPECT_FALSE(shown(u"interactivePin"_s)); // nothing pending
    EXPECT_TRUE(screenshot(screenshotPath(u"interactive-receipts"_s)));

    QQuickItem *first = all(u"interactiveReceiptArea"_s).value(0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->property("enabled").toBool());
    EXPECT_FALSE(all(u"interactiveReceiptArea"_s).value(1)->property("enabled").toBool()); // declined
    // The answers dialog of the first receipt; a declined one does not open.
    const QList<QQuickItem *> surfaces = all(u"interactiveAskSurface"_s);
    ASSERT_EQ(surfaces.size(), 4);
    // Called directly, past the disabled area, so the surface itself has to refuse for a declined
    // request. It goes before the first receipt's call, whose dialog is then the one expected to
    // show.
    QMetaObject::invokeMethod(surfaces.at(1), "openAnswers");
    QMetaObject::invokeMethod(surfaces.at(0), "openAnswers");
    QStringList values;
    ASSERT_TRUE(osvara::test::waitFor([&] {
        values.clear();
        for (QQuickItem *v : all(u"interactiveAnswerValue"_s))
            if (v->isVisible())
                values << v->property("text").toString();
        return values.size() >= 2;
    }));
    EXPECT_EQ(textOf(u"interactiveAnswersTitle"_s), u"2 answers shared"_s);
    // Answers are shown in the words of the form, not as raw values: "car" becomes "By car" and
    // false becomes "No".
    EXPECT_TRUE(values.contains(u"By car"_s));
    EXPECT_TRUE(values.contains(u"No"_s));
    EXPECT_TRUE(screenshot(screenshotPath(u"interactive-answers"_s)));
    EXPECT_FALSE(values.contains(u"Yes"_s)); // only the first receipt's dialog opened
    // Opening the fourth receipt does bring up "Yes", which shows that its absence above came from
    // the dialog being closed and not from a missing value.
    QMetaObject::invokeMethod(surfaces.at(3), "openAnswers");
    ASSERT_TRUE(osvara::test::waitFor([&] {
        for (QQuickItem *v : all(u"interactiveAnswerValue"_s))
            if (v->isVisible() && v->property("text").toString() == u"Yes"_s)
                return true;
        return false;
    }));
    expectNoWarnings();
}

// A step change shows the step left, inert, fading out over the new one until the fade ends; a
// text step then has the keyboard. Under reduced motion the step changes at once.
class InteractiveStepViewTest : public InteractiveViewTest, public ::testing::WithParamInterface<bool> {};

TEST_P(InteractiveStepViewTest, AStepChangeCrossFadesAndATextStepTakesTheKeyboard)
{
    using namespace osvara::chat::test;
    const bool reducedMotion = GetParam();
    ChatPageServices services;
    services.scheduler = &controller.scheduler;
    services.reducedMotion = reducedMotion;
    // Set before the page is loaded, so that the first step is already built under the chosen
    // motion setting. The scheduler is the controller's own, handed over again along with the
    // flag.
    controller.page()->setServices(services);
    // With city answered beforehand the card opens at question 2, the mode step, which leaves a
    // text step to go back to.
    ASSERT_NE(loadPage({askRow(u"m1"_s, request(u"r1"_s, threeFields(),
                                                osvara::core::JsonObject{{u"city"_s, u"Oslo"_s}}))}),
              nullptr);
    ASSERT_TRUE(osvara::test::waitFor([&] { return shown(u"interactivePin"_s); }));
    openAsk();
    ASSERT_EQ(textOf(u"askQuestionLine"_s), u"Question 2 of 3"_s);
    QQuickItem *leavingStep = all(u"askLeavingStep"_s).value(0);
    ASSERT_NE(leavingStep, nullptr);
    // Reads the property anew on each call, because the item exists only while a step is fading
    // out and is null otherwise.
    const auto leaving = [&] { return qvariant_cast<QQuickItem *>(leavingStep->property("item")); };
    EXPECT_EQ(leaving(), nullptr);

    press(u"askPrevious"_s);
    EXPECT_EQ(textOf(u"askQuestionLine"_s), u"Question 1 of 3"_s);
    // Both branches look right after the click, before any waiting: the step left must already be
    // in place when animated, and must never appear under reduced motion.
    if (reducedMotion) {
        EXPECT_EQ(leaving(), nullptr);
    } else {
        ASSERT_NE(leaving(), nullptr);
        EXPECT_FALSE(leaving()->isEnabled());
        // The step fading out has to keep the content of its own field, mode, although the card
        // behind it has already moved to city.
        const QQuickItem *label = leaving()->findChild<QQuickItem *>(u"askFieldLabel"_s);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->property("text").toString().startsWith(u"mode label"_s));
        ASSERT_TRUE(osvara::test::waitFor([&] { return leaving() == nullptr; }, 3000));
    }
    // Exactly one text field may be left once the change is over. It takes the focus without a
    // click and still holds the answer given beforehand.
    const QList<QQuickItem *> fields = all(u"askTextField"_s);
    ASSERT_EQ(fields.size(), 1);
    EXPECT_TRUE(osvara::test::waitFor([&] { return fields.first()->hasActiveFocus(); }));
    EXPECT_EQ(fields.first()->property("text").toString(), u"Oslo"_s);
    expectNoWarnings();
}

INSTANTIATE_TEST_SUITE_P(Motion, InteractiveStepViewTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &p) {
                             return p.param ? "Reduced" : "Animated";
                         });

TEST_F(InteractiveViewTest, AFailedSessionShowsNoPinAndTheDialogClosesAtOnce)
{
    using namespace osvara::chat::test;
    osvara::core::JsonObject broken = requestJson(u"r1"_s, threeFields());
    osvara::core::JsonArray messages = broken.value(u"a2uiMessages"_s).toArray();
    // Replaces the form's first message with one whose root component is "Other", which makes the
    // session fail. The changed array then has to be put back into the request.
    messages[0] = jsonOf(
        R"({"surfaceUpdate":{"surfaceId":"ask-r1","components":[{"id":"root","component":{"Other":{}}}]}})");
    broken.insert(u"a2uiMessages"_s, messages);
    ASSERT_NE(loadPage({askRow(u"m1"_s, InteractiveRequestData::fromJson(broken))}), nullptr);
    // Waiting for the pending card first makes the next check meaningful: the page has drawn the
    // request by then, so a missing pin is not just a late one.
    ASSERT_TRUE(osvara::test::waitFor([&] { return shown(u"interactivePending"_s); }));
    EXPECT_FALSE(shown(u"interactivePin"_s));
    QList<QObject *> dialogs = window().findChildren<QObject *>(u"interactiveAskDialog"_s);
    ASSERT_EQ(dialogs.size(), 1);
    // Without a pin nothing in the view leads here, so the dialog is opened directly. With no card
    // to show it must not stay open.
    QMetaObject::invokeMethod(dialogs.first(), "open");
    EXPECT_TRUE(osvara::test::waitFor([&] { return !dialogs.first()->property("visible").toBool(); }));
    EXPECT_EQ(card(), nullptr);
    expectNoWarnings();
}

} // namespace
