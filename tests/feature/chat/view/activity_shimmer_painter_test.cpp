// The work summary's sweep: where the grey, white, grey gradient lies at each point of its cycle,
// that it paints only the glyphs of its text, and its colours in either theme.
#include "core/theme/app_colors.h"
#include "core/theme/color_tokens.h"
#include "feature/chat/view/activity_shimmer_painter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <algorithm>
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

// Steps of the band's cycle off the item repaint nothing: what it paints there must be nothing.
TEST(ActivityShimmerPainterTest, TheBandPaintsExactlyWhileItLiesOnTheItem)
{
    ActivityShimmerPainter painter;
    painter.setSize(QSizeF(300, 20));
    for (int step = 0; step <= 100; ++step) {
        const qreal progress = step / 100.0;
        painter.setProgress(progress);
        QImage image(300, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        painter.paint(&p);
        p.end();
        bool painted = false;
        for (int x = 0; x < image.width() && !painted; ++x)
            painted = qAlpha(image.pixel(x, 10)) > 0;
        EXPECT_EQ(painted, ActivityShimmerPainter::bandOnItem(progress)) << "progress " << progress;
    }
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

int colorDistance(const QColor &a, const QColor &b)
{
    return std::max(
        {std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// In either theme the band is the theme's veil and the text's sweep runs from the theme's grey to
// its strongest ink and back: white over the dark page, near black over the light one.
class ShimmerInTheme : public ::testing::TestWithParam<bool> {};

TEST_P(ShimmerInTheme, DrawsInTheThemesColours)
{
    const bool dark = GetParam();
    const osvara::core::ColorTokens &tokens = osvara::core::ColorTokens::of(dark);
    const QColor page = osvara::core::AppColors::getThemeColor(dark).background;
    ActivityShimmerPainter painter;
    painter.setDark(dark);
    painter.setSize(QSizeF(300, 20));
    painter.setProgress(0.5);
    QImage band(300, 20, QImage::Format_ARGB32_Premultiplied);
    band.fill(page);
    QPainter p(&band);
    painter.paint(&p);
    p.end();
    const QColor veil = tokens.veil10c;
    const double a = veil.alphaF();
    const QColor expected = QColor::fromRgbF(float(veil.redF() * a + page.redF() * (1 - a)),
                                             float(veil.greenF() * a + page.greenF() * (1 - a)),
                                             float(veil.blueF() * a + page.blueF() * (1 - a)));
    EXPECT_LE(colorDistance(band.pixelColor(150, 10), expected), 1)
        << band.pixelColor(150, 10).name().toStdString();

    // The text at the sweep's middle: its peak at the centre, the grey at the ends.
    painter.setText(u"MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM"_s);
    QFont font;
    font.setPixelSize(18);
    font.setWeight(QFont::Black);
    painter.setFont(font);
    const qreal textWidth = std::min(
        300.0,
        QFontMetricsF(font).horizontalAdvance(ActivityShimmerPainter::shownText(painter.text(), font, 300)));
    QImage text(300, 20, QImage::Format_ARGB32_Premultiplied);
    text.fill(Qt::transparent);
    QPainter t(&text);
    painter.paint(&t);
    t.end();
    // The fully covered glyph pixel nearest each column.
    const auto inkAt = [&](int column) {
        for (int dx = 0; dx < 12; ++dx)
            for (const int x : {column - dx, column + dx})
                for (int y = 0; y < text.height(); ++y)
                    if (text.rect().contains(x, y) && text.pixelColor(x, y).alpha() == 255)
                        return text.pixelColor(x, y);
        return QColor();
    };
    EXPECT_LE(colorDistance(inkAt(int(textWidth / 2)), tokens.neutral100), 12)
        << inkAt(int(textWidth / 2)).name().toStdString();
    EXPECT_LE(colorDistance(inkAt(2), tokens.neutral58c), 12) << inkAt(2).name().toStdString();
    EXPECT_EQ(tokens.neutral100.lightness() > 128, dark);
}

INSTANTIATE_TEST_SUITE_P(Themes, ShimmerInTheme, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &c) { return c.param ? "dark" : "light"; });

// The line it draws equals the elision of the whole text, however long the text grows.
struct ShownTextCase {
    const char *name;
    QString text;
};

void PrintTo(const ShownTextCase &c, std::ostream *os)
{
    *os << c.name;
}

class ShimmerShownText : public ::testing::TestWithParam<ShownTextCase> {};

TEST_P(ShimmerShownText, EqualsTheElisionOfTheWholeText)
{
    QFont font;
    font.setPixelSize(13);
    const QFontMetricsF metrics(font);
    for (const qreal width : {24.0, 200.0, 940.0, 4000.0}) {
        EXPECT_EQ(ActivityShimmerPainter::shownText(GetParam().text, font, width),
                  metrics.elidedText(GetParam().text, Qt::ElideRight, width))
            << "at " << width << " px";
    }
}

QString withEmojiAtTheCut()
{
    QString text = u"x"_s.repeated(127);
    text += QString::fromUcs4(U"\U0001F600") + u" and more words after it, "_s.repeated(40);
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ShimmerShownText,
    ::testing::Values(ShownTextCase{"Empty", QString()}, ShownTextCase{"Short", u"Reading config.yaml"_s},
                      ShownTextCase{"JustUnderTheFirstHead", u"a"_s.repeated(127)},
                      ShownTextCase{"JustOverTheFirstHead", u"word "_s.repeated(26)},
                      ShownTextCase{"LongAnswer",
                                    u"The build reads the **generated** file; "_s.repeated(3000)},
                      ShownTextCase{"NewlinesEarly", u"Title\n\n"_s + u"More text. "_s.repeated(500)},
                      ShownTextCase{"NarrowGlyphs", u"il|.,:;"_s.repeated(400)},
                      ShownTextCase{"SurrogateAtTheCut", withEmojiAtTheCut()}),
    [](const ::testing::TestParamInfo<ShownTextCase> &c) { return std::string(c.param.name); });

} // namespace
} // namespace osvara::chat
