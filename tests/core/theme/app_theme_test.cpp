/*
 * Checks the light and dark colour palettes and the theme that AppTheme::toThemeData builds from a
 * brightness flag and an AppStyle. Fixed colours are compared exactly, while colours whose alpha
 * is a fraction are compared within a tolerance. The tests share no state, so their order does not
 * matter.
 */
#include "core/theme/app_theme.h"

#include <gtest/gtest.h>

using namespace osvara::core;

namespace {

// Reads the number as 0xAARRGGBB. The plain QColor(QRgb) constructor would ignore the top byte and
// make the colour opaque.
QColor argb(quint32 v)
{
    return QColor::fromRgba(v);
}

TEST(AppColorsTest, SelectorPicksPaletteByBrightness)
{
    EXPECT_EQ(AppColors::getThemeColor(true), DarkThemeColors());
    EXPECT_EQ(AppColors::getThemeColor(false), LightThemeColors());
    // The accent pair is compared inside one palette, so changing primaryAccent alone in either
    // palette breaks this test.
    EXPECT_EQ(LightThemeColors().actionAccent, LightThemeColors().primaryAccent);
    EXPECT_EQ(DarkThemeColors().actionAccent, DarkThemeColors().primaryAccent);
    EXPECT_EQ(DarkThemeColors().grey1, argb(0xFF8E939C));
    EXPECT_EQ(LightThemeColors().stroke, argb(0xFFE2E4E9));
}

TEST(AppThemeTest, LightAndDarkBackgroundsAndText)
{
    const AppStyle style;
    const ThemeData light = AppTheme::toThemeData(false, style);
    const ThemeData dark = AppTheme::toThemeData(true, style);
    EXPECT_EQ(light.scaffoldBackgroundColor, argb(0xFFFFFFFF));
    EXPECT_EQ(light.textTheme.bodyMedium.color, argb(0xFF000000));
    EXPECT_EQ(dark.scaffoldBackgroundColor, argb(0xFF111214));
    EXPECT_EQ(dark.textTheme.bodyMedium.color, argb(0xFFE1E1E1));
    // onSurface is white in both brightnesses, unlike the body text, which is black in the light
    // theme.
    EXPECT_EQ(light.colorScheme.onSurface, QColor(Qt::white));
    EXPECT_EQ(dark.colorScheme.onSurface, QColor(Qt::white));
    EXPECT_FALSE(light.colorScheme.dark);
    EXPECT_TRUE(dark.colorScheme.dark);
}

TEST(AppThemeTest, TextThemeMapsBaseStylesInInter)
{
    const AppStyle style;
    const ThemeData d = AppTheme::toThemeData(true, style);
    EXPECT_DOUBLE_EQ(d.textTheme.displayLarge.fontSize, 64);
    EXPECT_DOUBLE_EQ(d.textTheme.displayMedium.fontSize, 32);
    EXPECT_DOUBLE_EQ(d.textTheme.displaySmall.fontSize, 24);
    EXPECT_DOUBLE_EQ(d.textTheme.headlineMedium.fontSize, 14);
    EXPECT_DOUBLE_EQ(d.textTheme.headlineMedium.letterSpacingOrZero(), 0.7);
    EXPECT_DOUBLE_EQ(d.textTheme.bodyLarge.fontSize, 16);
    EXPECT_DOUBLE_EQ(d.textTheme.bodyMedium.fontSize, 16);
    EXPECT_DOUBLE_EQ(d.textTheme.bodySmall.fontSize, 14);
    EXPECT_EQ(d.textTheme.bodySmall.family, QStringLiteral("Inter"));
}

TEST(AppThemeTest, ColorSchemeDerivedColours)
{
    const ThemeData d = AppTheme::toThemeData(false, AppStyle());
    const ColorScheme &s = d.colorScheme;
    EXPECT_EQ(s.primary, argb(0xFF292D50));
    // rgb() reports full alpha whatever the colour holds, so this compares red, green and blue,
    // and the next line checks the alpha.
    EXPECT_EQ(s.primaryContainer.rgb(), argb(0xFF292D50).rgb());
    // One step of an eight-bit alpha is 1/255, about 0.0039, so 0.005 accepts a rounded or
    // truncated value: 0.7 kept as 178/255 reads back as 0.698.
    EXPECT_NEAR(s.primaryContainer.alphaF(), 0.8, 0.005);
    EXPECT_NEAR(s.tertiary.alphaF(), 0.7, 0.005);
    EXPECT_NEAR(s.tertiaryContainer.alphaF(), 0.6, 0.005);
    EXPECT_NEAR(s.outline.alphaF(), 0.4, 0.005);
    EXPECT_NEAR(s.outlineVariant.alphaF(), 0.2, 0.005);
    EXPECT_NEAR(s.surfaceTint.alphaF(), 0.1, 0.005);
    EXPECT_NEAR(s.scrim.alphaF(), 0.3, 0.005);
    EXPECT_EQ(s.error, argb(0xFFF44336));
    EXPECT_EQ(s.errorContainer, argb(0xFFD32F2F));
    EXPECT_EQ(s.inverseSurface, argb(0xFF232C33));
    EXPECT_EQ(s.onInverseSurface, argb(0xFFFFFFFF));
    EXPECT_EQ(s.onBackground, argb(0xFF232C33));
    EXPECT_EQ(d.filledButtonFill, argb(0xFF292D50));
    EXPECT_EQ(d.filledButtonLabel, QColor(Qt::white));
    EXPECT_EQ(d.outlinedButtonFill, argb(0xFF5B46F6));
    EXPECT_EQ(d.cardColor, argb(0xFFFFFFFF));
}

} // namespace
