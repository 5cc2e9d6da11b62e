/*
 * Checks how attachment locators and their payload items become what a message shows. A locator is
 * matched to an item and given a canonical form; the pair makes an entry, which is classed as
 * image, video, audio or plain file, and the presentation sorts the entries and splits them into
 * lists. Further functions compute sizes, corner radii, file texts, media states and waveform bars
 * from plain values. Most tests are tables of inputs and expected results, so a new case usually
 * needs just one more row.
 */
#include "feature/chat/model/attachment_file_text.h"
#include "feature/chat/model/attachment_locator.h"
#include "feature/chat/model/attachment_presentation.h"
#include "feature/chat/model/waveform_bars.h"

#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;
using namespace osvara::chat;
namespace sizes = osvara::chat::attachment_sizes;
namespace text = osvara::chat::attachment_text;

namespace {

using Item = ChatAttachmentPayloadDto;

// Names a table's tests by the name field of their case. Such names must be unique within the
// table and hold only letters, digits and underscores.
template <typename T> std::string caseName(const ::testing::TestParamInfo<T> &info)
{
    return info.param.name;
}

// ---- matching and canonical locators

struct MatchCase {
    const char *name;
    QString locator;
    QList<Item> items;
    std::optional<QString> matchedId; // attachmentId or fileName of the expected match
    QString canonical;
};

class LocatorMatching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(LocatorMatching, PicksTheItemAndTheCanonicalForm)
{
    const auto &c = GetParam();
    const auto item = matchAttachmentItem(c.locator, c.items);
    // An absent id means that no item may match; the canonical form is checked in either case.
    if (!c.matchedId) {
        EXPECT_FALSE(item.has_value());
    } else {
        ASSERT_TRUE(item.has_value());
        // Identifies the match by its id, or by its file name when it has none, as in
        // byPathWithoutId.
        EXPECT_EQ(item->attachmentId.value_or(item->fileName.value_or(QString())), *c.matchedId);
    }
    EXPECT_EQ(canonicalAttachmentLocator(c.locator, item), c.canonical);
}

// Both items have an id and a name but only b2 has an address, so the table can reach b2 by host
// or address and a1 by bare id or file name.
const QList<Item> twoStored{
    {.attachmentId = u"a1"_s, .fileName = u"one.png"_s},
    {.attachmentId = u"b2"_s, .url = u"https://cdn/x.pdf"_s, .fileName = u"My File.pdf"_s}};

// The host decides even when the name in the locator differs: b2/other-name still finds b2, and
// the canonical form takes the item's own name, percent-encoded as My%20File.pdf. An item without
// an id keeps the locator it was found by, and one without a name is written as "attachment". A
// host that cannot be parsed, such as %zz, matches nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, LocatorMatching,
    ::testing::Values(MatchCase{"byHostIgnoringName", u" osvara-attachment://b2/other-name "_s, twoStored,
                                u"b2"_s, u"osvara-attachment://b2/My%20File.pdf"_s},
                      MatchCase{"byUrl", u"https://cdn/x.pdf"_s, twoStored, u"b2"_s,
                                u"osvara-attachment://b2/My%20File.pdf"_s},
                      MatchCase{"byBareId", u"a1"_s, twoStored, u"a1"_s, u"osvara-attachment://a1/one.png"_s},
                      MatchCase{"byFileName", u"one.png"_s, twoStored, u"a1"_s,
                                u"osvara-attachment://a1/one.png"_s},
                      MatchCase{"byPathWithoutId",
                                u"/srv/f.txt"_s,
                                {{.path = u"/srv/f.txt"_s, .fileName = u"f.txt"_s}},
                                u"f.txt"_s,
                                u"/srv/f.txt"_s},
                      MatchCase{"noMatchKeepsTrimmed", u"  https://elsewhere/y.png "_s, twoStored,
                                std::nullopt, u"https://elsewhere/y.png"_s},
                      MatchCase{"unparsableMatchesNoId", u"osvara-attachment://%zz/x"_s, twoStored,
                                std::nullopt, u"osvara-attachment://%zz/x"_s},
                      MatchCase{"firstOfTwoWins",
                                u"same.txt"_s,
                                {{.attachmentId = u"p"_s, .fileName = u"same.txt"_s},
                                 {.attachmentId = u"q"_s, .fileName = u"same.txt"_s}},
                                u"p"_s,
                                u"osvara-attachment://p/same.txt"_s},
                      MatchCase{"noNameGivesAttachment",
                                u"osvara-attachment://n/whatever"_s,
                                {{.attachmentId = u"n"_s}},
                                u"n"_s,
                                u"osvara-attachment://n/attachment"_s}),
    caseName<MatchCase>);

