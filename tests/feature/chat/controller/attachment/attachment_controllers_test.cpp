/*
 * Runs the attachment controllers of a chat against fakes: picture addresses, the strip's
 * arrangement, audio cards, the video player, its still frame and the gallery's fullscreen. In the
 * media tests a controller gets a source or an entry, asks the fake services to resolve it to a
 * web address, and then draws it or hands it to a fake player. The fake records resolves, players
 * and failure reports, and the tests read these back by index, so the order of requests matters.
 * Resolved addresses arrive through the event loop, so tests wait for a state or drain the queue
 * before they check. Tests that depend on elapsed time move a fake clock by hand.
 */
#include "fake_media.h"
#include "fake_scheduler.h"
#include "feature/chat/controller/attachment/attachment_image_source.h"
#include "feature/chat/controller/attachment/attachment_strip_layout.h"
#include "feature/chat/controller/attachment/audio_attachment_card_controller.h"
#include "feature/chat/controller/attachment/media_gallery_state.h"
#include "feature/chat/controller/attachment/video_attachment_player_controller.h"
#include "feature/chat/controller/attachment/video_first_frame_controller.h"
#include "wait.h"

#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara;
using namespace osvara::chat;
using osvara::chat::test::FakeAttachmentServices;
using osvara::test::FakeScheduler;

