/*
 * Declares the value types that carry a finished theme to the user interface, and the builder that
 * makes them. AppTheme::toThemeData takes the dark flag and the shared AppStyle and returns a
 * ThemeData, which holds a TextTheme, a ColorScheme and the ColorStyles palette by value. The
 * types are gadgets without change signals, so a new look is shown by handing over a whole new
 * ThemeData, not by editing fields of the old one. Their memberwise comparison lets a holder find
 * out whether the new theme differs.
 */
#pragma once
// AppTheme: turns a palette and the shared style into the theme of the application frame.
#include "core/engine/app_style.h"
#include "core/theme/app_colors.h"
#include "core/theme/text_style.h"

namespace osvara::core {

struct ColorScheme {
    // Q_GADGET makes the fields readable from QML without turning the struct into a QObject, so it
    // can still be copied. The macro ends in a private section, which is why the fields need the
    // public: label even in a struct.
    Q_GADGET
    Q_PROPERTY(bool dark MEMBER dark CONSTANT)
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer CONSTANT)
    Q_PROPERTY(QColor onPrimaryContainer MEMBER onPrimaryContainer CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary CONSTANT)
    Q_PROPERTY(QColor secondaryContainer MEMBER secondaryContainer CONSTANT)
    Q_PROPERTY(QColor onSecondaryContainer MEMBER onSecondaryContainer CONSTANT)
    Q_PROPERTY(QColor tertiary MEMBER tertiary CONSTANT)
    Q_PROPERTY(QColor onTertiary MEMBER onTertiary CONSTANT)
    Q_PROPERTY(QColor tertiaryContainer MEMBER tertiaryContainer CONSTANT)
    Q_PROPERTY(QColor onTertiaryContainer MEMBER onTertiaryContainer CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor onError MEMBER onError CONSTANT)
    Q_PROPERTY(QColor errorContainer MEMBER errorContainer CONSTANT)
    Q_PROPERTY(QColor onErrorContainer MEMBER onErrorContainer CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor onSurface MEMBER onSurface CONSTANT)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant CONSTANT)
    Q_PROPERTY(QColor outline MEMBER outline CONSTANT)
    Q_PROPERTY(QColor outlineVariant MEMBER outlineVariant CONSTANT)
    Q_PROPERTY(QColor shadow MEMBER shadow CONSTANT)
    Q_PROPERTY(QColor scrim MEMBER scrim CONSTANT)
    Q_PROPERTY(QColor inverseSurface MEMBER inverseSurface CONSTANT)
    Q_PROPERTY(QColor onInverseSurface MEMBER onInverseSurface CONSTANT)
    Q_PROPERTY(QColor inversePrimary MEMBER inversePrimary CONSTANT)
    Q_PROPERTY(QColor surfaceTint MEMBER surfaceTint CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor onBackground MEMBER onBackground CONSTANT)
public:
    // Only this flag has a starting value. The colours of a fresh ColorScheme are invalid QColors
    // until a builder assigns them.
    bool dark = false;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, onSurfaceVariant, outline, outlineVariant, shadow, scrim;
    QColor inverseSurface, onInverseSurface, inversePrimary, surfaceTint, background, onBackground;
    // Compares field by field, so a single changed colour makes two schemes unequal. A field added
    // later is included without further work.
    bool operator==(const ColorScheme &) const = default;
};

struct TextTheme {
    // The properties spell out osvara::core::TextStyle in full because moc records the type name
    // as text, and a short name might not be resolved outside the namespace.
    Q_GADGET
    Q_PROPERTY(osvara::core::TextStyle displayLarge MEMBER displayLarge CONSTANT)
    Q_PROPERTY(osvara::core::TextStyle displayMedium MEMBER displayMedium CONSTANT)
    Q_PROPERTY(osvara::core::TextStyle displaySmall MEMBER displaySmall CONSTANT)
    Q_PROPERTY(osvara::core::TextStyle headlineMedium MEMBER headlineMedium CONSTANT)
    Q_PROPERTY(osvara::core::TextStyle bodyLarge MEMBER bodyLarge CONSTANT)
    Q_PROPERTY(osvara::core::TextStyle bodyMedium MEMBER bodyMedium CONSTANT)
    Q_PROPERTY(osvara::core::TextStyle bodySmall MEMBER bodySmall CONSTANT)
public:
    TextStyle displayLarge, displayMedium, displaySmall, headlineMedium, bodyLarge, bodyMedium, bodySmall;
    bool operator==(const TextTheme &) const = default;
};

struct ThemeData {
    Q_GADGET
    Q_PROPERTY(bool dark MEMBER dark CONSTANT)
    Q_PROPERTY(QColor primaryColor MEMBER primaryColor CONSTANT)
    Q_PROPERTY(QColor scaffoldBackgroundColor MEMBER scaffoldBackgroundColor CONSTANT)
    Q_PROPERTY(QColor cardColor MEMBER cardColor CONSTANT)
    Q_PROPERTY(QColor filledButtonFill MEMBER filledButtonFill CONSTANT)
    Q_PROPERTY(QColor filledButtonLabel MEMBER filledButtonLabel CONSTANT)
    Q_PROPERTY(QColor outlinedButtonFill MEMBER outlinedButtonFill CONSTANT)
    Q_PROPERTY(QColor outlinedButtonLabel MEMBER outlinedButtonLabel CONSTANT)
    Q_PROPERTY(double appBarElevation MEMBER appBarElevation CONSTANT)
    Q_PROPERTY(osvara::core::TextTheme textTheme MEMBER textTheme CONSTANT)
    Q_PROPERTY(osvara::core::ColorScheme colorScheme MEMBER colorScheme CONSTANT)
    Q_PROPERTY(osvara::core::ColorStyles colors MEMBER colors CONSTANT)
public:
    // This flag and colorScheme.dark are separate fields, and nothing here keeps them equal, so
    // code that fills a ThemeData must set both.
    bool dark = false;
    QColor primaryColor, scaffoldBackgroundColor, cardColor;
    QColor filledButtonFill, filledButtonLabel, outlinedButtonFill, outlinedButtonLabel;
    // Compared exactly by operator==, with no tolerance for rounding.
    double appBarElevation = 0;
    TextTheme textTheme;
    ColorScheme colorScheme;
    ColorStyles colors; // the palette the theme was built from
    // Works through the nested structs as well, and so relies on TextTheme, ColorScheme and
    // ColorStyles being comparable themselves.
    bool operator==(const ThemeData &) const = default;
};

struct AppTheme {
    // Returns a new value on each call and takes the style by const reference, so a caller may
    // keep the result apart from the style.
    static ThemeData toThemeData(bool dark, const AppStyle &style);
    // The page background of the root view's first frame, which the theme wrapper always builds
    // dark: the main window's own colour, so that nothing of another colour shows before it.
    static QColor firstFrameBackground();
};

} // namespace osvara::core
