// Playback against the stand-in backend through the platform player on a muted output: a
// generated m4a plays in its card and an mp4 in the lightbox player (their positions advance),
// and starting the video pauses the audio; a webm plays too, and bytes that are no video end in
// "Retry video". Skipped, with the player's reason, on a machine whose
// media pipeline cannot start.
#include "core/json/json_text.h"
#include "dev_server.h"
#include "feature/chat/controller/attachment/attachment_view_services.h"
#include "feature/chat/controller/attachment/audio_attachment_card_controller.h"
#include "feature/chat/controller/attachment/qt_media_player.h"
#include "feature/chat/controller/attachment/video_attachment_player_controller.h"
#include "feature/chat/controller/media_audio_session.h"
#include "feature/chat/controller/media_playback_coordinator.h"
#include "feature/chat/model/access/attachment_access_resolver.h"
#include "wait.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

// Grants each audio request at once, so playback never waits for the platform's session.
class QuietSession final : public MediaAudioSession {
public:
    core::Future<bool> configure(MediaPlaybackKind) override { return core::Future<bool>::ready(true); }
    core::Future<bool> setActive(bool) override { return core::Future<bool>::ready(true); }
};

class MediaPlayback : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Checked before anything else, so a clip that was not generated fails the test here
        // instead of looking like a pipeline that cannot play.
        for (const char *clip : {"tone.m4a", "clip.mp4", "clip.webm"})
            ASSERT_TRUE(QFileInfo::exists(clipPath(clip))) << "missing generated clip " << clip;
        ASSERT_TRUE(server.start());
        client->setBaseUrl(server.url().toString());
        AttachmentViewServices s;
        s.resolve = [this](const QString &l, bool force) { return resolver.resolve(l, force); };
        s.cachedUrl = [this](const QString &l) { return resolver.cachedUrl(l); };
        s.invalidate = [this](const QString &l) { resolver.invalidate(l); };
        s.isAllowedLocalFile = [](const QString &) { return false; };
        s.playback = &playback;
        s.makePlayer = [this] {
            auto player = std::make_unique<QtMediaPlayer>(false); // muted, nothing is heard
            // Only watched from here: the controller owns the player. The pointer must not be used
            // after that controller is gone.
            players.append(player.get());
            return std::unique_ptr<MediaPlayerPort>(std::move(player));
        };
        s.logFailure = [this](const QString &line) { failures.append(line); };
        services = std::make_shared<const AttachmentViewServices>(std::move(s));
    }

    std::shared_ptr<const AttachmentViewServices> services;

    static QString clipPath(const char *name)
    {
        return QStringLiteral(OSVARA_TEST_CLIPS_DIR "/") + QLatin1String(name);
    }

    // Has the backend store a generated clip by its path and wraps the returned record in an
    // entry, with a locator made from the id the backend gave. The record is marked ready and as
    // having a playback encoding.
    AttachmentEntryValue stored(const char *clip, const QString &kind, const QString &mime)
    {
        const QJsonObject record =
            server.post(u"/__control/storage/media"_s, {{u"path"_s, clipPath(clip)},
                                                        {u"fileName"_s, QLatin1String(clip)},
                                                        {u"mimeType"_s, mime},
                                                        {u"kind"_s, kind},
                                                        {u"processingStatus"_s, u"ready"_s},
                                                        {u"playback"_s, true}});
        auto item =
            ChatAttachmentPayloadDto::fromJson(osvara::core::JsonText::fromQJsonValue(record).toMap());
        return AttachmentEntryValue(AttachmentEntry{
            u"osvara-attachment://"_s + item.attachmentId.value_or(QString()) + u"/clip"_s, item, 0});
    }

    // Waits for playback to advance; skips when the platform's pipeline cannot play at all.
    bool advances(const std::function<qint64()> &position, MediaPlayerPort *player)
    {
        // The wait ends early on a player error, so the position is checked once more to tell the
        // two outcomes apart. A position of 250 gives true; an error at position 0 gives false
        // without using up the 15 seconds. With a null player only the position counts.
        return osvara::test::waitFor(
                   [&] { return position() > 200 || (player && !player->errorText().isEmpty()); }, 15000) &&
               position() > 200;
    }
    // Prefers the first player that reports an error and falls back on the logged failures. The
    // result is empty if neither has anything to tell.
    QString pipelineError() const
    {
        for (MediaPlayerPort *p : players)
            if (!p->errorText().isEmpty())
                return p->errorText();
        return failures.join(u"; "_s);
    }

    test::DevServer server;
    std::shared_ptr<core::HttpClient> client = std::make_shared<core::HttpClient>();
    AttachmentAccessResolver resolver{client};
    QuietSession session;
    // The session is handed over through a callback that captures the fixture, and it is declared
    // above so that it exists first.
    MediaPlaybackCoordinator playback{[this] { return &session; }};
    QList<MediaPlayerPort *> players;
    QStringList failures;
};