// ---- classification

struct KindCase {
    // All three flags false means that the entry is shown as a plain file.
    const char *name;
    QString source;
    std::optional<Item> item;
    bool image;
    bool video;
    bool audio;
};

class Classification : public ::testing::TestWithParam<KindCase> {};

TEST_P(Classification, SortsIntoImagesVideosAudioAndFiles)
{
    const auto &c = GetParam();
    const AttachmentEntry e{c.source, c.item, 0};
    EXPECT_EQ(e.isImage(), c.image);
    EXPECT_EQ(e.isVideo(), c.video);
    EXPECT_EQ(e.isAudio(), c.audio);
}

// Extensions are read without query or fragment and in any case: photo.PNG?sig=1#frag is an image.
// A given kind "file" overrides a video MIME type, but it does not override an image name, so
// a.png stays an image.
INSTANTIATE_TEST_SUITE_P(
    Table, Classification,
    ::testing::Values(KindCase{"pngWithQueryAndFragment", u"https://x/a/photo.PNG?sig=1#frag"_s, std::nullopt,
                               true, false, false},
                      KindCase{"upperMp4", u"https://x/clip.MP4"_s, std::nullopt, false, true, false},
                      KindCase{"givenKindWinsForVideo", u"x"_s,
                               Item{.kind = u"file"_s, .mimeType = u"video/mp4"_s}, false, false, false},
                      KindCase{"givenKindDoesNotWinForImages", u"x"_s,
                               Item{.kind = u"file"_s, .fileName = u"a.png"_s}, true, false, false},
                      KindCase{"audioByMime", u"x"_s, Item{.mimeType = u"audio/mpeg"_s}, false, false, true},
                      KindCase{"audioByName", u"osvara-attachment://a/v"_s, Item{.fileName = u"voice.m4a"_s},
                               false, false, true},
                      KindCase{"videoKind", u"x.bin"_s, Item{.kind = u"Video"_s}, false, true, false},
                      KindCase{"svgSource", u"https://x/logo.svg?x"_s, std::nullopt, true, false, false},
                      KindCase{"imageMime", u"blob"_s, Item{.mimeType = u" Image/HEIC "_s}, true, false,
                               false},
                      KindCase{"pdf", u"https://x/report.pdf"_s, std::nullopt, false, false, false},
                      KindCase{"webm", u"/tmp/clip.webm"_s, std::nullopt, false, true, false}),
    caseName<KindCase>);

TEST(AttachmentPresentation, SortsByPositionAndPutsTheCoverFirst)
{
    const QStringList locators{u"a.png"_s, u"b.png"_s, u"c.png"_s, u"doc.pdf"_s, u"v.mp3"_s};
    // The sort keys are b 0, a 2, doc.pdf 3, v.mp3 4 and c 9, where 3 and 4 are locator indexes
    // because those two have no item.
    const QList<Item> items{{.fileName = u"a.png"_s, .position = 2},
                            {.fileName = u"b.png"_s, .position = 0},
                            {.fileName = u"c.png"_s, .position = 9, .presentationRole = u"cover"_s}};
    const auto p = AttachmentPresentation::from(locators, items);
    QStringList order;
    for (const auto &e : p.entries)
        order << e.source;
    // entries without position keep their locator index as key
    EXPECT_EQ(order, (QStringList{u"b.png"_s, u"a.png"_s, u"doc.pdf"_s, u"v.mp3"_s, u"c.png"_s}));
    QStringList visual;
    for (const auto &e : p.visualEntries)
        visual << e.source;
    // The cover moves to the front of the visual list only; in the full list above, c.png stays
    // last by its position 9.
    EXPECT_EQ(visual, (QStringList{u"c.png"_s, u"b.png"_s, u"a.png"_s}));
    ASSERT_EQ(p.fileEntries.size(), 1);
    EXPECT_EQ(p.fileEntries.first().source, u"doc.pdf"_s);
    ASSERT_EQ(p.audioEntries.size(), 1);
    // The order of an entry without a position is its index in the locator list.
    EXPECT_EQ(p.audioEntries.first().order, 4);
}

