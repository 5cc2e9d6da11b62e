#include "core/theme/color_tokens.h"
#include "feature/chat/view/chat_inline_image_provider.h"
#include "feature/chat/view/inline_object_painter.h"
#include "feature/chat/view/mention_chip_image_provider.h"
#include "feature/chat/view/mention_chip_painter.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using osvara::chat::InlineObjectPainter;

namespace {

struct SizeCase {
    QSize natural;
    QSizeF shown;
};

class InlineImageSize : public ::testing::TestWithParam<SizeCase> {};

// 180 wide, fitted inside 180 by 160 (contain): wide images get shorter, tall ones stop at 160,
// small ones grow to the width; an image without size gets the unavailable tile's box.
TEST_P(InlineImageSize, FitsInsideTheInlineBox)
{
    EXPECT_EQ(InlineObjectPainter::inlineImageSize(GetParam().natural), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, InlineImageSize,
                         ::testing::Values(SizeCase{{400, 100}, {180, 45}}, SizeCase{{100, 400}, {180, 160}},
                                           SizeCase{{90, 40}, {180, 80}}, SizeCase{{180, 160}, {180, 160}},
                                           SizeCase{{0, 0}, {180, 160}}));

TEST(InlineObjectPainter, TallImageIsDrawnLeftAlignedInsideItsBox)
{
    QImage tall(100, 400, QImage::Format_ARGB32);
    tall.fill(Qt::red);
    const QImage out = InlineObjectPainter::paintInlineImage(tall, {180, 160}, 1);
    ASSERT_EQ(out.size(), QSize(180, 160));
    EXPECT_EQ(out.pixelColor(20, 80), QColor(Qt::red));
    EXPECT_EQ(out.pixelColor(100, 80).alpha(), 0);
}

TEST(InlineObjectPainter, PicturesArePaintedAtThePixelRatio)
{
    const QSizeF chip = InlineObjectPainter::sourceChipSize(u"The Daily Planet News"_s);
    EXPECT_EQ(chip.height(), 18);
    const QImage sharp = InlineObjectPainter::paintSourceChip(u"The Daily Planet News"_s, {}, 2, true);
    EXPECT_EQ(sharp.size(), QSize(int(std::ceil(chip.width() * 2)), 36));
    EXPECT_EQ(sharp.devicePixelRatio(), 2);
    // The inset on the left stays clear; the pill's colour fills its middle.
    EXPECT_EQ(sharp.pixelColor(2, 18).alpha(), 0);
    EXPECT_EQ(sharp.pixelColor(int(chip.width() * 2) - 12, 4), QColor(0x2B, 0x2D, 0x33));
    const QImage tile = InlineObjectPainter::paintImageUnavailable({180, 160}, 2, true);
    EXPECT_EQ(tile.size(), QSize(360, 320));
    EXPECT_EQ(tile.pixelColor(20, 160), QColor(0x20, 0x22, 0x27));
}

TEST(InlineObjectPainter, LongerLabelsMakeWiderChips)
{
    EXPECT_LT(InlineObjectPainter::sourceChipSize(u"BBC"_s).width(),
              InlineObjectPainter::sourceChipSize(u"The Daily Planet News"_s).width());
    // Inset, margins, icon and gap around an empty label.
    EXPECT_EQ(InlineObjectPainter::sourceChipSize(QString()).width(), 3 + 6 + 14 + 4 + 6);
}

} // namespace

namespace {

// The broken-image icon of the unavailable tile and the preview: its edge at the pixel ratio, drawn
// in the colour asked for and nothing else.
struct BrokenIconCase {
    double edge;
    double ratio;
    QColor color;
};

class BrokenImageIcon : public ::testing::TestWithParam<BrokenIconCase> {};

TEST_P(BrokenImageIcon, IsDrawnAtItsEdgeInItsColour)
{
    const BrokenIconCase &c = GetParam();
    const QImage icon = InlineObjectPainter::paintBrokenImageIcon(c.edge, c.color, c.ratio);
    EXPECT_EQ(icon.size(), QSize(int(c.edge * c.ratio), int(c.edge * c.ratio)));
    int inked = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            const QColor p = icon.pixelColor(x, y);
            if (p.alpha() < 250)
                continue;
            ++inked;
            // Premultiplied storage rounds a channel by a unit or two.
            EXPECT_NEAR(p.red(), c.color.red(), 2) << x << "," << y;
            EXPECT_NEAR(p.green(), c.color.green(), 2) << x << "," << y;
            EXPECT_NEAR(p.blue(), c.color.blue(), 2) << x << "," << y;
        }
    EXPECT_GT(inked, int(c.edge * c.ratio));
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenImageIcon,
                         ::testing::Values(BrokenIconCase{24, 1, QColor(0x92, 0x9A, 0xA7)},
                                           BrokenIconCase{24, 2, QColor(0x92, 0x9A, 0xA7)},
                                           BrokenIconCase{42, 1, QColor(Qt::white)}));

} // namespace

