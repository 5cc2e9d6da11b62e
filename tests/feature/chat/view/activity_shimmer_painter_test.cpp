// The work summary's sweep: where the grey, white, grey gradient lies at each point of its cycle,
// and that it paints only the glyphs of its text.
#include "feature/chat/view/activity_shimmer_painter.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace osvara::chat {
namespace {

TEST(ActivityShimmerPainterTest, TheWhiteEntersLeftAndLeavesRightOncePerCycle)
{
    using Span = QPair<qreal, qreal>;
    EXPECT_EQ(ActivityShimmerPainter::gradientSpan(0, 100), Span(-100, 0));
    EXPECT_EQ(ActivityShimmerPainter::gradientSpan(0.5, 100), Span(0, 100));
    EXPECT_EQ(ActivityShimmerPainter::gradientSpan(1, 100), Span(100, 200));
}

TEST(ActivityShimmerPainterTest, PaintsTheGlyphsAndNothingBeside)
{
    ActivityShimmerPainter painter;
    painter.setSize(QSizeF(200, 24));
    painter.setText(u"Reading the file"_s);
    painter.setProgress(0.5);
    QImage image(200, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    painter.paint(&p);
    p.end();
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            painted += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(painted, 50);                                 // the glyphs
    EXPECT_LT(painted, image.width() * image.height() / 3); // not a filled band
    EXPECT_EQ(qAlpha(image.pixel(199, 12)), 0);             // past the text's end
}

} // namespace
} // namespace osvara::chat