TEST(AttachmentPresentation, EmptyLocatorsGiveNothingEvenWithItems)
{
    // Entries are made from locators; items only add detail to them, so an item without a locator
    // yields nothing.
    const auto p = AttachmentPresentation::from({}, {{.attachmentId = u"a"_s}});
    EXPECT_TRUE(p.entries.isEmpty());
    EXPECT_TRUE(p.visualEntries.isEmpty());
}

// ---- sizes

TEST(AttachmentSizes, StripWidthPosterAndSingleImage)
{
    // The width is held between 0 and 320. Infinity and NaN also give 320, so a layout with no
    // width yet still gets a usable size.
    EXPECT_EQ(sizes::boundedAttachmentWidth(500), 320);
    EXPECT_EQ(sizes::boundedAttachmentWidth(std::numeric_limits<qreal>::infinity()), 320);
    EXPECT_EQ(sizes::boundedAttachmentWidth(std::numeric_limits<qreal>::quiet_NaN()), 320);
    EXPECT_EQ(sizes::boundedAttachmentWidth(-3), 0);
    EXPECT_EQ(sizes::boundedAttachmentWidth(250), 250);
    // A portrait video would need 320 * 1920 / 1080, about 569, and is cut to 210. Without usable
    // dimensions 16:9 applies, 320 * 9 / 16 = 180. The wide one needs about 67 at width 200 and is
    // raised to 148.
    EXPECT_DOUBLE_EQ(sizes::videoPosterHeight(Item{.width = 1080, .height = 1920}, 320), 210);
    EXPECT_DOUBLE_EQ(sizes::videoPosterHeight(std::nullopt, 320), 180);
    EXPECT_DOUBLE_EQ(sizes::videoPosterHeight(Item{.width = 0, .height = 10}, 320), 180);
    EXPECT_DOUBLE_EQ(sizes::videoPosterHeight(Item{.width = 3000, .height = 1000}, 200), 148);
    // The height is 0.68 of the width, 217.6 for 320, but at least 180, which is why width 100
    // does not give 68.
    EXPECT_DOUBLE_EQ(sizes::standardSingleImageHeight(320), 217.6);
    EXPECT_DOUBLE_EQ(sizes::standardSingleImageHeight(100), 180);
    // Width times pixel ratio, held between 1 and 4096, so that a width of 0 still asks for a
    // valid decode.
    EXPECT_EQ(sizes::decodeWidth(150, 2), 300);
    EXPECT_EQ(sizes::decodeWidth(5000, 1), 4096);
    EXPECT_EQ(sizes::decodeWidth(0, 1), 1);
}

