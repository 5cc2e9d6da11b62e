/*
 * Checks how a screen size becomes a scale and how that scale reaches the text styles, then
 * compares fixed typography values and asset paths with literals. AppStyle takes an optional size
 * and a flag, and text() returns styles whose font sizes are already scaled. The typography
 * functions take no scale, only a choice between desktop and compact.
 */
#include "core/engine/app_style.h"
#include "core/theme/app_asset.h"
#include "core/theme/osvara_typography.h"

#include <gtest/gtest.h>

using namespace osvara::core;

namespace {

struct ScaleCase {
    std::optional<QSizeF> size;
    bool scaleLarge;
    double scale;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScaleCase. A missing size prints as -1x-1.
void PrintTo(const ScaleCase &c, std::ostream *os)
{
    *os << (c.size ? c.size->width() : -1) << "x" << (c.size ? c.size->height() : -1) << " -> " << c.scale;
}

class AppStyleScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(AppStyleScaleTest, ScaleFromShorterSide)
{
    const ScaleCase &c = GetParam();
    AppStyle style(c.size, c.scaleLarge);
    EXPECT_DOUBLE_EQ(style.scale, c.scale);
    EXPECT_DOUBLE_EQ(style.text().body.fontSize, 16 * c.scale);
    // Height is a ratio to the font size, so it must not be scaled as well.
    EXPECT_DOUBLE_EQ(style.text().body.height, 26.0 / 16.0);
}

// The shorter side decides, and a step begins just above its limit: 400 gives 0.85 and 401 gives
// 0.9, 800 gives 1.0 and 801 gives 1.15, 1000 gives 1.15 and 1000.5 gives 1.25. No size, or a
// false flag, gives 1.0.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppStyleScaleTest,
    ::testing::Values(ScaleCase{std::nullopt, true, 1.0}, ScaleCase{QSizeF(3000, 2000), false, 1.0},
                      ScaleCase{QSizeF(1920, 1000), true, 1.15}, ScaleCase{QSizeF(1000.5, 1920), true, 1.25},
                      ScaleCase{QSizeF(801, 900), true, 1.15}, ScaleCase{QSizeF(800, 900), true, 1.0},
                      ScaleCase{QSizeF(400, 900), true, 0.85}, ScaleCase{QSizeF(401, 900), true, 0.9},
                      ScaleCase{QSizeF(601, 700), true, 1.0}));

TEST(AppStyleTest, BaseStylesAtScaleOne)
{
    AppStyle style;
    const AppTextStyles &t = style.text();
    EXPECT_DOUBLE_EQ(t.h1.fontSize, 64);
    EXPECT_DOUBLE_EQ(t.h1.height, 62.0 / 64.0);
    EXPECT_EQ(t.h1.family, QStringLiteral("Inter"));
    // No weight is set here, which differs from naming a default one.
    EXPECT_FALSE(t.h1.weight.has_value());
    EXPECT_EQ(t.h3.weight, std::optional<int>(600));
    ASSERT_TRUE(t.h4.letterSpacing.has_value());
    EXPECT_DOUBLE_EQ(*t.h4.letterSpacing, 0.7);
    EXPECT_EQ(t.h4.weight, std::optional<int>(600));
    for (const TextStyle *s : {&t.h1, &t.h2, &t.h3, &t.body, &t.bodySmall, &t.bodySmallBold})
        EXPECT_FALSE(s->letterSpacing.has_value());
    EXPECT_DOUBLE_EQ(t.bodySmallBold.fontSize, 14);
    EXPECT_EQ(t.bodySmallBold.weight, std::optional<int>(600));
}

TEST(AppStyleTest, StartUpStyleHasScaleOneOnAnyScreen)
{
    // With the flag true, the shorter side of 1440 would give 1.25.
    EXPECT_DOUBLE_EQ(AppStyle(QSizeF(2560, 1440), false).scale, 1.0);
}

TEST(OsvaraTypographyTest, DesktopAndCompactStyles)
{
    struct Row {
        // True asks for the desktop style, false for the compact one.
        TextStyle (*fn)(bool);
        double size, spacing, compactSize, compactSpacing, height;
    };
    const Row rows[] = {
        {&OsvaraTypography::authTitle, 25, -0.35, 29, -0.5, 1.16},
        {&OsvaraTypography::pageTitle, 21, -0.25, 28, -0.45, 1.18},
        {&OsvaraTypography::sectionTitle, 18, -0.15, 20, -0.15, 1.25},
        {&OsvaraTypography::goalTitle, 25, -0.35, 24, -0.35, 1.2},
        {&OsvaraTypography::streakTitle, 19, -0.2, 21, -0.2, 1.2},
    };
    for (const Row &r : rows) {
        const TextStyle d = r.fn(true);
        const TextStyle m = r.fn(false);
        EXPECT_EQ(d.family, QStringLiteral("Manrope"));
        EXPECT_EQ(d.weight, std::optional<int>(600));
        EXPECT_DOUBLE_EQ(d.fontSize, r.size);
        EXPECT_DOUBLE_EQ(*d.letterSpacing, r.spacing);
        EXPECT_DOUBLE_EQ(m.fontSize, r.compactSize);
        EXPECT_DOUBLE_EQ(*m.letterSpacing, r.compactSpacing);
        // Both forms share one height ratio, so only size and spacing have separate compact
        // columns. Compact is not always larger: goalTitle goes from 25 to 24.
        EXPECT_DOUBLE_EQ(d.height, r.height);
        EXPECT_DOUBLE_EQ(m.height, r.height);
    }
}

TEST(AppAssetTest, Paths)
{
    EXPECT_EQ(AppAsset::basePng(), QStringLiteral("assets/images/pngs"));
    EXPECT_EQ(AppAsset::appIcon(), QStringLiteral("assets/images/pngs/app_icon.png"));
    EXPECT_EQ(AppAsset::osvaraLogo(), QStringLiteral("assets/images/pngs/osvara_logo.png"));
    EXPECT_EQ(AppAsset::onboardingMascotFace(), QStringLiteral("assets/images/pngs/mascot_face.png"));
    EXPECT_EQ(AppAsset::updateApp(), QStringLiteral("assets/images/pngs/update-app.png"));
}

} // namespace
