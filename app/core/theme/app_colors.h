#pragma once
// The two palettes with one set of token names, and the selector that picks one by brightness.
#include <QColor>
#include <QObject>

namespace osvara::core {

struct ColorStyles {
    Q_GADGET
    Q_PROPERTY(QColor primaryAccent MEMBER primaryAccent CONSTANT)
    Q_PROPERTY(QColor primaryContent MEMBER primaryContent CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor secondaryContent MEMBER secondaryContent CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor surfaceBackground MEMBER surfaceBackground CONSTANT)
    Q_PROPERTY(QColor surfaceContent MEMBER surfaceContent CONSTANT)
    Q_PROPERTY(QColor foreground MEMBER foreground CONSTANT)
    Q_PROPERTY(QColor grey1 MEMBER grey1 CONSTANT)
    Q_PROPERTY(QColor stroke MEMBER stroke CONSTANT)
    Q_PROPERTY(QColor actionAccent MEMBER actionAccent CONSTANT)
    Q_PROPERTY(bool dark MEMBER dark CONSTANT)
public:
    QColor primaryAccent;
    QColor primaryContent;
    QColor secondary;
    QColor secondaryContent;
    QColor background;
    QColor surfaceBackground;
    QColor surfaceContent;
    QColor foreground;
    QColor grey1;
    QColor stroke;
    QColor actionAccent;
    bool dark = false;
    bool operator==(const ColorStyles &) const = default;
};

ColorStyles LightThemeColors();
ColorStyles DarkThemeColors();

struct AppColors {
    // The dark palette when asked for dark, the light one otherwise.
    static ColorStyles getThemeColor(bool dark) { return dark ? DarkThemeColors() : LightThemeColors(); }
};

} // namespace osvara::core