namespace {

// Builds the entry a controller is given. Without an item the entry has only its source, so
// titles, durations and playability can't come from a payload.
AttachmentEntryValue entryOf(const QString &source,
                             std::optional<ChatAttachmentPayloadDto> item = std::nullopt)
{
    return AttachmentEntryValue(AttachmentEntry{source, std::move(item), 0});
}

// Runs the queued continuations of settled futures.
void drain()
{
    // One pass may run a continuation that queues another, so a single pass is not enough. The
    // fixed count serves tests that expect nothing to happen and so have no condition to wait for.
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
}

// This locator uses the app's own scheme, so it has to be resolved to a web address before it can
// be drawn.
const QString privateImage = u"osvara-attachment://img1/photo.png"_s;

// ---- pictures

TEST(AttachmentImageSource, ACachedAddressDrawsAtOnce)
{
    FakeAttachmentServices services;
    // The cache is filled before the source is set. The checks below then run without any wait,
    // which shows that a cached address is used inside setSource and asks for no resolve.
    services.cache.insert(privateImage, u"https://storage.test/cached"_s);
    AttachmentImageSource image(services.value);
    image.setSource(privateImage);
    EXPECT_EQ(image.phase(), ImagePhase::Drawing);
    EXPECT_EQ(image.url(), QUrl(u"https://storage.test/cached"_s));
    EXPECT_TRUE(services.resolves.isEmpty());
}

// A load error drops the cached address and resolves again with force, once. The first answer is
// the old address and the second the new one; an error on the new one ends in Failed, with the
// count of resolves still at 2.
TEST(AttachmentImageSource, AFailedLoadResolvesOnceMoreThenFallsBack)
{
    FakeAttachmentServices services;
    services.answers = {u"https://storage.test/old"_s, u"https://storage.test/new"_s};
    AttachmentImageSource image(services.value);
    image.setSource(privateImage);
    ASSERT_TRUE(osvara::test::waitFor([&] { return image.url() == QUrl(u"https://storage.test/old"_s); }));
    image.reportLoadError();
    // The phase must leave Drawing during the call itself. Otherwise the wait on the next line
    // would be met at once by the old picture.
    EXPECT_EQ(image.phase(), ImagePhase::Loading);
    ASSERT_TRUE(osvara::test::waitFor([&] { return image.phase() == ImagePhase::Drawing; }));
    EXPECT_EQ(image.url(), QUrl(u"https://storage.test/new"_s));
    ASSERT_EQ(services.resolves.size(), 2);
    EXPECT_TRUE(services.resolves[1].force);
    EXPECT_EQ(services.invalidated, QStringList{privateImage});
    image.reportLoadError();
    ASSERT_TRUE(osvara::test::waitFor([&] { return image.phase() == ImagePhase::Failed; }));
    EXPECT_EQ(services.resolves.size(), 2);
}

// An empty answer counts as a failure. The first request is a normal one, the second is forced
// past the cache, and after that the image gives up.
TEST(AttachmentImageSource, AnEmptyResolutionRetriesOnceThenFails)
{
    FakeAttachmentServices services;
    services.defaultAnswer.clear();
    AttachmentImageSource image(services.value);
    image.setSource(privateImage);
    ASSERT_TRUE(osvara::test::waitFor([&] { return image.phase() == ImagePhase::Failed; }));
    ASSERT_EQ(services.resolves.size(), 2);
    EXPECT_FALSE(services.resolves[0].force);
    EXPECT_TRUE(services.resolves[1].force);
}

TEST(AttachmentImageSource, ALateResolutionForAnOlderSourceIsDropped)
{
    FakeAttachmentServices services;
    // Held requests stay open until the test answers them, so two can be pending at the same time
    // for the same image.
    services.holdResolves = true;
    AttachmentImageSource image(services.value);
    image.setSource(privateImage);
    image.setSource(u"osvara-attachment://img2/other.png"_s);
    ASSERT_EQ(services.held.size(), 2);
    // Looking at the final address alone would miss an old picture that flashed up and was then
    // replaced, so each change is recorded.
    QList<QUrl> shown; // every address the image took, in order
    QObject::connect(&image, &AttachmentImageSource::changed, [&] {
        if (shown.isEmpty() || shown.last() != image.url())
            shown << image.url();
    });
    // The older request is answered first, while the newer one is still open. This is the order in
    // which a stale address could be shown.
    services.held[0].resolve(u"https://storage.test/first"_s);
    EXPECT_EQ(image.phase(), ImagePhase::Loading);
    services.held[1].resolve(u"https://storage.test/second"_s);
    // the replies are delivered in order: once the newer one shows, the older one was handled too
    ASSERT_TRUE(osvara::test::waitFor([&] { return image.url() == QUrl(u"https://storage.test/second"_s); }));
    EXPECT_FALSE(shown.contains(QUrl(u"https://storage.test/first"_s)));
    EXPECT_EQ(shown.last(), QUrl(u"https://storage.test/second"_s));
}

TEST(AttachmentImageSource, LocalFilesDrawOnlyWhenAttachedInThisSession)
{
    FakeAttachmentServices services;
    QTemporaryDir dir;
    // Only the name is built and no file is written, so the decision rests on the allowed list and
    // not on whether the file exists.
    const QString picked = dir.filePath(u"picked.png"_s);
    services.allowedFiles = {picked};
    AttachmentImageSource image(services.value);
    // The same rule has to hold for a plain path, a file URL and a path from the home directory.
    // None of them is in the allowed list, and each fails at once, without a wait.
    for (const QString &named : {u"/etc/passwd"_s, u"file:///etc/passwd"_s, u"~/.ssh/id_rsa.png"_s}) {
        image.setSource(named);
        EXPECT_EQ(image.phase(), ImagePhase::Failed) << named.toStdString();
        EXPECT_TRUE(image.url().isEmpty());
    }
    // An allowed file is accepted as a path and as a file URL, and both give the same local
    // address. The refusals before it leave nothing behind that blocks a later source.
    image.setSource(picked);
    EXPECT_EQ(image.url(), QUrl::fromLocalFile(picked));
    image.setSource(QUrl::fromLocalFile(picked).toString());
    EXPECT_EQ(image.url(), QUrl::fromLocalFile(picked));
}

TEST(AttachmentImageSource, PrivateAccessThatIsNotAWebAddressIsRefused)
{
    FakeAttachmentServices services;
    // The resolver's answer is checked as well as the source: a file address that comes back for a
    // private locator ends in Failed and never reaches url().
    services.defaultAnswer = u"file:///etc/shadow"_s;
    AttachmentImageSource image(services.value);
    image.setSource(privateImage);
    ASSERT_TRUE(osvara::test::waitFor([&] { return image.phase() == ImagePhase::Failed; }));
    EXPECT_TRUE(image.url().isEmpty());
}

// ---- the strip's arrangement

TEST(AttachmentStripLayout, BundlesSixPicturesAudioAndFiles)
{
    // Ten attachments: six pictures, one audio file and three other files. The mosaic has 3 tiles,
    // so the last one is labelled +3 for the 6 - 3 pictures left over. Two of the three files are
    // shown, and the link text counts all three. visualSources still holds all six pictures,
    // including those without a tile.
    QStringList locators;
    for (int i = 0; i < 6; ++i)
        locators << u"https://x/p%1.png"_s.arg(i);
    locators << u"https://x/a.m4a"_s << u"https://x/r.pdf"_s << u"https://x/s.zip"_s << u"https://x/t.txt"_s;
    AttachmentStripLayout layout;
    layout.setMaxWidth(500);
    layout.setAttachments(attachmentEntriesOf(locators, {}));
    EXPECT_EQ(layout.arrangement(), StripArrangement::Bundle);
    EXPECT_EQ(layout.width(), 320);
    const QVariantList tiles = layout.mosaicTiles();
    ASSERT_EQ(tiles.size(), 3);
    EXPECT_EQ(tiles[2].toMap().value(u"overlayLabel"_s).toString(), u"+3"_s);
    EXPECT_EQ(layout.audioEntries().size(), 1);
    EXPECT_EQ(layout.shownFileEntries().size(), 2);
    EXPECT_EQ(layout.viewAllText(), u"View all 3 files"_s);
    EXPECT_EQ(layout.visualSources().size(), 6);
}

TEST(AttachmentStripLayout, ASingleAttachmentIsShownLarge)
{
    AttachmentStripLayout layout;
    layout.setAttachments(attachmentEntriesOf({u"https://x/a.png"_s}, {}));
    EXPECT_EQ(layout.arrangement(), StripArrangement::Single);
    EXPECT_DOUBLE_EQ(layout.singleHeight(), 217.6);
    // The layout can change after the attachments are set, and the same entry is measured again.
    // With a caption the top corners are rounded and the bottom ones are square.
    layout.setLayout(StripLayout::UserCaptioned);
    EXPECT_DOUBLE_EQ(layout.singleHeight(), 224);
    EXPECT_EQ(layout.radiusTop(), 18);
    EXPECT_EQ(layout.radiusBottom(), 0);
    layout.setAttachments({});
    EXPECT_EQ(layout.arrangement(), StripArrangement::None);
}

TEST(AttachmentEntryValue, FilePillTexts)
{
    // Sizes are counted in units of 1024 * 1024 bytes: 2,516,582 / 1,048,576 is 2.4, where decimal
    // megabytes would give 2.5.
    const auto pdf = entryOf(
        u"osvara-attachment://f/report.pdf"_s,
        ChatAttachmentPayloadDto{.attachmentId = u"f"_s, .fileName = u"report.pdf"_s, .size = 2'516'582});
    EXPECT_EQ(pdf.title(), u"report.pdf"_s);
    EXPECT_EQ(pdf.detail(), u"PDF · 2.4 MB"_s);
    EXPECT_EQ(pdf.iconExtension(), u"PDF"_s);
    EXPECT_EQ(pdf.iconColor(), u"#F44336"_s);
    // The extension is read without regard to case and without the query. An archive is titled as
    // a download of everything, not by its file name.
    const auto archive = entryOf(u"https://x/BUNDLE.ZIP?sig=2"_s);
    EXPECT_TRUE(archive.isArchive());
    EXPECT_EQ(archive.title(), u"Download all files"_s);
    // A path that ends in a slash has no file name, so both texts fall back to general ones.
    const auto unknown = entryOf(u"https://x/dir/"_s);
    EXPECT_EQ(unknown.title(), u"Unknown file"_s);
    EXPECT_EQ(unknown.detail(), u"File"_s);
    // For a dot file the text after the dot is still used as the detail, but the icon gets no
    // extension and takes the grey colour.
    const auto bashrc = entryOf(u"/home/u/.bashrc"_s);
    EXPECT_EQ(bashrc.detail(), u"BASHRC"_s);
    EXPECT_EQ(bashrc.iconExtension(), QString());
    EXPECT_EQ(bashrc.iconColor(), u"#9E9E9E"_s);
}

// ---- audio

ChatAttachmentPayloadDto readyAudio(const QString &id)
{
    // The playback id differs from the attachment's own id, so a test can tell which of the two
    // was resolved: a1 gives a1-p.
    return {.attachmentId = id,
            .kind = u"audio"_s,
            .fileName = u"voice.m4a"_s,
            .durationMs = 20'000,
            .playbackAttachmentId = id + u"-p"_s,
            .processingStatus = u"ready"_s};
}

TEST(AudioCard, LoadsNothingUntilPlayAndThenPlaysFromTheFreshAddress)
{
    FakeAttachmentServices services;
    AudioAttachmentCardController card(services.value);
    card.setEntry(entryOf(u"osvara-attachment://a1/voice.m4a"_s, readyAudio(u"a1"_s)));
    // The time text comes from the payload's 20,000 ms, so it can be shown before any player
    // exists.
    EXPECT_TRUE(services.players.isEmpty());
    EXPECT_EQ(card.timeText(), u"0:20"_s);
    EXPECT_EQ(card.tooltip(), u"Play audio"_s);
    card.toggle();
    ASSERT_TRUE(osvara::test::waitFor([&] { return card.isPlaying(); }));
    ASSERT_EQ(services.resolves.size(), 1);
    // What is resolved is the playback copy named in the payload, not the locator the entry was
    // made with.
    EXPECT_EQ(services.resolves[0].locator, u"osvara-attachment://a1-p/playback"_s);
    EXPECT_EQ(services.players[0]->sources, QList<QUrl>{QUrl(u"https://storage.test/fresh"_s)});
    EXPECT_EQ(card.tooltip(), u"Pause audio"_s);
    card.toggle();
    EXPECT_FALSE(card.isPlaying());
}

TEST(AudioCard, ASecondCardPausesTheFirst)
{
    FakeAttachmentServices services;
    // Both cards share one set of services, and through it starting one can pause the other.
    // Players are made on the first play, so index 0 belongs to the first card.
    AudioAttachmentCardController first(services.value), second(services.value);
    first.setEntry(entryOf(u"https://x/one.m4a"_s));
    second.setEntry(entryOf(u"https://x/two.m4a"_s));
    first.toggle();
    ASSERT_TRUE(osvara::test::waitFor([&] { return first.isPlaying(); }));
    // A position other than zero shows that the first card is paused where it was and not stopped
    // or rewound.
    services.players[0]->pos = 4'000;
    second.toggle();
    ASSERT_TRUE(osvara::test::waitFor([&] { return second.isPlaying(); }));
    EXPECT_FALSE(first.isPlaying());
    EXPECT_EQ(services.players[0]->pauses, 1);
    EXPECT_EQ(services.players[0]->position(), 4'000);
}

TEST(AudioCard, AnOlderSeekNeverOverwritesANewerOne)
{
    FakeAttachmentServices services;
    AudioAttachmentCardController card(services.value);
    card.setEntry(entryOf(u"https://x/one.m4a"_s));
    card.toggle();
    // Loading and starting have to be over before seeks are held, so that the held list contains
    // only the seeks made below.
    ASSERT_TRUE(osvara::test::waitFor([&] { return card.isLoaded() && !card.isBusy(); }));
    auto *player = services.players[0];
    player->holdSeeks = true;
    card.beginSeek(3'000);
    card.commitSeek(3'000);
    // The fraction is dropped on the way to the player: 9,000.4 becomes position 9,000.
    card.commitSeek(9'000.4);
    ASSERT_EQ(player->heldSeeks.size(), 2);
    // The replies are settled in reverse order, the newer seek first. The late success for 3,000
    // must then move neither the position nor the bar away from 9,000.
    player->settleSeek(1, true);
    ASSERT_TRUE(osvara::test::waitFor([&] { return player->deliveredSeeks == 1; }));
    EXPECT_EQ(card.position(), 9'000);
    player->settleSeek(0, true);
    // The position is already 9,000, so waiting for it would prove nothing. The delivery count
    // shows that the older reply has really been handled.
    ASSERT_TRUE(osvara::test::waitFor([&] { return player->deliveredSeeks == 2; }));
    EXPECT_EQ(card.position(), 9'000);
    EXPECT_DOUBLE_EQ(card.barValue(), 9'000);
    // The settled seeks are removed so that the next one is at index 0 again.
    player->heldSeeks.clear();
    card.commitSeek(1'000);
    player->settleSeek(0, false);
    ASSERT_TRUE(osvara::test::waitFor([&] { return player->deliveredSeeks == 3; }));
    EXPECT_TRUE(card.isFailed());
    EXPECT_EQ(card.message(), u"Tap to retry"_s);
    ASSERT_FALSE(services.failures.isEmpty());
    EXPECT_TRUE(services.failures.last().startsWith(u"Media playback failure stage=seek "_s));
}

TEST(AudioCard, ASpeedChosenBeforeTheFirstPlayApplies)
{
    FakeAttachmentServices services;
    AudioAttachmentCardController card(services.value);
    card.setEntry(entryOf(u"https://x/one.m4a"_s));
    // With no player yet, the card keeps the speed itself and passes it on once when the first
    // play creates one.
    card.selectAction(u"1.5"_s);
    EXPECT_DOUBLE_EQ(card.speed(), 1.5);
    EXPECT_TRUE(services.players.isEmpty());
    card.toggle();
    ASSERT_TRUE(osvara::test::waitFor([&] { return card.isPlaying(); }));
    EXPECT_EQ(services.players[0]->rates, QList<double>{1.5});
}

TEST(AudioCard, AFailedLoadRetriesWithAFreshAddressAndKeepsThePosition)
{
    FakeAttachmentServices services;
    AudioAttachmentCardController card(services.value);
    card.setEntry(entryOf(u"osvara-attachment://a1/voice.m4a"_s, readyAudio(u"a1"_s)));
    services.defaultAnswer.clear();
    card.toggle();
    // Waiting for the card to be idle as well as failed lets the next press start the retry from a
    // settled state.
    ASSERT_TRUE(osvara::test::waitFor([&] { return card.isFailed() && !card.isBusy(); }));
    EXPECT_EQ(card.tooltip(), u"Retry audio"_s);
    // The report names the attachment's own id. The space after a1 in the expected text rules out
    // the playback id a1-p.
    EXPECT_TRUE(services.failures.last().startsWith(u"Media playback failure stage=initialize kind=audio "
                                                    "attachmentId=a1 status=ready"_s));
    services.defaultAnswer = u"https://storage.test/again"_s;
    card.toggle();
    ASSERT_TRUE(osvara::test::waitFor([&] { return card.isPlaying(); }));
    // The retry is forced, so it can't be answered with the address that was cached before.
    EXPECT_TRUE(services.resolves.last().force);
    EXPECT_FALSE(card.isFailed());
}

TEST(AudioCard, AProcessingAttachmentNeverLoads)
{
    FakeAttachmentServices services;
    AudioAttachmentCardController card(services.value);
    auto item = readyAudio(u"a1"_s);
    item.processingStatus = u"processing"_s;
    card.setEntry(entryOf(u"osvara-attachment://a1/voice.m4a"_s, item));
    EXPECT_EQ(card.message(), u"Media processing"_s);
    EXPECT_FALSE(card.canPress());
    // The press has to be ignored in the controller too, not only shown as disabled: it neither
    // resolves an address nor creates a player.
    card.toggle();
    EXPECT_TRUE(services.resolves.isEmpty());
    EXPECT_TRUE(services.players.isEmpty());
}

TEST(AudioCard, ALocalPathFromARowIsNotPlayed)
{
    FakeAttachmentServices services;
    AudioAttachmentCardController card(services.value);
    card.setEntry(entryOf(u"/home/someone/secret.m4a"_s));
    card.toggle();
    ASSERT_TRUE(osvara::test::waitFor([&] { return card.isFailed(); }));
    // A player is created, but the path is refused before it is handed over, so its list of
    // sources stays empty.
    EXPECT_TRUE(services.players[0]->sources.isEmpty());
    EXPECT_TRUE(services.failures.last().endsWith(u"errorType=UnsafeLocalFile"_s));
}

TEST(AudioCard, NoDurationShowsDashes)
{
    FakeAttachmentServices services;
    AudioAttachmentCardController card(services.value);
    card.setEntry(entryOf(u"https://x/one.m4a"_s));
    EXPECT_EQ(card.timeText(), u"—:—"_s);
    EXPECT_EQ(card.progressText(), u"Duration unknown"_s);
    EXPECT_FALSE(card.seekEnabled());
}

// ---- video

ChatAttachmentPayloadDto readyVideo()
{
    // The three ids differ, so a request or a report shows which copy of the video it refers to.
    return {.attachmentId = u"v1"_s,
            .kind = u"video"_s,
            .fileName = u"clip.mp4"_s,
            .durationMs = 20'000,
            .playbackAttachmentId = u"v1-p"_s,
            .processingStatus = u"ready"_s,
            .originalAttachmentId = u"v1-o"_s};
}

TEST(VideoPlayer, OneSilentReloadAfterAPlayerErrorThenRetryVideo)
{
    // The same clock is passed to the services, so the player's timers run only as far as the test
    // moves it.
    osvara::test::FakeScheduler clock;
    FakeAttachmentServices services(&clock);
    services.answers = {u"https://storage.test/v-1"_s, u"https://storage.test/v-2"_s};
    VideoAttachmentPlayerController player(services.value);
    player.setEntry(entryOf(u"osvara-attachment://v1/clip.mp4"_s, readyVideo()));
    // Unlike the audio card, the video starts as soon as its entry is set, with no toggle.
    ASSERT_TRUE(osvara::test::waitFor([&] { return player.isPlaying(); }));
    services.players[0]->pos = 7'000;
    services.players[0]->raiseError(u"decoder gone"_s);
    // The reload makes a second player instead of reusing the broken one. It resolves again with
    // force, loads the second address and seeks to the 7,000 ms at which the first player stopped.
    ASSERT_TRUE(osvara::test::waitFor([&] { return services.players.size() == 2 && player.isPlaying(); }));
    EXPECT_EQ(player.phase(), VideoPhase::Ready);
    EXPECT_TRUE(services.resolves.last().force);
    EXPECT_EQ(services.players[1]->sources, QList<QUrl>{QUrl(u"https://storage.test/v-2"_s)});
    EXPECT_EQ(services.players[1]->seeks.value(0), 7'000);
    // The report carries a fixed error type; the player's own text, "decoder gone", does not
    // appear in it.
    EXPECT_TRUE(
        services.failures.contains(u"Media playback failure stage=native-player kind=video attachmentId=v1 "
                                   u"status=ready container=unknown "
                                   "videoCodec=none audioCodec=none errorType=native player error"_s));
    // The one silent reload is used up, so this error is shown to the user and no third player is
    // made.
    services.players[1]->raiseError(u"again"_s);
    drain();
    EXPECT_EQ(player.phase(), VideoPhase::Error);
    EXPECT_EQ(services.players.size(), 2);
}

TEST(VideoPlayer, ControlsHideAfterThreeSecondsUnlessKept)
{
    osvara::test::FakeScheduler clock;
    FakeAttachmentServices services(&clock);
    VideoAttachmentPlayerController player(services.value);
    player.setEntry(entryOf(u"https://x/clip.mp4"_s));
    ASSERT_TRUE(osvara::test::waitFor([&] { return player.isPlaying(); }));
    EXPECT_TRUE(player.controlsShown());
    // The two steps pin the limit exactly: still shown at 2,999 ms and hidden at 3,000 ms.
    clock.advance(2'999);
    EXPECT_TRUE(player.controlsShown());
    clock.advance(1);
    EXPECT_FALSE(player.controlsShown());
    player.surfaceTapped();
    EXPECT_TRUE(player.controlsShown());
    player.setScrubbing(true);
    clock.advance(10'000);
    EXPECT_TRUE(player.controlsShown());
    // No time passes between the end of scrubbing and the next reason to keep the controls, so the
    // hide timer has no chance to run out in between.
    player.setScrubbing(false);
    player.setAccessibleNavigation(true);
    clock.advance(10'000);
    EXPECT_TRUE(player.controlsShown());
    player.setAccessibleNavigation(false);
    player.togglePlay(); // paused: kept
    clock.advance(10'000);
    EXPECT_TRUE(player.controlsShown());
}

TEST(VideoPlayer, SeekingPastTheEndOfAFinishedVideoDoesNothingAndPlayRestarts)
{
    osvara::test::FakeScheduler clock;
    FakeAttachmentServices services(&clock);
    VideoAttachmentPlayerController player(services.value);
    player.setEntry(entryOf(u"https://x/clip.mp4"_s));
    ASSERT_TRUE(osvara::test::waitFor([&] { return player.isPlaying(); }));
    auto *p = services.players[0];
    // The fake is put at the end of a 20,000 ms video by hand, as if it had played through.
    p->playing = false;
    p->completed = true;
    p->pos = 20'000;
    // Loading may already have made seeks, so the count is compared with this one and not with
    // zero.
    const auto seeksBefore = p->seeks.size();
    player.seekTo(20'000);
    EXPECT_EQ(p->seeks.size(), seeksBefore);
    player.togglePlay();
    ASSERT_TRUE(osvara::test::waitFor([&] { return player.isPlaying(); }));
    EXPECT_EQ(p->seeks.last(), 0);
}

TEST(VideoPlayer, DisposedWhileResolvingLeavesNoPlayer)
{
    osvara::test::FakeScheduler clock;
    FakeAttachmentServices services(&clock);
    services.holdResolves = true;
    {
        // The inner scope destroys the controller while its request is still open. The answer then
        // arrives with nobody to receive it and must not create a player.
        VideoAttachmentPlayerController player(services.value);
        player.setEntry(entryOf(u"osvara-attachment://v1/clip.mp4"_s, readyVideo()));
        EXPECT_EQ(player.phase(), VideoPhase::Loading);
    }
    services.held[0].resolve(u"https://storage.test/late"_s);
    drain();
    EXPECT_TRUE(services.players.isEmpty());
}

TEST(VideoPlayer, AnUnplayableVideoShowsTheRetryView)
{
    osvara::test::FakeScheduler clock;
    FakeAttachmentServices services(&clock);
    auto item = readyVideo();
    item.processingStatus = u"pending"_s;
    VideoAttachmentPlayerController player(services.value);
    player.setEntry(entryOf(u"osvara-attachment://v1/clip.mp4"_s, item));
    ASSERT_TRUE(osvara::test::waitFor([&] { return player.phase() == VideoPhase::Error; }));
    // The payload's status alone decides this: no address is asked for when the video is not
    // ready.
    EXPECT_TRUE(services.resolves.isEmpty());
}

TEST(VideoFirstFrame, TheStillIsAFifthInAtMostOneSecond)
{
    // The time is the duration divided by five, capped at 1,000 ms: 20,000 / 5 is 4,000 and is cut
    // to 1,000, while 3,000 / 5 gives 600. A zero or negative duration gives the very first frame.
    EXPECT_EQ(VideoFirstFrameController::frameTimeMs(20'000), 1'000);
    EXPECT_EQ(VideoFirstFrameController::frameTimeMs(3'000), 600);
    EXPECT_EQ(VideoFirstFrameController::frameTimeMs(0), 0);
    EXPECT_EQ(VideoFirstFrameController::frameTimeMs(-5), 0);
}

TEST(VideoFirstFrame, LoadsMutedSeeksAndNeverPlays)
{
    FakeAttachmentServices services;
    // The player's duration differs from the payload's 20,000 ms on purpose of the check: a seek
    // to 600 can only come from the player's 3,000, since the payload's would give 1,000.
    services.playerDuration = 3'000;
    VideoFirstFrameController frame(services.value);
    frame.setEntry(entryOf(u"osvara-attachment://v1/clip.mp4"_s, readyVideo()));
    ASSERT_TRUE(osvara::test::waitFor([&] { return frame.isReady(); }));
    ASSERT_EQ(services.players.size(), 1);
    EXPECT_EQ(services.players[0]->seeks, QList<qint64>{600});
    EXPECT_EQ(services.players[0]->plays, 0);
    EXPECT_EQ(services.players[0]->volume(), 0);
}

TEST(VideoFirstFrame, AFailedLoadSaysSoOnce)
{
    FakeAttachmentServices services;
    services.defaultAnswer.clear();
    VideoFirstFrameController frame(services.value);
    frame.setEntry(entryOf(u"osvara-attachment://v1/clip.mp4"_s, readyVideo()));
    ASSERT_TRUE(osvara::test::waitFor([&] { return frame.isFailed(); }));
    // One failed load leaves exactly one report, under a stage of its own that sets it apart from
    // playback failures.
    ASSERT_EQ(services.failures.size(), 1);
    EXPECT_TRUE(services.failures[0].startsWith(u"Media playback failure stage=poster-frame kind=video"_s));
}

} // namespace

// ---- the lightbox's fullscreen is the window's

struct GalleryWindowCase {
    // Used as the suffix of the test's name, so it may hold only letters, digits and underscores.
    const char *name;
    Qt::WindowStates before;
};

class MediaGalleryFullscreen : public ::testing::TestWithParam<GalleryWindowCase> {};

TEST_P(MediaGalleryFullscreen, TakesTheWindowAndGivesItsStateBack)
{
    // The window lives outside the inner scope, so it outlasts the gallery and can be checked
    // after the gallery's destructor has run.
    QWindow window;
    window.resize(640, 480);
    window.show();
    window.setWindowStates(GetParam().before);
    QCoreApplication::processEvents();
    // If the platform did not take on the starting state, the later comparisons would mean
    // nothing, so the test stops here.
    ASSERT_EQ(window.windowStates(), GetParam().before);
    {
        MediaGalleryState gallery;
        gallery.setWindow(&window);
        gallery.setFullscreen(true);
        EXPECT_TRUE(window.windowStates().testFlag(Qt::WindowFullScreen));
        // Escape in fullscreen leaves it and keeps the gallery.
        EXPECT_FALSE(gallery.closeRequested());
        EXPECT_FALSE(gallery.fullscreen());
        // If the window was full screen to begin with, it stays so, although the gallery itself
        // has left fullscreen. That is why the window is compared with its earlier state and not
        // with a normal one.
        EXPECT_EQ(window.windowStates(), GetParam().before);
        // Only a request made outside fullscreen returns true, which tells the caller to close the
        // gallery.
        EXPECT_TRUE(gallery.closeRequested());
        // Gone while full screen: the window is given back too.
        gallery.setFullscreen(true);
        EXPECT_TRUE(window.windowStates().testFlag(Qt::WindowFullScreen));
    }
    EXPECT_EQ(window.windowStates(), GetParam().before);
}

INSTANTIATE_TEST_SUITE_P(WindowStates, MediaGalleryFullscreen,
                         ::testing::Values(GalleryWindowCase{"Normal", Qt::WindowNoState},
                                           GalleryWindowCase{"Maximized", Qt::WindowMaximized},
                                           GalleryWindowCase{"AlreadyFullScreen", Qt::WindowFullScreen}),
                         [](const ::testing::TestParamInfo<GalleryWindowCase> &p) {
                             return std::string(p.param.name);
                         });

TEST(MediaGalleryState, WithoutAWindowFullscreenIsTheLightboxAlone)
{
    MediaGalleryState gallery;
    gallery.setFullscreen(true);
    EXPECT_TRUE(gallery.fullscreen());
    // Declared after the gallery, the window is destroyed before it. Detaching it at the end of
    // the test means the gallery no longer holds it by then.
    QWindow window;
    window.show();
    // A window that arrives while full screen is taken at once.
    gallery.setWindow(&window);
    EXPECT_TRUE(window.windowStates().testFlag(Qt::WindowFullScreen));
    // Taking the window away gives its state back at once, even though fullscreen was never
    // switched off.
    gallery.setWindow(nullptr);
    EXPECT_EQ(window.windowStates(), Qt::WindowStates(Qt::WindowNoState));
}