TEST(AttachmentSizes, MosaicTilesAndTheMoreLabel)
{
    EXPECT_EQ(sizes::mosaicTiles(1, 320), (QList<MosaicTile>{{0, 0, 320, 188, {}}}));
    // A gap of 4 lies between the tiles: (320 - 4) / 2 = 158 each, and the second starts at 158 +
    // 4 = 162.
    EXPECT_EQ(sizes::mosaicTiles(2, 320), (QList<MosaicTile>{{0, 0, 158, 156, {}}, {162, 0, 158, 156, {}}}));
    // However many images there are, at most three tiles are shown: a large one on the left and
    // two stacked on the right.
    const auto six = sizes::mosaicTiles(6, 320);
    ASSERT_EQ(six.size(), 3);
    const qreal h = 0.58 * 320; // 185.6, inside 168..206
    EXPECT_DOUBLE_EQ(six[0].height, h);
    // The gap is taken off first, 320 - 4 = 316; the large tile gets 0.66 of that and the right
    // column the rest.
    EXPECT_DOUBLE_EQ(six[0].width, 0.66 * 316);
    EXPECT_DOUBLE_EQ(six[1].width, 316 - 0.66 * 316);
    // The two right tiles share the height less their gap: (185.6 - 4) / 2 = 90.8, so the lower
    // one starts at 94.8.
    EXPECT_DOUBLE_EQ(six[2].height, (h - 4) / 2);
    EXPECT_DOUBLE_EQ(six[2].y, (h - 4) / 2 + 4);
    // The label counts the images without a tile of their own: 6 - 3 = 3. With exactly three
    // images nothing is left over and the label is empty.
    EXPECT_EQ(six[2].overlayLabel, u"+3"_s);
    EXPECT_EQ(sizes::mosaicTiles(5, 320)[2].overlayLabel, u"+2"_s);
    EXPECT_EQ(sizes::mosaicTiles(3, 320)[2].overlayLabel, QString());
    // 0.58 * 200 = 116 is raised to 168, and 0.58 * 400 = 232 is cut to 206.
    EXPECT_DOUBLE_EQ(sizes::mosaicTiles(3, 200)[0].height, 168);
    EXPECT_DOUBLE_EQ(sizes::mosaicTiles(3, 400)[0].height, 206);
}

TEST(AttachmentSizes, CornerRadiiFollowTheLayout)
{
    // The values stand in the order top left, top right, bottom left, bottom right. The captioned
    // layout rounds only its two top corners.
    EXPECT_EQ(sizes::mediaBorderRadius(AttachmentLayout::Standard), (CornerRadii{14, 14, 14, 14}));
    EXPECT_EQ(sizes::mediaBorderRadius(AttachmentLayout::UserStandalone), (CornerRadii{18, 18, 18, 18}));
    EXPECT_EQ(sizes::mediaBorderRadius(AttachmentLayout::UserCaptioned), (CornerRadii{18, 18, 0, 0}));
}

// Which tile corners the mosaic's outline rounds: the outer corners only, by layout.
struct TileCornersCase {
    int visualCount;
    AttachmentLayout layout;
    QList<CornerRadii> corners; // per tile, in tile order
};

class MosaicTileCorners : public ::testing::TestWithParam<TileCornersCase> {};

TEST_P(MosaicTileCorners, OnlyTheMosaicsOwnCornersAreRounded)
{
    const TileCornersCase &c = GetParam();
    const auto tiles = sizes::mosaicTiles(c.visualCount, 320);
    ASSERT_EQ(tiles.size(), c.corners.size());
    // The first tile spans the full height in each of these layouts, so its height is that of the
    // mosaic.
    const QSizeF mosaic(320, tiles.first().height);
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        // A tile gets a radius only where its corner is also a corner of the mosaic, and then the
        // layout's radius for that corner. With captions the bottom radii are 0, so the lowest
        // tile of three has no rounding at all.
        const CornerRadii got =
            sizes::mosaicTileCorners(tiles.at(i), mosaic, sizes::mediaBorderRadius(c.layout));
        const CornerRadii &want = c.corners.at(i);
        EXPECT_EQ(got, want) << "tile " << i << ": " << got.topLeft << " " << got.topRight << " "
                             << got.bottomLeft << " " << got.bottomRight;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MosaicTileCorners,
    ::testing::Values(
        TileCornersCase{1, AttachmentLayout::Standard, {{14, 14, 14, 14}}},
        TileCornersCase{1, AttachmentLayout::UserCaptioned, {{18, 18, 0, 0}}},
        TileCornersCase{2, AttachmentLayout::Standard, {{14, 0, 14, 0}, {0, 14, 0, 14}}},
        TileCornersCase{2, AttachmentLayout::UserCaptioned, {{18, 0, 0, 0}, {0, 18, 0, 0}}},
        // The large tile holds the left corners, the column's top and bottom tiles one right corner each.
        TileCornersCase{5, AttachmentLayout::Standard, {{14, 0, 14, 0}, {0, 14, 0, 0}, {0, 0, 0, 14}}},
        TileCornersCase{3, AttachmentLayout::UserStandalone, {{18, 0, 18, 0}, {0, 18, 0, 0}, {0, 0, 0, 18}}},
        TileCornersCase{3, AttachmentLayout::UserCaptioned, {{18, 0, 0, 0}, {0, 18, 0, 0}, {0, 0, 0, 0}}}));

