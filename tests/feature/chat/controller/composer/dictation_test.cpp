// Dictation: the level curve, the waveform's bars and the transcript's place in the text; then the
// controller over a fake recorder and clock: permission refused, the three-minute stop whose
// transcript goes in at the caret, final and retryable codes, one request id across retries, a
// reply after a cancel dropped, a stop whose file is gone, and a hidden application's recording.
#include "composer_harness.h"
#include "feature/chat/controller/dictation/dictation_text.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace osvara::chat::test {
namespace {

// Checks dictation in two layers: the plain functions that shape levels and place a transcript,
// then the controller behind the composer, over a fake recorder, permission and clock. A
// controller test starts a recording, ends it, and gives the transcription's reply itself, with
// settle() between the steps because results arrive through the event queue. Many tests hold on to
// the recording's path to see when the file goes: it must last as long as a retry is offered and
// be deleted once the dictation is over.
TEST(DictationText, LevelsBecomeBarHeights)
{
    EXPECT_EQ(normalizeDictationAmplitude(-50), 0.0);
    EXPECT_EQ(normalizeDictationAmplitude(-60), 0.0);
    EXPECT_EQ(normalizeDictationAmplitude(-std::numeric_limits<double>::infinity()), 0.0);
    // Not a number compares false with everything, so a plain range check could let it through; it
    // has to end as 0 like silence.
    EXPECT_EQ(normalizeDictationAmplitude(std::nan("")), 0.0);
    EXPECT_EQ(normalizeDictationAmplitude(-8), 1.0);
    // The range runs from -50 to -8, which is 42 wide. -29 lies in its middle, (-29 + 50) / 42 =
    // 0.5, and the curve turns that into 0.5 to the power 1.8, about 0.287.
    EXPECT_NEAR(normalizeDictationAmplitude(-29), std::pow(0.5, 1.8), 1e-12);
    EXPECT_NEAR(normalizeDictationAmplitude(-29), 0.287, 0.001);
}

TEST(DictationText, TheWaveformShowsExactlyItsBars)
{
    // Too few levels are padded with zeros on the left, so the last level stays at the right edge.
    EXPECT_EQ(visibleDictationLevels({0.2, 0.4}, 4), (QList<double>{0.0, 0.0, 0.2, 0.4}));
    QList<double> forty;
    for (int i = 0; i < 40; ++i)
        forty << i / 40.0;
    // With more levels than bars the first 40 - 28 = 12 are dropped and the last 28 shown.
    EXPECT_EQ(visibleDictationLevels(forty, 28), forty.mid(12));
    EXPECT_TRUE(visibleDictationLevels(forty, 0).isEmpty());
}

// One insertion: offset is where the transcript goes in, caret where the cursor must stand
// afterwards. In "middle" the text before the offset already ends in a blank, so only one after
// the transcript is added, and the caret lands behind it: 3 + 5 + 1 = 9. In "clamped" the offset
// 99 becomes 2, the text's length, and a blank goes in front: 2 + 1 + 5 = 8.
struct InsertCase {
    const char *name;
    const char *text;
    int offset;
    const char *transcript;
    const char *expected;
    int caret;
};

class DictationInsertTest : public ::testing::TestWithParam<InsertCase> {};

TEST_P(DictationInsertTest, TheTranscriptGoesInWithBlanksWhereNeeded)
{
    const InsertCase &c = GetParam();
    const DictationInsertion r =
        insertDictationTranscript(QString::fromUtf8(c.text), c.offset, QString::fromUtf8(c.transcript));
    EXPECT_EQ(r.text, QString::fromUtf8(c.expected));
    EXPECT_EQ(r.caret, c.caret);
}

INSTANTIATE_TEST_SUITE_P(Cases, DictationInsertTest,
                         ::testing::Values(InsertCase{"middle", "Hi there", 3, "hello", "Hi hello there", 9},
                                           InsertCase{"empty", "", 0, "hello", "hello", 5},
                                           InsertCase{"afterABlank", "Hi ", 3, "hello", "Hi hello", 8},
                                           InsertCase{"trimmed", "Hi", 2, "  hello \n", "Hi hello", 8},
                                           InsertCase{"clamped", "Hi", 99, "hello", "Hi hello", 8}),
                         [](const auto &p) { return std::string(p.param.name); });

class DictationTest : public ComposerHarness {
protected:
    DictationController &dictation() { return composer->dictation(); }
    // A failed ASSERT leaves only this helper; the calling test goes on after it.
    void startRecording()
    {
        composer->startDictation();
        settle();
        ASSERT_EQ(dictation().state().phase, DictationPhase::recording);
    }
    // The index follows the order of the requests, and each retry adds another, so a retried
    // recording is answered at 1, then 2.
    void answer(int i, int status, const QJsonObject &body)
    {
        transcriptions[i].reply.resolve(reply(status, body));
        settle();
    }
};

// How a recording ends, and whether its file and folder are gone after it.
enum class Ending { sent, cancelled, failedStart, disposed };

// Runs one recording to each of its endings and applies the same two checks at the end: neither
// file nor folder may remain.
class DictationFiles : public DictationTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(DictationFiles, RecordIntoAnOwnerOnlyFolderThatGoesWithTheRecording)
{
    if (GetParam() == Ending::failedStart)
        recorder.startError = u"No microphone is connected."_s;
    composer->startDictation();
    settle();
    // The fake notes the path even when the start fails, so the checks below have a file and
    // folder to look for in that case too.
    ASSERT_EQ(recorder.starts.size(), 1);
    const QString file = recorder.starts.at(0);
    const QFileInfo folder(QFileInfo(file).absolutePath());
    EXPECT_NE(folder.absoluteFilePath(), QFileInfo(dir.path()).absoluteFilePath()); // never the shared folder
    EXPECT_TRUE(folder.fileName().startsWith(u"osvara-dictation-"_s));
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(u"osvara-dictation-"_s));
    switch (GetParam()) {
    case Ending::sent:
        // Masks out the owner's rights; whatever is left belongs to the group or to others and
        // must be nothing. The User bits are masked as well, because Qt reports the current user's
        // rights separately from the owner's.
        EXPECT_EQ(folder.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                  QFileDevice::Permissions{});
        composer->finishDictation();
        settle();
        ASSERT_EQ(transcriptions.size(), 1);
        EXPECT_EQ(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                  QFileDevice::Permissions{});
        answer(0, 200, {{u"data"_s, QJsonObject{{u"text"_s, u"hello"_s}}}});
        break;
    case Ending::cancelled:
        composer->cancelDictation();
        settle();
        break;
    case Ending::failedStart:
        EXPECT_EQ(state().dictationPhase, ComposerDictation::Error);
        break;
    case Ending::disposed:
        // No settle() follows: the file and folder must be gone by the time dispose() returns.
        composer->dispose();
        break;
    }
    EXPECT_FALSE(QFileInfo::exists(file));
    // Asked afresh by path, since the folder object may still hold what it read earlier.
    EXPECT_FALSE(QFileInfo::exists(folder.absoluteFilePath()));
}