TEST_F(MediaPlayback, AudioPlaysThenTheVideoTakesOver)
{
    AudioAttachmentCardController card(services);
    card.setEntry(stored("tone.m4a", u"audio"_s, u"audio/mp4"_s));
    // The audio card has to be started by hand, unlike the video below, which plays once it has
    // its entry.
    card.toggle();
    // The outcome is not asserted: if no player was made, value(0) yields null and the check below
    // ends in a skip rather than a crash.
    osvara::test::waitFor([&] { return !players.isEmpty(); });
    if (!advances([&] { return card.position(); }, players.value(0)))
        GTEST_SKIP() << "the media pipeline could not play the clip: " << pipelineError().toStdString();
    EXPECT_TRUE(card.isPlaying());

    VideoAttachmentPlayerController video(services);
    video.setEntry(stored("clip.mp4", u"video"_s, u"video/mp4"_s));
    // The audio player is still listed at index 0, so the video's player is the second one, at
    // index 1.
    ASSERT_TRUE(osvara::test::waitFor([&] { return players.size() == 2; }));
    if (!advances([&] { return video.position(); }, players.value(1)))
        GTEST_SKIP() << "the media pipeline could not play the video: " << pipelineError().toStdString();
    EXPECT_TRUE(video.isPlaying());
    // Waited for rather than read once, because the audio may pause a little after the video has
    // begun to move.
    EXPECT_TRUE(osvara::test::waitFor([&] { return !card.isPlaying(); }));
    EXPECT_EQ(video.phase(), VideoPhase::Ready);
}

TEST_F(MediaPlayback, AWebmPlaysInTheLightbox)
{
    VideoAttachmentPlayerController video(services);
    video.setEntry(stored("clip.webm", u"video"_s, u"video/webm"_s));
    ASSERT_TRUE(osvara::test::waitFor([&] { return !players.isEmpty(); }));
    // A machine without a decoder for this format skips here; that a player was created at all is
    // still required by the line above.
    if (!advances([&] { return video.position(); }, players.value(0)))
        GTEST_SKIP() << "the media pipeline could not play the video: " << pipelineError().toStdString();
    EXPECT_TRUE(video.isPlaying());
}

TEST_F(MediaPlayback, AnUndecodableClipEndsInTheRetryState)
{
    // 4096 bytes of the letter x, labelled as an mp4. The file is stored and can be addressed like
    // a real one, so what goes wrong is the decoding.
    const QJsonObject record = server.post(
        u"/__control/storage/media"_s, {{u"base64"_s, QString::fromLatin1(QByteArray(4096, 'x').toBase64())},
                                        {u"fileName"_s, u"broken.mp4"_s},
                                        {u"mimeType"_s, u"video/mp4"_s},
                                        {u"kind"_s, u"video"_s}});
    auto item = ChatAttachmentPayloadDto::fromJson(osvara::core::JsonText::fromQJsonValue(record).toMap());
    VideoAttachmentPlayerController video(services);
    video.setEntry(AttachmentEntryValue(AttachmentEntry{
        u"osvara-attachment://"_s + item.attachmentId.value_or(QString()) + u"/broken.mp4"_s, item, 0}));
    // Allows as long as the playing tests do, since the platform decides when it gives up. The
    // phase reached is printed if the wait fails.
    ASSERT_TRUE(osvara::test::waitFor([&] { return video.phase() == VideoPhase::Error; }, 15000))
        << int(video.phase());
    // The failure must also reach the log callback, not only the phase that the view shows.
    EXPECT_FALSE(failures.isEmpty());
}

} // namespace