struct LightboxCase {
    std::optional<Item> item;
    QSizeF space;
    QSizeF expected;
};

class Lightbox : public ::testing::TestWithParam<LightboxCase> {};

TEST_P(Lightbox, FitsTheEntryInTheDialog)
{
    const QSizeF s = sizes::lightboxSize(GetParam().item, GetParam().space);
    // The tolerance is needed because the table holds rounded values: 720 / 1.9 is 378.947,
    // written as 378.95.
    EXPECT_NEAR(s.width(), GetParam().expected.width(), 0.01);
    EXPECT_NEAR(s.height(), GetParam().expected.height(), 0.01);
}

// The space loses 24 in each direction and the width is at most 720. Without an item the ratio is
// 16:9, so 720 gives 405. In 600 by 400 the width is 576 and the height 324. Ratios are held
// between 0.8 and 1.9: 9:16 becomes 0.8, giving 776 * 0.8 = 620.8, and 3:1 becomes 1.9.
INSTANTIATE_TEST_SUITE_P(
    Table, Lightbox,
    ::testing::Values(LightboxCase{std::nullopt, {1000, 800}, {720, 405}},
                      LightboxCase{Item{.width = 1920, .height = 1080}, {600, 400}, {576, 324}},
                      LightboxCase{Item{.width = 9, .height = 16}, {1000, 800}, {620.8, 776}},
                      LightboxCase{Item{.width = 3, .height = 1}, {1000, 800}, {720, 378.95}}));

TEST(AttachmentSizes, FullscreenLightboxTakesTheWholeSpace)
{
    // Fullscreen ignores the margin, the width limit and the ratio.
    EXPECT_EQ(sizes::lightboxSize(std::nullopt, {1000, 800}, 0, true), QSizeF(1000, 800));
}

TEST(AdaptiveImage, HeightsFollowTheClampedRatio)
{
    // A ratio of 2 is clamped to 1.5, and 320 / 1.5 = 213.33. The default 4/3 would give 240,
    // which is cut to the upper limit of 224, as is the portrait image.
    EXPECT_NEAR(sizes::boundedUserSingleImageHeight(1000.0 / 500.0, 320), 213.33, 0.01);
    EXPECT_DOUBLE_EQ(sizes::boundedUserSingleImageHeight(600.0 / 1200.0, 320), 224);
    EXPECT_DOUBLE_EQ(sizes::boundedUserSingleImageHeight(AttachmentAspectRatioCache::defaultRatio, 320), 224);
}

TEST(AdaptiveImage, RatioCacheIgnoresTinyChangesAndEvictsTheOldest)
{
    AttachmentAspectRatioCache cache;
    // A zero side gives no ratio, so nothing is stored. The return value tells whether the ratio
    // in use has changed.
    EXPECT_FALSE(cache.update(u"s"_s, 0, 10));
    EXPECT_FALSE(cache.update(u"s"_s, 400, 300)); // the default 4/3 already
    EXPECT_TRUE(cache.update(u"s"_s, 1000, 500));
    // 1000 / 500 = 2 is stored already clamped to 1.5, so a reader of the cache gets a ratio ready
    // for layout.
    EXPECT_DOUBLE_EQ(*cache.ratioOf(u"s"_s), 1.5);
    // 1500.5 / 1000 = 1.5005 brings no real change next to the stored 1.5, so no new layout is
    // called for.
    EXPECT_FALSE(cache.update(u"s"_s, 1500.5, 1000));
    cache.clear();
    // Square images differ from the default 4/3, so each update counts as a change. One more than
    // the limit of 128 is added, which pushes out img-0 and nothing else.
    for (int i = 0; i < 129; ++i)
        ASSERT_TRUE(cache.update(u"img-"_s + QString::number(i), 1, 1));
    EXPECT_EQ(cache.size(), 128);
    EXPECT_FALSE(cache.ratioOf(u"img-0"_s).has_value());
    EXPECT_TRUE(cache.ratioOf(u"img-1"_s).has_value());
    EXPECT_TRUE(cache.ratioOf(u"img-128"_s).has_value());
}