// The names are indexed by the enum's value, so they must keep the order of Ending, and a new
// ending needs its name here.
const char *endingName(Ending e)
{
    static const char *const names[] = {"sent", "cancelled", "failedStart", "disposed"};
    return names[int(e)];
}

INSTANTIATE_TEST_SUITE_P(Endings, DictationFiles,
                         ::testing::Values(Ending::sent, Ending::cancelled, Ending::failedStart,
                                           Ending::disposed),
                         [](const auto &p) { return std::string(endingName(p.param)); });

TEST_F(DictationTest, ARefusedMicrophoneOffersTheSettings)
{
    permission.granted = false;
    composer->startDictation();
    settle();
    EXPECT_EQ(state().dictationPhase, ComposerDictation::Error);
    EXPECT_EQ(state().dictationMessage, u"Allow microphone access in Settings to dictate."_s);
    EXPECT_EQ(state().dictationAction, DictationErrorAction::Settings);
    composer->openMicrophoneSettings();
    EXPECT_EQ(settingsOpened, 1);
    // The permission is settled first; after a refusal the recorder is never asked to start.
    EXPECT_TRUE(recorder.starts.isEmpty());
}

TEST_F(DictationTest, NoEncoderOrNoInputDeviceSaySo)
{
    recorder.encoder = false;
    composer->startDictation();
    settle();
    EXPECT_EQ(state().dictationMessage, u"Voice recording is unavailable on this device."_s);
    recorder.encoder = true;
    recorder.startError = u"No microphone is connected."_s;
    // Starts from the error left by the first attempt, which must not block a new one.
    composer->startDictation();
    settle();
    // The recorder's own reason is not shown; the user gets one general message, without an
    // action.
    EXPECT_EQ(state().dictationMessage, u"The microphone could not be started."_s);
    EXPECT_EQ(state().dictationAction, DictationErrorAction::None);
}

