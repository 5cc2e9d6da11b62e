/*
 * Derives a complete theme from one palette and the application's text styles: text, buttons,
 * surfaces and a colour scheme. Scheme roles without a palette entry of their own reuse one, often
 * at lower opacity. Each call builds a new ThemeData and keeps no state.
 */
#include "core/theme/app_theme.h"

using namespace Qt::StringLiterals;

namespace osvara::core {
namespace {

QColor withOpacity(QColor c, double opacity)
{
    c.setAlphaF(opacity);
    return c;
}

TextStyle themed(const TextStyle &s, const QColor &color)
{
    // Works on a recoloured copy, because the source style is shared by the caller; its family is
    // replaced whatever it was.
    TextStyle out = s.withColor(color);
    out.family = u"Inter"_s;
    return out;
}

} // namespace

QColor AppTheme::firstFrameBackground()
{
    // Takes the dark palette's background, 0xFF111214, without asking which theme is in use.
    return AppColors::getThemeColor(true).background;
}

ThemeData AppTheme::toThemeData(bool dark, const AppStyle &style)
{
    const ColorStyles p = AppColors::getThemeColor(dark);
    const AppTextStyles &t = style.text();
    ThemeData d;
    d.dark = dark;
    d.colors = p;
    // Filled by position: t.body serves both the fifth and the sixth slot, so six styles make
    // seven entries.
    d.textTheme = TextTheme{themed(t.h1, p.primaryContent),       themed(t.h2, p.primaryContent),
                            themed(t.h3, p.primaryContent),       themed(t.h4, p.primaryContent),
                            themed(t.body, p.primaryContent),     themed(t.body, p.primaryContent),
                            themed(t.bodySmall, p.primaryContent)};
    d.filledButtonFill = p.primaryAccent;
    // White in both themes, whereas primaryContent is black in the light palette.
    d.filledButtonLabel = QColor(Qt::white);
    d.outlinedButtonFill = p.secondary;
    d.outlinedButtonLabel = p.secondaryContent;
    d.appBarElevation = 0;
    d.primaryColor = p.primaryAccent;
    d.scaffoldBackgroundColor = p.background;
    d.cardColor = p.surfaceBackground;

    // A reference into d, so the assignments below fill the theme that is returned.
    ColorScheme &s = d.colorScheme;
    s.dark = dark;
    s.primary = p.primaryAccent;
    s.onPrimary = p.primaryContent;
    // The palette colours are opaque, so 0.8 gives an alpha of 204 out of 255.
    s.primaryContainer = withOpacity(p.primaryAccent, 0.8);
    s.onPrimaryContainer = p.primaryContent;
    s.secondary = p.secondary;
    s.onSecondary = p.secondaryContent;
    s.secondaryContainer = withOpacity(p.secondary, 0.8);
    s.onSecondaryContainer = p.secondaryContent;
    // The palette has no tertiary colour; the secondary one stands in at 0.7, and at 0.6 for the
    // container.
    s.tertiary = withOpacity(p.secondary, 0.7);
    s.onTertiary = p.secondaryContent;
    s.tertiaryContainer = withOpacity(p.secondary, 0.6);
    s.onTertiaryContainer = p.secondaryContent;
    s.error = QColor::fromRgba(0xFFF44336);
    s.onError = QColor(Qt::white);
    s.errorContainer = QColor::fromRgba(0xFFD32F2F);
    s.onErrorContainer = QColor(Qt::white);
    s.surface = p.surfaceBackground;
    s.onSurface = QColor(Qt::white);
    s.onSurfaceVariant = QColor(Qt::white);
    s.outline = withOpacity(p.primaryAccent, 0.4);
    s.outlineVariant = withOpacity(p.primaryAccent, 0.2);
    s.shadow = withOpacity(QColor(Qt::black), 0.1);
    s.scrim = withOpacity(QColor(Qt::black), 0.3);
    // Foreground and background trade places here: in the light palette this gives a dark
    // 0xFF232C33 surface with white on it.
    s.inverseSurface = p.foreground;
    s.onInverseSurface = p.background;
    s.inversePrimary = p.primaryContent;
    s.surfaceTint = withOpacity(p.primaryAccent, 0.1);
    s.background = p.background;
    s.onBackground = p.foreground;
    return d;
}

} // namespace osvara::core