// ---- file texts

TEST(FileText, LabelsExtensionsAndDetail)
{
    // The label is whatever follows the last slash, with the query kept. A text that ends in a
    // slash, or is blank, leaves nothing and gets the fallback words.
    EXPECT_EQ(text::attachmentLabel(u" https://x/files/report.pdf?x=1 "_s), u"report.pdf?x=1"_s);
    EXPECT_EQ(text::attachmentLabel(u"https://x/dir/"_s), u"Unknown file"_s);
    EXPECT_EQ(text::attachmentLabel(u"   "_s), u"Unknown file"_s);
    EXPECT_EQ(text::attachmentLabel(u"plain"_s), u"plain"_s);
    EXPECT_EQ(text::attachmentExtension(u"a.tar.gz"_s), u"GZ"_s);
    // A trailing dot gives an empty extension, whereas a name without any dot gives the word
    // "File". A leading dot counts as a separator here, so .bashrc gives BASHRC.
    EXPECT_EQ(text::attachmentExtension(u"a."_s), QString());
    EXPECT_EQ(text::attachmentExtension(u"Makefile"_s), u"File"_s);
    EXPECT_EQ(text::attachmentExtension(u".bashrc"_s), u"BASHRC"_s);
    // 2516582 / 1048576 is 2.4 to one decimal. Without a size the separator is left out as well,
    // as the next line shows.
    EXPECT_EQ(text::fileDetailLine(u"report.pdf"_s, 2'516'582), u"PDF · 2.4 MB"_s);
    EXPECT_EQ(text::fileDetailLine(u"Unknown file"_s, std::nullopt), u"File"_s);
}

// An absent text means that no size is shown at all.
struct FileSizeCase {
    std::optional<qint64> bytes;
    std::optional<QString> text;
};

class FileSizes : public ::testing::TestWithParam<FileSizeCase> {};

TEST_P(FileSizes, AreWrittenInBinaryUnits)
{
    EXPECT_EQ(text::formatAttachmentSize(GetParam().bytes), GetParam().text);
}

// Units step by 1024: 1536 bytes are 1.5 KB. Small values keep one decimal and 150 MB has none. GB
// is the largest unit, so 5 * 1024 GB is written as 5120 GB; the LL keeps that product from
// overflowing an int. Zero, negative and missing sizes give no text.
INSTANTIATE_TEST_SUITE_P(Table, FileSizes,
                         ::testing::Values(FileSizeCase{512, u"512 B"_s}, FileSizeCase{1536, u"1.5 KB"_s},
                                           FileSizeCase{1'048'576, u"1.0 MB"_s},
                                           FileSizeCase{157'286'400, u"150 MB"_s},
                                           FileSizeCase{5LL * 1024 * 1024 * 1024 * 1024, u"5120 GB"_s},
                                           FileSizeCase{0, std::nullopt}, FileSizeCase{-5, std::nullopt},
                                           FileSizeCase{std::nullopt, std::nullopt}));