TEST_F(DictationTest, ThePrivacyNoticeComesOnceAndNotNowLeavesItIdle)
{
    noticeSeen = false;
    composer->startDictation();
    EXPECT_TRUE(state().privacyNoticeOpen);
    composer->answerPrivacyNotice(false);
    EXPECT_FALSE(state().privacyNoticeOpen);
    // Declining does not mark the notice as seen, so the next start stops at it again and can be
    // answered with yes.
    EXPECT_FALSE(noticeSeen);
    // The system's permission is not asked for until the notice has been accepted.
    EXPECT_EQ(permission.asked, 0);
    composer->startDictation();
    composer->answerPrivacyNotice(true);
    settle();
    EXPECT_TRUE(noticeSeen);
    EXPECT_EQ(state().dictationPhase, ComposerDictation::Recording);
}

TEST_F(DictationTest, ARecordingShowsItsClockAndLevelsAndStopsItselfAtThreeMinutes)
{
    type(u"Hi there"_s);
    // The same text again, only to move the caret from the end to 3, just before "there".
    composer->edit(u"Hi there"_s, 3, 3);
    startRecording();
    ASSERT_EQ(recorder.starts.size(), 1);
    const QString file = recorder.starts.at(0);
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(u"osvara-dictation-"_s));
    EXPECT_TRUE(file.endsWith(u".m4a"_s));
    // the user's voice: an owner-only file in an owner-only folder of its own
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileInfo folder(QFileInfo(file).absolutePath());
    EXPECT_NE(folder.absoluteFilePath(), QFileInfo(dir.path()).absoluteFilePath());
    // The mask holds the owner's bits too, so a missing right fails as well as an extra one: 0700
    // for the folder, and 0600 for the file below.
    EXPECT_EQ(folder.permissions() & (owner | QFileDevice::ExeOwner | others), owner | QFileDevice::ExeOwner);
    EXPECT_EQ(QFileInfo(file).permissions() & (owner | QFileDevice::ExeOwner | others), owner);
    recorder.level(-29);
    EXPECT_NEAR(state().dictationLevels.value(0), 0.287, 0.001);
    for (int i = 0; i < 40; ++i)
        recorder.level(-8);
    // 1 + 40 = 41 levels came in, but the list is capped at 32.
    EXPECT_EQ(state().dictationLevels.size(), 32);
    clock.advance(7000);
    EXPECT_EQ(state().dictationElapsed, u"00:07"_s);
    dictation().start(); // ignored while recording
    EXPECT_EQ(recorder.starts.size(), 1);
    // 7000 + 173000 = 180000 ms, exactly three minutes. The clock alone triggers the stop; nothing
    // calls finishDictation().
    clock.advance(173000);
    EXPECT_EQ(state().dictationElapsed, u"03:00"_s);
    EXPECT_EQ(recorder.stopsAsked, 1);
    settle();
    ASSERT_EQ(transcriptions.size(), 1);
    EXPECT_EQ(state().dictationPhase, ComposerDictation::Transcribing);
    answer(0, 200, {{u"data"_s, QJsonObject{{u"text"_s, u"hello"_s}}}});
    EXPECT_EQ(state().text, u"Hi hello there"_s); // at the caret, as after a manual stop
    EXPECT_EQ(state().dictationPhase, ComposerDictation::Idle);
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(DictationTest, AFinalCodeDeletesTheRecordingAndARetryableOneKeepsItForTheSameRequestId)
{
    startRecording();
    composer->finishDictation();
    settle();
    const QString file = transcriptions.at(0).path;
    answer(0, 408, {{u"code"_s, u"TRANSCRIPTION_TIMEOUT"_s}, {u"message"_s, u"late"_s}});
    // The reply's code picks the text and the action; the server's own message, "late", is not
    // shown.
    EXPECT_EQ(state().dictationMessage,
              u"Transcription timed out. You can retry when your connection improves."_s);
    EXPECT_EQ(state().dictationAction, DictationErrorAction::Retry);
    EXPECT_TRUE(QFileInfo::exists(file));

    composer->retryDictation();
    settle();
    ASSERT_EQ(transcriptions.size(), 2);
    // The id belongs to the recording and not to the attempt, so a retry repeats it.
    EXPECT_EQ(transcriptions.at(1).clientRequestId, transcriptions.at(0).clientRequestId);
    // A failed request brings an exception and no response, so there is no code to read. It still
    // counts as retryable, and the next retry sends the same recording.
    transcriptions[1].reply.resolve(chat::RestResult(core::unexpected(core::QentAppException{})));
    settle();
    EXPECT_EQ(state().dictationMessage, u"Check your connection, then retry this recording."_s);
    EXPECT_EQ(state().dictationAction, DictationErrorAction::Retry);

    composer->retryDictation();
    settle();
    EXPECT_EQ(transcriptions.at(2).clientRequestId, transcriptions.at(0).clientRequestId);
    answer(2, 429, {{u"code"_s, u"TRANSCRIPTION_DAILY_LIMIT"_s}});
    EXPECT_EQ(state().dictationMessage, u"You have reached today\u2019s voice dictation limit."_s);
    EXPECT_EQ(state().dictationAction, DictationErrorAction::None);
    // No retry is offered after the daily limit, so the recording has no further use.
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(DictationTest, AnEmptyTranscriptOrAReplyWithoutJsonIsARetryableFailure)
{
    startRecording();
    composer->finishDictation();
    settle();
    // Status 200 alone is not success: the text is blank once trimmed. The reply carries no code,
    // so the one checked below is set on this side.
    answer(0, 200, {{u"data"_s, QJsonObject{{u"text"_s, u"   "_s}}}});
    EXPECT_EQ(dictation().state().code, u"TRANSCRIPTION_FAILED"_s);
    EXPECT_EQ(state().dictationMessage, u"We could not transcribe that recording. You can retry."_s);
    EXPECT_EQ(state().dictationAction, DictationErrorAction::Retry);
    composer->retryDictation();
    settle();
    // The request itself succeeded, but the optional response inside it is empty.
    transcriptions[1].reply.resolve(chat::RestResult(std::optional<core::ServerResponse>()));
    settle();
    EXPECT_EQ(dictation().state().code, u"TRANSCRIPTION_FAILED"_s);
}

TEST_F(DictationTest, AReplyAfterACancelChangesNothing)
{
    type(u"keep"_s);
    startRecording();
    composer->finishDictation();
    settle();
    EXPECT_EQ(state().dictationPhase, ComposerDictation::Transcribing);
    composer->cancelDictation();
    // Idle at once, without settle(): a cancel does not wait for the open request.
    EXPECT_EQ(state().dictationPhase, ComposerDictation::Idle);
    // The request can still be answered after the cancel; its text must not reach the field.
    answer(0, 200, {{u"data"_s, QJsonObject{{u"text"_s, u"late words"_s}}}});
    EXPECT_EQ(state().text, u"keep"_s);
    EXPECT_EQ(state().dictationPhase, ComposerDictation::Idle);
}

TEST_F(DictationTest, AStopWhoseFileIsGoneEndsWithoutRetry)
{
    startRecording();
    // Deletes the file between start and stop, so the recorder stops normally but leaves nothing
    // to transcribe.
    QFile::remove(recorder.starts.at(0));
    composer->finishDictation();
    settle();
    EXPECT_TRUE(transcriptions.isEmpty());
    EXPECT_EQ(state().dictationPhase, ComposerDictation::Error);
    EXPECT_EQ(state().dictationMessage, u"We could not transcribe that recording."_s);
    // With the file gone a retry would have nothing to send, so none is offered.
    EXPECT_EQ(state().dictationAction, DictationErrorAction::None);
}

TEST_F(DictationTest, AHiddenApplicationCancelsTheRecordingAndDeletesTheFile)
{
    startRecording();
    const QString file = recorder.starts.at(0);
    // Everything below is checked without settle(): the recording is cancelled, not stopped for
    // transcription, and its file deleted within this call.
    dictation().applicationStateChanged(Qt::ApplicationHidden);
    EXPECT_EQ(dictation().state().phase, DictationPhase::idle);
    EXPECT_EQ(recorder.cancels, 1);
    EXPECT_FALSE(QFileInfo::exists(file));
}

} // namespace
} // namespace osvara::chat::test
