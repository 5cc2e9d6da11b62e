// The composer end to end against a private stand-in backend: Enter sends and the answer streams;
// a pasted screenshot and a dropped PDF upload at once, go with the message and show on its row;
// stop ends a running turn; a recording (a generated m4a) is transcribed and put in at the caret.
#include "fake_composer_ports.h"
#include "feature/chat/controller/chat_user_scope.h"
#include "feature/chat/controller/connected/connected_controller_fixture.h"
#include "feature/chat/controller/connected/timeline_items.h"
#include "wait.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

// One MPEG-4 box: its size, its four-letter type and its payload.
QByteArray box(const char *type, const QByteArray &payload)
{
    QByteArray b(4, '\0');
    // The size is big-endian and counts its own 8 header bytes, so the empty "free" box has size
    // 8.
    qToBigEndian<quint32>(quint32(8 + payload.size()), b.data());
    // Copies exactly four bytes, so the type must be at least that long.
    return b + QByteArray(type, 4) + payload;
}

// A small m4a file: an "M4A " file type and a media box of silent AAC frames.
QByteArray generatedM4a()
{
    const QByteArray ftyp =
        box("ftyp", QByteArray("M4A ") + QByteArray(4, '\0') + QByteArray("M4A mp42isom"));
    QByteArray frames;
    for (int i = 0; i < 50; ++i)
        frames += QByteArray::fromHex("21100504") + QByteArray(12, '\0'); // an empty AAC-LC frame
    // The sizes add up to 28 for the file type, 8 for the empty box and 808 for 50 frames of 16
    // bytes with their header: 844 bytes, the same on each call.
    return ftyp + box("free", {}) + box("mdat", frames);
}

class ComposerDevServerTest : public test_support::ConnectedControllerFixture {
protected:
    ComposerDevServerTest() : ConnectedControllerFixture(u"composer@example.com"_s) {}

    void SetUp() override
    {
        ConnectedControllerFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Must exist before the scope first builds a controller, because the builder hands out a
        // raw pointer to it.
        uploads = std::make_shared<ChatUploadService>(service);
        recorder.recording = generatedM4a();
        scope = std::make_unique<ChatUserScope>([this] {
            ChatController::Services c = services();
            c.uploads = uploads.get();
            c.composer.clipboard = &clipboard;
            c.composer.recorder = &recorder;
            c.composer.permission = &permission;
            // Errors are collected instead of shown, so a test can require that there were none or
            // print them when a wait fails.
            c.composer.showError = [this](const QString &m) { errors << m; };
            c.composer.privacyNoticeSeen = [] { return true; };
            c.composer.temporaryDirectory = [this] { return _dir.path(); };
            return std::make_shared<ChatController>(c);
        });
        // The first request for the controller runs the builder above. The tests start only once
        // the page reports a connection.
        page = scope->controller();
        page->viewOpened();
        ASSERT_TRUE(test::waitFor([&] { return page->uiState().connected; }, 10000));
    }

    ChatComposerController &composer() { return *page->composer(); }
    // A negative caret means the end of the text: "compare fares" goes in with 13, while "Hi
    // there" with 3 puts the caret just before "there".
    void type(const QString &text, int caret = -1)
    {
        const int at = caret < 0 ? int(text.size()) : caret;
        composer().edit(text, at, at);
    }
    bool hasRow(bool user, const QString &needle, bool streaming = false)
    {
        return chat::test_support::hasItem(*page, user, needle, streaming);
    }

    // The controller holds raw pointers to this service and to the fakes. They are declared before
    // the scope and so are destroyed after it.
    std::shared_ptr<ChatUploadService> uploads;
    test::FakeComposerClipboard clipboard;
    test::FakeAudioRecorder recorder;
    test::FakeMicrophonePermission permission;
    QStringList errors;
    std::unique_ptr<ChatUserScope> scope;
    // Borrowed: the scope made the controller and decides how long it lives.
    ChatController *page = nullptr;
};

TEST_F(ComposerDevServerTest, EnterSendsAndTheAnswerStreams)
{
    type(u"compare fares"_s);
    EXPECT_TRUE(composer().handleKey(Qt::Key_Return, Qt::NoModifier, false));
    // Nothing is waited for after the key press, so the emptied field and the user's row must come
    // from the send itself and not from a server reply.
    EXPECT_EQ(composer().state().text, QString());
    EXPECT_TRUE(hasRow(true, u"compare fares"_s));
    bool sawStreaming = false;
    ASSERT_TRUE(test::waitFor(
        [&] {
            // A streaming row lasts only a while, so each poll looks for one and the flag
            // remembers it. Checking after the wait would find only the finished answer.
            sawStreaming = sawStreaming || hasRow(false, u"Option"_s, true);
            return hasRow(false, u"```python"_s) && !page->uiState().busy;
        },
        30000));
    EXPECT_TRUE(sawStreaming);
    EXPECT_TRUE(page->uiState().conversationId.startsWith(u"conv-"_s));
}