TEST(FileText, IconBadgeExtensionAndColour)
{
    EXPECT_EQ(text::fileIconExtension(u"report.pdf"_s), u".pdf"_s);
    // Unlike attachmentExtension, this one does not treat a leading dot as the start of an
    // extension.
    EXPECT_EQ(text::fileIconExtension(u".bashrc"_s), QString());
    EXPECT_EQ(text::fileIconExtension(u"trailing."_s), QString());
    EXPECT_EQ(text::fileIconExtension(u"README"_s), QString());
    EXPECT_EQ(text::fileIconColor(u".pdf"_s), u"#F44336"_s);
    // The colour lookup accepts an extension without its dot and in capitals. Unlisted extensions
    // such as .heic share the grey of an empty one.
    EXPECT_EQ(text::fileIconColor(u"DOCX"_s), u"#2196F3"_s);
    EXPECT_EQ(text::fileIconColor(u".webm"_s), u"#673AB7"_s);
    EXPECT_EQ(text::fileIconColor(u".bz2"_s), u"#795548"_s);
    EXPECT_EQ(text::fileIconColor(u".log"_s), u"#616161"_s);
    EXPECT_EQ(text::fileIconColor(QString()), u"#9E9E9E"_s);
    EXPECT_EQ(text::fileIconColor(u".heic"_s), u"#9E9E9E"_s);
}

// ---- media readiness

struct ReadinessCase {
    const char *name;
    std::optional<Item> item;
    bool playable;
    // Empty when there is nothing to tell the user, which is not the same as playable: see the
    // unknownWord case.
    QString label;
};

class MediaReadiness : public ::testing::TestWithParam<ReadinessCase> {};

TEST_P(MediaReadiness, PlayabilityAndLabel)
{
    EXPECT_EQ(isPlayableMedia(GetParam().item), GetParam().playable);
    EXPECT_EQ(mediaStateLabel(GetParam().item), GetParam().label);
}

// Without an item or a status, media counts as playable. With a status it must be exactly "ready"
// and a playback id must be present. "Ready" in another case is treated like an unknown word: not
// playable and without a label.
INSTANTIATE_TEST_SUITE_P(
    Table, MediaReadiness,
    ::testing::Values(
        ReadinessCase{"noItem", std::nullopt, true, {}},
        ReadinessCase{"noStatus", Item{.attachmentId = u"a"_s}, true, {}},
        ReadinessCase{"pending", Item{.processingStatus = u"pending"_s}, false, u"Media queued"_s},
        ReadinessCase{"processing", Item{.processingStatus = u"processing"_s}, false, u"Media processing"_s},
        ReadinessCase{"failed", Item{.processingStatus = u"failed"_s}, false, u"Media processing failed"_s},
        ReadinessCase{"readyWithoutPlayback", Item{.processingStatus = u"ready"_s}, false,
                      u"Playback unavailable"_s},
        ReadinessCase{
            "ready", Item{.playbackAttachmentId = u"p"_s, .processingStatus = u"ready"_s}, true, {}},
        ReadinessCase{
            "otherCase", Item{.playbackAttachmentId = u"p"_s, .processingStatus = u"Ready"_s}, false, {}},
        ReadinessCase{"unknownWord", Item{.processingStatus = u"uploading"_s}, false, {}}),
    caseName<ReadinessCase>);

TEST(MediaReadiness, PlaybackAndOriginalLocatorsFallBackToTheSource)
{
    EXPECT_EQ(mediaPlaybackLocator(u" https://x/v.mp4 "_s, std::nullopt), u"https://x/v.mp4"_s);
    // The playback and original ids each build a locator of their own; without the id the trimmed
    // source is used, so older items still open.
    EXPECT_EQ(mediaPlaybackLocator(u"s"_s, Item{.playbackAttachmentId = u"p"_s}),
              u"osvara-attachment://p/playback"_s);
    EXPECT_EQ(originalMediaLocator(u"s"_s, Item{.originalAttachmentId = u"o"_s}),
              u"osvara-attachment://o/original"_s);
    EXPECT_EQ(originalMediaLocator(u"s"_s, Item{}), u"s"_s);
}

