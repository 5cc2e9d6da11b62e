// The painted parts of the journey: the flame's fills sampled against its gradients, lit and
// unlit in either theme, the month strip's tile fills and the loading band in either theme, and the band held
// still by reduced motion.
#include "core/theme/color_tokens.h"
#include "feature/journey/view/journey_fire.h"
#include "feature/journey/view/journey_loading_shimmer.h"
#include "feature/journey/view/journey_strip_view.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace osvara::journey;

namespace {

QImage flame(bool lit)
{
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    JourneyFire::paintFlame(p, QSizeF(100, 100), lit, true);
    p.end();
    return image;
}

void expectNear(const QColor &actual, int r, int g, int b, const char *what)
{
    EXPECT_NEAR(actual.red(), r, 8) << what;
    EXPECT_NEAR(actual.green(), g, 8) << what;
    EXPECT_NEAR(actual.blue(), b, 8) << what;
}

TEST(JourneyFireTest, TheLitFlameFollowsItsGradientsAndCarriesTheHighlight)
{
    const QImage lit = flame(true);
    EXPECT_EQ(lit.pixelColor(2, 2).alpha(), 0) << "outside the flame";
    // (20, 70) lies on the outer flame only: 0.45 along its diagonal, between #B59AFF and #835FEF.
    expectNear(lit.pixelColor(20, 70), 159, 128, 248, "outer flame");
    // (36, 85) lies on the inner flame only, 0.85 down: between #D7C7FF and #9A78F3.
    expectNear(lit.pixelColor(36, 85), 172, 144, 247, "inner flame");
    // The highlight stroke is near #F4F0FF at 65% over the outer flame.
    EXPECT_GT(lit.pixelColor(28, 38).green(), 200);
}

TEST(JourneyFireTest, TheUnlitFlameIsGreyWithoutAHighlight)
{
    const QImage unlit = flame(false);
    expectNear(unlit.pixelColor(20, 70), 73, 68, 83, "outer flame");
    EXPECT_LT(unlit.pixelColor(28, 38).green(), 100) << "no highlight stroke";
    const QColor c = unlit.pixelColor(50, 40);
    EXPECT_LT(std::abs(c.red() - c.blue()), 30) << "grey, not violet";
}

QImage flameIn(bool dark)
{
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    JourneyFire::paintFlame(p, QSizeF(100, 100), false, dark);
    p.end();
    return image;
}

QColor mix(const QColor &a, const QColor &b, double f)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * f),
                            float(a.greenF() + (b.greenF() - a.greenF()) * f),
                            float(a.blueF() + (b.blueF() - a.blueF()) * f));
}

// The unlit flame is the theme's grey: in the light theme it is a pale grey that stands on the
// white page, not the dark grey of the dark one. The lit flame is the same in both.
TEST(JourneyFireTest, TheUnlitFlameTakesTheThemesGreys)
{
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const osvara::core::ColorTokens &tokens = osvara::core::ColorTokens::of(dark);
        const QImage unlit = flameIn(dark);
        // (20, 70) lies 0.45 along the outer flame's diagonal, between its first two stops.
        const QColor outer = mix(tokens.neutral37c, tokens.neutral28, 0.45 / 0.55);
        expectNear(unlit.pixelColor(20, 70), outer.red(), outer.green(), outer.blue(), "outer flame");
        EXPECT_EQ(unlit.pixelColor(20, 70).lightness() > 128, !dark);
    }
    QImage lit[2];
    for (const bool dark : {true, false}) {
        lit[dark] = QImage(100, 100, QImage::Format_ARGB32_Premultiplied);
        lit[dark].fill(Qt::transparent);
        QPainter p(&lit[dark]);
        JourneyFire::paintFlame(p, QSizeF(100, 100), true, dark);
    }
    EXPECT_EQ(lit[0], lit[1]);
}

TEST(JourneyStripViewTest, TilesTakeTheirShade)
{
    const QRectF tile(0, 0, 13, 13);
    JourneyStripCell cell;
    EXPECT_EQ(JourneyStripView::tileBrush(cell, tile).color(), QColor(0x30313A));
    cell.outsideTracking = true;
    EXPECT_NEAR(JourneyStripView::tileBrush(cell, tile).color().alphaF(), 0.35, 0.01);
    cell.shade = 1;
    EXPECT_EQ(JourneyStripView::tileBrush(cell, tile).color(), QColor(0x69588F));
    cell.shade = 2;
    EXPECT_EQ(JourneyStripView::tileBrush(cell, tile).color(), QColor(0x9078D8));
    cell.shade = 3;
    const QBrush gradient = JourneyStripView::tileBrush(cell, tile);
    ASSERT_EQ(gradient.style(), Qt::LinearGradientPattern);
    EXPECT_EQ(gradient.gradient()->stops().first().second, QColor(0xB49BFF));
    EXPECT_EQ(gradient.gradient()->stops().last().second, QColor(0x745DE8));
}

TEST(JourneyStripViewTest, TheLightThemesEmptyDaysAndBandAreItsTokens)
{
    struct Case {
        bool dark;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.dark ? "dark" : "light");
        const osvara::core::ColorTokens &tokens = osvara::core::ColorTokens::of(c.dark);
        JourneyStripCell cell;
        EXPECT_EQ(JourneyStripView::tileBrush(cell, QRectF(0, 0, 13, 13), c.dark).color(), tokens.neutral21d);
        const QGradientStops stops = JourneyLoadingShimmer::band(300, 0.5, c.dark).stops();
        ASSERT_EQ(stops.size(), 3);
        EXPECT_EQ(stops[0].second, tokens.neutral21d);
        EXPECT_EQ(stops[1].second, tokens.neutral29);
        // The empty day lies on the theme's side of the middle grey.
        EXPECT_EQ(tokens.neutral21d.lightness() < 128, c.dark);
    }
}

TEST(JourneyLoadingShimmerTest, ReducedMotionHoldsTheBandStill)
{
    JourneyLoadingShimmer shimmer;
    shimmer.setPhase(0.5);
    EXPECT_DOUBLE_EQ(shimmer.phase(), 0.5);
    shimmer.setReduceMotion(true);
    EXPECT_DOUBLE_EQ(shimmer.phase(), 0);
    shimmer.setPhase(0.7);
    EXPECT_DOUBLE_EQ(shimmer.phase(), 0);
    EXPECT_NE(JourneyLoadingShimmer::band(300, 0).start(), JourneyLoadingShimmer::band(300, 0.5).start());
}

} // namespace