TEST_F(ComposerDevServerTest, APastedScreenshotAndADroppedPdfUploadAndGoWithTheMessage)
{
    QImage shot(64, 40, QImage::Format_RGB32);
    shot.fill(QColor(u"#7B6BF8"_s));
    QBuffer png;
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    ASSERT_TRUE(shot.save(&png, "PNG"));
    clipboard.png = png.data();
    composer().paste();
    const QString pdf = _dir.filePath(u"Report (final).pdf"_s);
    {
        // The block closes the file, so its bytes are written out before the drop reads it.
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n1 0 obj <<>> endobj\ntrailer <<>>\n%%EOF\n");
    }
    composer().drop({QUrl::fromLocalFile(pdf)});
    ASSERT_EQ(composer().pending().size(), 2);
    // The PDF comes second because the paste came first. The space and both brackets in its name
    // each turn into an underscore.
    EXPECT_EQ(composer().pending().at(1).file.name, u"Report__final_.pdf"_s);
    // No text has been typed yet, so the action changes to Send on the strength of the attachments
    // alone, once they are ready to go.
    ASSERT_TRUE(test::waitFor([&] { return composer().state().action == ComposerAction::Send; }, 20000))
        << errors.join(u'|').toStdString();
    type(u"see the attached"_s);
    composer().send();
    ASSERT_TRUE(test::waitFor(
        [&] {
            // Looks at the request the backend received, to show that both files went with one
            // message and not just that the page displays them.
            for (const QJsonObject &r : server.requests(u"POST"_s, u"/messages"_s)) {
                const QJsonObject body = QJsonDocument::fromJson(r[u"body"_s].toString().toUtf8()).object();
                if (body.value(u"attachments"_s).toArray().size() == 2)
                    return true;
            }
            return false;
        },
        15000));
    bool shown = false;
    ASSERT_TRUE(test::waitFor(
        [&] {
            for (const QVariantMap &r : chat::test_support::itemsOf(*page))
                shown = shown ||
                        (chat::test_support::isUserItem(r) && r.value(u"attachments"_s).toList().size() == 2);
            return shown;
        },
        10000));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

TEST_F(ComposerDevServerTest, StopEndsARunningTurn)
{
    type(u"a long answer please"_s);
    composer().send();
    // Stop is offered once the turn is running; calling it earlier would not test a running turn.
    ASSERT_TRUE(test::waitFor([&] { return composer().state().action == ComposerAction::Stop; }, 15000));
    composer().stop();
    // The second call is deliberate: two presses must lead to a single stop request, as counted
    // below.
    composer().stop();
    ASSERT_TRUE(test::waitFor([&] { return !page->state().isAgentProcessing(); }, 20000));
    int stops = 0;
    for (const QJsonObject &r : server.requests(u"POST"_s, u"/"_s))
        stops += r[u"path"_s].toString().endsWith(u"/stop"_s);
    EXPECT_EQ(stops, 1);
    // With the turn over and the field empty, the action goes back to Speak.
    EXPECT_TRUE(test::waitFor([&] { return composer().state().action == ComposerAction::Speak; }));
}

TEST_F(ComposerDevServerTest, ARecordingIsTranscribedAndPutInAtTheCaret)
{
    type(u"Hi there"_s, 3);
    composer().startDictation();
    // Recording does not have to begin within the call, so the test waits for that phase before it
    // finishes the dictation.
    ASSERT_TRUE(
        test::waitFor([&] { return composer().state().dictationPhase == ComposerDictation::Recording; }));
    composer().finishDictation();
    // The backend's transcript names the size it received, so a match proves that the whole
    // recording arrived. The caret stood after "Hi ", so no space is added before the transcript
    // but one is needed before "there": "Hi Transcribed 844 bytes there".
    const QString expected = u"Hi Transcribed %1 bytes there"_s.arg(generatedM4a().size());
    ASSERT_TRUE(test::waitFor([&] { return composer().state().text == expected; }, 15000))
        << composer().state().text.toStdString() << " / "
        << composer().state().dictationMessage.toStdString();
    EXPECT_EQ(composer().state().dictationPhase, ComposerDictation::Idle);
    const auto sent = server.requests(u"POST"_s, u"/transcriptions"_s);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(recorder.starts.at(0).contains(u"/osvara-dictation-"_s));
    EXPECT_FALSE(QFile::exists(recorder.starts.at(0))); // deleted after its transcript
}

} // namespace
