// Interactive requests end to end against a private stand-in backend: "ask" brings the pin; every
// field answered and a file uploaded, submit sends the answer once and the request becomes a
// receipt with its answers; a card closed during an upload and opened again shows the upload;
// declining sends no values; the asking turn, which ends without a final answer, leaves the chat
// idle, and so does the reply to the answer.
#include "feature/chat/controller/chat_user_scope.h"
#include "feature/chat/controller/connected/connected_controller_fixture.h"
#include "feature/chat/controller/interactive_input/interactive_ask_surface_data.h"
#include "wait.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

// Drives a chat page through the composer, the pin and the ask card, and then compares three views
// of the outcome: the pin, the ask row in the timeline and the request body the server recorded.
// Nearly all steps are asynchronous, so the tests wait for a visible state before the next action.
class InteractiveDevServerTest : public test_support::ConnectedControllerFixture {
protected:
    InteractiveDevServerTest() : ConnectedControllerFixture(u"ask@example.com"_s) {}

    void SetUp() override
    {
        ConnectedControllerFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Must exist before the scope's factory runs, which hands out a raw pointer to it. It is
        // also declared before scope, so it is destroyed after the controller that uses it.
        uploads = std::make_shared<ChatUploadService>(service);
        scope = std::make_unique<ChatUserScope>([this] {
            ChatController::Services c = services();
            c.uploads = uploads.get();
            c.composer.showError = [this](const QString &m) { errors << m; };
            // Reports the notice as already seen, so the tests need no step for it.
            c.composer.privacyNoticeSeen = [] { return true; };
            return std::make_shared<ChatController>(c);
        });
        page = scope->controller();
        page->viewOpened();
        // Sending starts only once the socket is connected, since the pin and the turn's events
        // are what the tests wait for.
        ASSERT_TRUE(test::waitFor([&] { return page->uiState().connected; }, 10000));
    }

    InteractiveInputController &interactive() { return *page->interactive(); }
    // Types and sends as a user would: the text with the cursor at its end, then Return without a
    // modifier. handleKey must return true, which means the composer took the key.
    void send(const QString &text)
    {
        page->composer()->edit(text, int(text.size()), int(text.size()));
        ASSERT_TRUE(page->composer()->handleKey(Qt::Key_Return, Qt::NoModifier, false));
    }
    // A failed ASSERT in a helper ends the helper only; the calling test continues with its next
    // line.
    void waitForPin()
    {
        ASSERT_TRUE(test::waitFor([&] { return interactive().pin().visible; }, 30000));
    }
    // Writes 2048 filler bytes, so only the name makes it look like a document. The local QFile
    // closes when the function returns, which puts the bytes on disk before the caller attaches
    // the path.
    QString file(const QString &name)
    {
        QString path = _dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2048, 'x'));
        return path;
    }
    // The bodies of the answers posted to "/messages".
    QList<QJsonObject> answers()
    {
        QList<QJsonObject> out;
        // Goes by what the server recorded, not by what the client believes it sent. Ordinary chat
        // messages may use the same path, so a body counts only if its "meta" has an
        // "interactiveResponse" object.
        for (const QJsonValue r : server.get(u"/__control/requests"_s).value(u"requests"_s).toArray()) {
            if (r[u"method"_s].toString() != u"POST"_s || r[u"path"_s].toString() != u"/messages"_s)
                continue;
            const QJsonObject body = QJsonDocument::fromJson(r[u"body"_s].toString().toUtf8()).object();
            if (body[u"meta"_s][u"interactiveResponse"_s].isObject())
                out << body;
        }
        return out;
    }
    // The timeline's surface of the ask row, or a default one.
    InteractiveAskSurfaceData askSurface()
    {
        // Takes the first matching row from the top. With two ask rows in the timeline it keeps
        // returning the earlier one, which is why the superseded case below searches the rows
        // itself.
        ChatRenderItemModel *items = page->items();
        for (int i = 0; i < items->count(); ++i) {
            auto d = items->data(items->index(i), ChatRenderItemModel::InteractiveAskRole)
                         .value<InteractiveAskSurfaceData>();
            if (d.present)
                return d;
        }
        return {};
    }
    // Gives an empty string when there is no card or no upload at that index, so it can be polled
    // while a card is closed or an upload has not yet appeared.
    QString uploadStatus(int i)
    {
        AskCardController *c = interactive().card();
        if (!c || c->state().uploads.size() <= i)
            return {};
        return c->state().uploads.at(i).toMap().value(u"status"_s).toString();
    }

    std::shared_ptr<ChatUploadService> uploads;
    QStringList errors;
    std::unique_ptr<ChatUserScope> scope;
    ChatController *page = nullptr;
};