namespace {

int distance(const QColor &a, const QColor &b)
{
    return std::max(
        {std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// The (all but) fully covered pixel of the area nearest the colour: a glyph's or a stroke's fullest
// ink.
QColor inkNearest(const QImage &image, const QRect &area, const QColor &ink, int leastAlpha = 255)
{
    QColor best;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() >= leastAlpha && (!best.isValid() || distance(c, ink) < distance(best, ink)))
                best = c;
        }
    return best;
}

// The chip, its globe placeholder, the loading and the unavailable tiles in either theme: each part
// in the theme's token, pictures of one theme never in the other's colours. The provider draws the
// theme its address names.
class InlinePicturesInTheme : public ::testing::TestWithParam<bool> {};

TEST_P(InlinePicturesInTheme, AreDrawnInTheThemesTokens)
{
    const bool dark = GetParam();
    const osvara::core::ColorTokens &tokens = osvara::core::ColorTokens::of(dark);
    const QSizeF size = InlineObjectPainter::sourceChipSize(u"The Daily Planet News"_s);
    const QImage chip = InlineObjectPainter::paintSourceChip(u"The Daily Planet News"_s, {}, 2, dark);
    EXPECT_EQ(chip.pixelColor(int(size.width() * 2) - 12, 4), tokens.neutral18f);
    // Inside the globe's tile, left of the globe.
    EXPECT_EQ(chip.pixelColor(20, 18), tokens.neutral16e);
    EXPECT_LE(distance(inkNearest(chip, QRect(20, 8, 8, 20), tokens.neutral69b), tokens.neutral69b), 24);
    const QRect label(2 * (3 + 6 + 14 + 4), 0, int(size.width() * 2) - 2 * (3 + 6 + 14 + 4) - 12, 36);
    EXPECT_LE(distance(inkNearest(chip, label, tokens.neutral75b), tokens.neutral75b), 12);

    const QImage loading = InlineObjectPainter::paintImageLoading({180, 120}, 1, dark);
    EXPECT_EQ(loading.pixelColor(90, 60), tokens.neutral14);
    const QImage unavailable = InlineObjectPainter::paintImageUnavailable({180, 160}, 2, dark);
    EXPECT_EQ(unavailable.pixelColor(20, 160), tokens.neutral14);
    EXPECT_LE(distance(inkNearest(unavailable, QRect(60, 120, 240, 200), tokens.neutral61), tokens.neutral61),
              12);
    EXPECT_EQ(tokens.neutral14.lightness() < 128, dark);

    osvara::chat::ChatInlineImageProvider provider;
    QSize shown;
    const QImage served = provider.requestImage(
        u"image?u=&s=loading&w=180&h=120&r=1&m="_s + (dark ? u"d"_s : u"l"_s), &shown, {});
    EXPECT_EQ(served.pixelColor(90, 60), tokens.neutral14);
    const QImage broken =
        provider.requestImage(u"broken?z=24&r=1&m="_s + (dark ? u"d"_s : u"l"_s), &shown, {});
    EXPECT_LE(distance(inkNearest(broken, broken.rect(), tokens.neutral61, 250), tokens.neutral61), 2);
}

INSTANTIATE_TEST_SUITE_P(Themes, InlinePicturesInTheme, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &c) { return c.param ? "dark" : "light"; });

// The composer's agent chip: its cube and name in the theme's violet and mention blue, and its
// address naming the theme it is drawn for.
class MentionChipInTheme : public ::testing::TestWithParam<bool> {};

TEST_P(MentionChipInTheme, IsDrawnInTheThemesTokens)
{
    const bool dark = GetParam();
    const osvara::core::ColorTokens &tokens = osvara::core::ColorTokens::of(dark);
    const QImage chip = osvara::chat::MentionChipPainter::paint(u"Calendar"_s, {}, 2, dark);
    // The cube's left face, its own colour unshaded.
    const double side = osvara::chat::MentionChipPainter::sideSpace;
    const double top =
        (osvara::chat::MentionChipPainter::height - osvara::chat::MentionChipPainter::logoSize) / 2;
    EXPECT_EQ(chip.pixelColor(int(2 * (side + 3.75)), int(2 * (top + 9))), tokens.violet77);
    const int nameLeft = int(2 * (side + osvara::chat::MentionChipPainter::logoSize + 4));
    EXPECT_LE(
        distance(inkNearest(chip, QRect(nameLeft, 0, chip.width() - nameLeft, chip.height()), tokens.blue81),
                 tokens.blue81),
        12);

    const QString source = osvara::chat::MentionChipImageProvider::source(u"Calendar"_s, QString(), 2, dark);
    EXPECT_TRUE(source.contains(dark ? u"&m=d&"_s : u"&m=l&"_s)) << source.toStdString();
    const QString other = osvara::chat::MentionChipImageProvider::sourceInTheme(source, !dark);
    EXPECT_EQ(other, osvara::chat::MentionChipImageProvider::source(u"Calendar"_s, QString(), 2, !dark));
    EXPECT_EQ(osvara::chat::MentionChipImageProvider::sourceInTheme(source, dark), source);
}

INSTANTIATE_TEST_SUITE_P(Themes, MentionChipInTheme, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &c) { return c.param ? "dark" : "light"; });

} // namespace
