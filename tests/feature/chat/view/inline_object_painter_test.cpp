#include "feature/chat/view/inline_object_painter.h"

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
    const QImage sharp = InlineObjectPainter::paintSourceChip(u"The Daily Planet News"_s, {}, 2);
    EXPECT_EQ(sharp.size(), QSize(int(std::ceil(chip.width() * 2)), 36));
    EXPECT_EQ(sharp.devicePixelRatio(), 2);
    // The inset on the left stays clear; the pill's colour fills its middle.
    EXPECT_EQ(sharp.pixelColor(2, 18).alpha(), 0);
    EXPECT_EQ(sharp.pixelColor(int(chip.width() * 2) - 12, 4), QColor(0x2B, 0x2D, 0x33));
    const QImage tile = InlineObjectPainter::paintImageUnavailable({180, 160}, 2);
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