TEST(MediaTime, MinutesAndPaddedSeconds)
{
    // Minutes are not split into hours: 3725999 ms is 3725 whole seconds, or 62 * 60 + 5. Times
    // are cut off at 100000000 ms, which is 1666:40, and negative ones count as 0.
    EXPECT_EQ(mediaTime(65'000), u"1:05"_s);
    EXPECT_EQ(mediaTime(3'725'999), u"62:05"_s);
    EXPECT_EQ(mediaTime(100'000'000), u"1666:40"_s);
    EXPECT_EQ(mediaTime(100'001'000), u"1666:40"_s);
    EXPECT_EQ(mediaTime(-5'000), u"0:00"_s);
    EXPECT_EQ(mediaTime(999), u"0:00"_s);
    EXPECT_EQ(mediaTime(20'000), u"0:20"_s);
}

TEST(MediaFailureLine, NamesEveryFieldWithItsFallbackWord)
{
    // Absent fields still appear, so the line keeps its shape: id and status say "legacy", kind
    // and container "unknown", and the codecs "none".
    EXPECT_EQ(mediaFailureLine(std::nullopt, u"initialize"_s, u"StateError"_s),
              u"Media playback failure stage=initialize kind=unknown attachmentId=legacy status=legacy "
              "container=unknown videoCodec=none audioCodec=none errorType=StateError"_s);
    const Item item{.attachmentId = u"a1"_s,
                    .kind = u"video"_s,
                    .processingStatus = u"ready"_s,
                    .container = u"mp4"_s,
                    .videoCodec = u"h264"_s,
                    .audioCodec = u"aac"_s};
    EXPECT_EQ(mediaFailureLine(item, u"seek"_s, u"PlayerError"_s),
              u"Media playback failure stage=seek kind=video attachmentId=a1 status=ready container=mp4 "
              "videoCodec=h264 audioCodec=aac errorType=PlayerError"_s);
}

// ---- waveform

TEST(WaveformBars, CountFollowsWidthAndLevels)
{
    EXPECT_TRUE(waveformBars({}, 0).isEmpty());
    // A bar takes 4 units of width, so 100 gives 25. The count stops at 64 and does not fall below
    // 1 for a positive width.
    EXPECT_EQ(waveformBars({}, 100).size(), 25);
    EXPECT_EQ(waveformBars({}, 1000).size(), 64);
    EXPECT_EQ(waveformBars({}, 2).size(), 1);
    QList<double> ten;
    for (int i = 0; i < 10; ++i)
        ten << i / 10.0;
    // The width would allow 25 bars, but there are never more bars than levels.
    const auto bars = waveformBars(ten, 100);
    ASSERT_EQ(bars.size(), 10);
    EXPECT_DOUBLE_EQ(bars[0].value, 0.08); // level 0 raised to the floor
    EXPECT_DOUBLE_EQ(bars[9].value, 0.9);
    // x is the middle of a bar's slot: 100 / 10 = 10 per slot, so the first is at 5 and the last
    // at 95.
    EXPECT_DOUBLE_EQ(bars[0].x, 5);
    EXPECT_DOUBLE_EQ(bars[9].x, 95);
}

TEST(WaveformBars, SlicesTakeTheirLoudestPeakAndThePatternRepeats)
{
    // 8 / 4 = 2 bars, each covering three levels. Each takes the highest of its three, so a short
    // peak such as 0.9 is not averaged away.
    const auto bars = waveformBars({0.1, 0.7, 0.2, 0.3, 0.9, 0.4}, 8); // two bars over six levels
    ASSERT_EQ(bars.size(), 2);
    EXPECT_DOUBLE_EQ(bars[0].value, 0.7);
    EXPECT_DOUBLE_EQ(bars[1].value, 0.9);
    // Without levels a built-in pattern is drawn; bar 16 has the value of bar 0 again, with a
    // full-height bar halfway between them.
    const auto pattern = waveformBars({}, 256);
    ASSERT_EQ(pattern.size(), 64);
    EXPECT_DOUBLE_EQ(pattern[0].value, 0.25);
    EXPECT_DOUBLE_EQ(pattern[16].value, 0.25);
    EXPECT_DOUBLE_EQ(pattern[8].value, 1.0);
}

} // namespace