TEST_F(InteractiveDevServerTest, EveryFieldAnsweredAndAFileUploadedSubmitsOnceAndLeavesAReceipt)
{
    send(u"please ask me about the trip"_s);
    waitForPin();
    // The pin counts to six although the card has eight steps, 0 to 7, and the receipt later lists
    // eight answers. The two totals are different counts and need not match.
    EXPECT_EQ(interactive().pin().statusText, u"0/6 answered"_s);
    EXPECT_TRUE(askSurface().pending);
    ASSERT_TRUE(interactive().openAsk());
    AskCardController &card = *interactive().card();
    // A step change can arrive after the call that caused it, so each answer waits for the next
    // index. Without the wait the following setText could land on the previous step.
    const auto at = [&](int step) { return test::waitFor([&] { return card.state().stepIndex == step; }); };
    card.setText(u"Oslo"_s);
    card.continueStep();
    ASSERT_TRUE(at(1));
    card.setText(u"Window seat"_s);
    card.continueStep();
    ASSERT_TRUE(at(2));
    card.setText(u"2"_s);
    card.continueStep();
    ASSERT_TRUE(at(3));
    card.chooseOption(u"train"_s); // advances by itself
    ASSERT_TRUE(at(4));
    // Unlike the choice before it, this one stays on its step after an option is chosen, so it
    // needs continueStep to go from 4 to 5.
    card.chooseOption(u"wifi"_s);
    card.continueStep();
    ASSERT_TRUE(at(5));
    // A picked date moves on by itself, from 5 to 6, and so does the yes/no answer below, from 6
    // to 7. An extra continueStep here would skip a step.
    card.pickDate(QDate(2026, 5, 1));
    ASSERT_TRUE(at(6));
    card.chooseBoolean(false);
    ASSERT_TRUE(at(7));
    card.attachPaths({file(u"ticket.pdf"_s)});
    // The card is not continued until the file is ready, because the answer is expected to carry
    // it. On a timeout the last status is printed.
    ASSERT_TRUE(test::waitFor([&] { return uploadStatus(0) == u"Ready"_s; }, 20000))
        << uploadStatus(0).toStdString();
    EXPECT_EQ(interactive().pin().statusText, u"6/6 answered"_s);
    // On the last step one call is enough to send, as the camera test shows. The second follows at
    // once like a double press, and the count of posted answers below must still be one.
    card.continueStep();
    card.continueStep();

    // The pin and the timeline row are separate views and may change at different times, so both
    // are awaited before the recorded requests are read.
    ASSERT_TRUE(test::waitFor([&] { return !interactive().pin().visible; }, 20000));
    ASSERT_TRUE(test::waitFor([&] { return !askSurface().pending; }, 20000));
    const auto posted = answers();
    ASSERT_EQ(posted.size(), 1);
    const QJsonObject response = posted.first()[u"meta"_s][u"interactiveResponse"_s].toObject();
    EXPECT_EQ(response[u"status"_s].toString(), u"submitted"_s);
    EXPECT_EQ(response[u"values"_s][u"city"_s].toString(), u"Oslo"_s);
    // toInt gives 0 for a JSON string, so this passes only if the typed text "2" was sent as a
    // number.
    EXPECT_EQ(response[u"values"_s][u"travellers"_s].toInt(), 2);
    EXPECT_EQ(response[u"values"_s][u"date"_s].toString(), u"2026-05-01"_s);
    // The default is true, so a missing "pets" value fails here. Only an explicit false passes,
    // which tells an answered "no" from no answer.
    EXPECT_FALSE(response[u"values"_s][u"pets"_s].toBool(true));
    // The one file must appear twice: as a value of its field here and in the message's
    // "attachments" below.
    EXPECT_EQ(response[u"values"_s][u"documents"_s].toArray().size(), 1);
    EXPECT_EQ(posted.first()[u"text"_s].toString(), u"Provided requested details"_s);
    EXPECT_EQ(posted.first()[u"attachments"_s].toArray().size(), 1);

    const InteractiveAskSurfaceData receipt = askSurface();
    EXPECT_EQ(receipt.statusText, u"8 answers"_s);
    QStringList values;
    // The receipt shows labels and not the raw values: "train" becomes "By train", false becomes
    // "No" and the list of one file becomes "1 attachment". The order is that of the steps.
    for (const QVariant &a : receipt.answers)
        values << a.toMap().value(u"value"_s).toString();
    EXPECT_EQ(values, (QStringList{u"Oslo"_s, u"Window seat"_s, u"2"_s, u"By train"_s, u"Wi-Fi"_s,
                                   u"2026-05-01"_s, u"No"_s, u"1 attachment"_s}));
    // The answer message itself is not a row of the timeline.
    for (int i = 0; i < page->items()->count(); ++i)
        EXPECT_NE(page->items()->data(page->items()->index(i), ChatRenderItemModel::TextRole).toString(),
                  u"Provided requested details"_s);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// A required camera field ("ask-camera") is answered here with a picture file: it uploads like a
// picked photo and the answer carries it.
TEST_F(InteractiveDevServerTest, ARequiredCameraFieldIsAnsweredWithAPictureFile)
{
    send(u"ask-camera for my ticket"_s);
    waitForPin();
    ASSERT_TRUE(interactive().openAsk());
    AskCardController &card = *interactive().card();
    const QString picture = _dir.filePath(u"ticket.png"_s);
    // A real image, unlike the filler files of the other tests. QImage picks the PNG format from
    // the file's extension.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture));
    card.attachPaths({picture});
    ASSERT_TRUE(test::waitFor([&] { return uploadStatus(0) == u"Ready"_s; }, 20000))
        << uploadStatus(0).toStdString();
    // This request has a single field, so the one upload completes it and the next continueStep
    // sends the answer.
    EXPECT_EQ(interactive().pin().statusText, u"1/1 answered"_s);
    card.continueStep();

    ASSERT_TRUE(test::waitFor([&] { return !askSurface().pending; }, 20000));
    const auto posted = answers();
    ASSERT_EQ(posted.size(), 1);
    const QJsonObject response = posted.first()[u"meta"_s][u"interactiveResponse"_s].toObject();
    EXPECT_EQ(response[u"status"_s].toString(), u"submitted"_s);
    EXPECT_EQ(response[u"values"_s][u"ticket"_s].toArray().size(), 1);
    ASSERT_EQ(posted.first()[u"attachments"_s].toArray().size(), 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(InteractiveDevServerTest, AClosedCardKeepsItsUploadAndDecliningSendsNoValues)
{
    send(u"ask me"_s);
    waitForPin();
    ASSERT_TRUE(interactive().openAsk());
    // Jumps straight to the attachment step and leaves the seven before it unanswered, which
    // declining must allow.
    interactive().card()->goToStep(7);
    interactive().card()->attachPaths({file(u"plan.pdf"_s)});
    // Closes without waiting for the upload, so the file has to go on uploading with no card to
    // show it.
    interactive().closeAsk();
    // The card may go away a little after closeAsk returns. Opening again only once it is null
    // makes sure that a new card is tested and not the old one.
    ASSERT_TRUE(test::waitFor([&] { return interactive().card() == nullptr; }));
    ASSERT_TRUE(interactive().openAsk());
    // The card opens on the first unanswered step; the upload shows on the attachment step.
    interactive().card()->goToStep(7);
    ASSERT_FALSE(uploadStatus(0).isEmpty());
    // How far the upload got meanwhile depends on timing, so both states are accepted; what
    // matters is that it is still listed.
    EXPECT_TRUE(uploadStatus(0).startsWith(u"Uploading"_s) || uploadStatus(0) == u"Ready"_s)
        << uploadStatus(0).toStdString();
    ASSERT_TRUE(test::waitFor([&] { return uploadStatus(0) == u"Ready"_s; }, 20000));

    // Declined with a finished upload on purpose: the checks below want both the values and the
    // attachments empty, so the file must not slip into the answer.
    interactive().card()->decline();
    ASSERT_TRUE(test::waitFor([&] { return askSurface().statusText == u"Declined"_s; }, 20000));
    EXPECT_FALSE(interactive().pin().visible);
    const auto posted = answers();
    ASSERT_EQ(posted.size(), 1);
    const QJsonObject response = posted.first()[u"meta"_s][u"interactiveResponse"_s].toObject();
    EXPECT_EQ(response[u"status"_s].toString(), u"declined"_s);
    EXPECT_TRUE(response[u"values"_s].toObject().isEmpty());
    EXPECT_TRUE(posted.first()[u"attachments"_s].toArray().isEmpty());
    EXPECT_EQ(posted.first()[u"text"_s].toString(), u"Stopped answering this request"_s);
}

TEST_F(InteractiveDevServerTest, TheAskingTurnAndTheReplyToItsAnswerEachEndIdle)
{
    // Idle means that all four signs agree: not busy, no active turn, an empty status line and no
    // conversation marked busy. One left set would keep a progress sign on the screen.
    const auto idle = [&] {
        const ChatUiState &ui = page->uiState();
        return !ui.busy && !ui.turnActive && ui.statusLine.isEmpty() && ui.busyConversationIds.isEmpty();
    };
    const auto hasText = [&](const QString &text) {
        for (int i = 0; i < page->items()->count(); ++i)
            if (page->items()->data(page->items()->index(i), ChatRenderItemModel::TextRole).toString() ==
                text)
                return true;
        return false;
    };
    send(u"ask me"_s);
    // Checked right after sending, before any wait. It proves that the chat did become busy, so
    // the later idle state is a real change and not the state it started in.
    ASSERT_TRUE(page->uiState().busy);
    waitForPin();
    // the turn's last events are "turn.completed" and "agent.completed", with no final answer
    ASSERT_TRUE(test::waitFor(idle, 20000)) << page->uiState().statusLine.toStdString();
    // The turn is over but its question is still open: going idle must not take the pin away.
    EXPECT_TRUE(interactive().pin().visible);

    ASSERT_TRUE(interactive().openAsk());
    interactive().card()->decline();
    ASSERT_TRUE(test::waitFor([&] { return askSurface().statusText == u"Declined"_s; }, 20000));
    // The reply's text is awaited before the idle state. Otherwise idle could be seen in the gap
    // between declining and the start of the reply, and the second turn would go unchecked.
    ASSERT_TRUE(
        test::waitFor([&] { return hasText(u"All right, I will go on without those details."_s); }, 20000));
    ASSERT_TRUE(test::waitFor(idle, 20000)) << page->uiState().statusLine.toStdString();
}

TEST_F(InteractiveDevServerTest, UnsupportedAndSupersededRequestsShowNoPin)
{
    send(u"ask-unsupported"_s);
    ASSERT_TRUE(test::waitFor([&] { return askSurface().present; }, 30000));
    // The row is pending, yet there is no pin and openAsk returns false: a request the client
    // cannot show is still listed but cannot be opened.
    EXPECT_TRUE(askSurface().pending);
    EXPECT_FALSE(interactive().pin().visible);
    EXPECT_FALSE(interactive().openAsk());
    // Sent into the same conversation, so the unsupported row from above stays in the timeline
    // next to the new ones.
    page->sendMessage(u"ask-superseded"_s, page->uiState().conversationId, {});
    ASSERT_TRUE(test::waitFor(
        [&] {
            // Looks at each row, because askSurface() would stop at the earlier unsupported one
            // and never reach the row marked "Replaced".
            for (int i = 0; i < page->items()->count(); ++i)
                if (page->items()
                        ->data(page->items()->index(i), ChatRenderItemModel::InteractiveAskRole)
                        .value<InteractiveAskSurfaceData>()
                        .statusText == u"Replaced"_s)
                    return true;
            return false;
        },
        30000));
    EXPECT_FALSE(interactive().pin().visible);
}

} // namespace
